// Help > Check for updates against a server on 127.0.0.1, and Help > About.

#include "tests/gui/GuiTest.h"

#include "app/About.h"
#include "update/UpdateChecker.h"
#include "update/Updateavailable.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
// after msgdlg.h, which it builds on
#include <wx/generic/msgdlgg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using namespace guitest;
using testhttp::Reply;

namespace
{
// Runs the update command against a local server that plays back prepared answers, and checks the
// dialog or message that follows; the About dialog is tested both through its command and
// directly. The path of an update test is the same in most cases: the fixture points the address
// setting at the server, the test calls Serve() and then CheckNow(), and an expectation object
// inspects the dialog and answers it. Where the real window matters, the expectation shows the
// dialog and sends it true input, or a timer answers the box in place of the modal hook.
const wxString installed = QB_PROJECT_VERSION;

// A value in the "/settings" group of the configuration store for the length of a test.
class ScopedSetting
{
public:
    // Writes at once, so the object has to exist before the command that reads the setting is
    // sent.
    ScopedSetting(const wxString& key, const wxString& value) : m_key("/settings/" + key)
    {
        wxGetApp().GetConfig()->Write(m_key, value);
    }
    // Deletes the entry instead of putting an earlier value back. When two of these use the same
    // key, the end of the inner one also removes what the outer one wrote.
    ~ScopedSetting() { wxGetApp().GetConfig()->DeleteEntry(m_key); }
    // A copy would delete the entry at its own end, while the original still counts on it.
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    wxString m_key;
};

// Answers a message box after checking its text, caption and buttons.
template <class Dialog>
class ExpectMessageOf : public wxExpectModalBase<Dialog, ExpectMessageOf<Dialog>>
{
public:
    ExpectMessageOf(const wxString& message, const wxString& caption, std::function<void()> onShow = {})
        : m_message(message), m_caption(caption), m_onShow(std::move(onShow))
    {
    }

protected:
    // Runs in place of the modal loop, so the command is still waiting for its answer while the
    // checks and the callback are carried out.
    int OnInvoked(Dialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), m_message);
        EXPECT_EQ(dialog->GetCaption(), m_caption);
        const long style = dialog->GetMessageDialogStyle();
        EXPECT_TRUE(style & wxOK);
        // A message with nothing to decide: OK must be the sole choice, without Cancel, Yes or No.
        EXPECT_FALSE(style & (wxCANCEL | wxYES_NO));
        EXPECT_TRUE(style & wxCENTRE);
        // Called before the answer is given, which lets a test measure what happened up to the
        // moment the message came.
        if (m_onShow)
            m_onShow();
        return wxID_OK;
    }

private:
    wxString m_message;
    wxString m_caption;
    // May be left out; an empty function is skipped.
    std::function<void()> m_onShow;
};

using ExpectMessage = ExpectMessageOf<wxMessageDialog>;

// Drawn by the framework itself, so that its title shows (see the update command).
ExpectMessageOf<wxGenericMessageDialog> Latest()
{
    // The type given here is part of the check: the hook matches the class of the dialog, so the
    // native message box would not meet this expectation.
    return ExpectMessageOf<wxGenericMessageDialog>("You have the latest Version.", "Message")
        .Describe("the latest-version message");
}

ExpectMessage CheckFailed(const wxString& reason, std::function<void()> onShow = {})
{
    // The callback is moved along into the expectation, and the description is what a failed test
    // prints when the message does not come.
    return ExpectMessage("The update check failed: " + reason, "Update check", std::move(onShow))
        .Describe("the check-failed message");
}

// Answers the update dialog after checking its layout and its link.
class ExpectUpdateDialog : public wxExpectModalBase<Updateavailable, ExpectUpdateDialog>
{
public:
    explicit ExpectUpdateDialog(const wxString& page) : m_page(page) {}

protected:
    int OnInvoked(Updateavailable* dialog) const override
    {
        EXPECT_EQ(dialog->GetId(), Updateavailable::DialogId);
        EXPECT_EQ(dialog->GetTitle(), "Update available");
        EXPECT_EQ(dialog->GetParent(), Frame());
        EXPECT_TRUE(dialog->HasFlag(wxRESIZE_BORDER));
        EXPECT_TRUE(dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
        // Fitted to its contents instead of the 400 x 300 it was created with.
        EXPECT_NE(dialog->GetSize(), wxSize(400, 300));
        EXPECT_EQ(dialog->GetSize(), dialog->GetMinSize());

        auto* link = wxDynamicCast(dialog->FindWindow(Updateavailable::LinkId), wxHyperlinkCtrl);
        if (!link)
        {
            ADD_FAILURE() << "no hyperlink";
            return wxID_OK;
        }
        EXPECT_EQ(link->GetURL(), m_page);
        EXPECT_EQ(link->GetLabel(), m_page);
        EXPECT_TRUE(link->HasFlag(wxHL_CONTEXTMENU));

        auto* text = wxDynamicCast(dialog->FindWindow(wxID_STATIC), wxStaticText);
        if (text)
        {
            wxString words = text->GetLabel();
            words.Replace("\n", " ");
            EXPECT_EQ(words, "An new version is available. Click the link to download the new setup program.");
            EXPECT_TRUE(text->GetLabel().Contains("\n")) << "wrapped";
            EXPECT_LE(text->GetBestSize().x, 200);
        }
        else
            ADD_FAILURE() << "no static text";
        EXPECT_NE(wxDynamicCast(dialog->FindWindow(wxID_OK), wxButton), nullptr);

        // The click is passed on, so the control goes on to open the page in the browser.
        wxHyperlinkEvent click(link, link->GetId(), link->GetURL());
        EXPECT_FALSE(link->GetEventHandler()->ProcessEvent(click));
        return wxID_OK;
    }

private:
    wxString m_page;
};

// Looks through the framework's list of top-level windows, which holds a dialog until it is really
// deleted, even when it is already hidden.
bool AnUpdateDialogIsLeft()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (wxDynamicCast(window, Updateavailable))
            return true;
    return false;
}

class UpdateCheckTest : public testing::Test
{
protected:
    void CheckNow() { Command(Frame(), 10001); }

    // Must stay above the setting, whose initial value asks the server for its address. Members
    // are destroyed in reverse, so the setting also goes before the server does.
    testhttp::LoopbackHttpServer server;
    ScopedSetting listAddress{UpdateSettings::ListUrlKey, server.Url("/versions.txt")};
};
} // namespace

TEST_F(UpdateCheckTest, NewerVersionShowsTheDialogWithTheDownloadLink)
{
    server.Serve("/versions.txt", testhttp::Text("quillx=999.0\n"));
    wxTEST_DIALOG(CheckNow(), ExpectUpdateDialog(UpdateSettings::DownloadUrlDefault));
    // Destroying a window can be put off until the event loop is idle, so the test waits up to a
    // second instead of looking once.
    EXPECT_TRUE(WaitFor([] { return !AnUpdateDialogIsLeft(); }, 1000)) << "the dialog is destroyed after use";
    // An ASSERT, because the next line reads the first request, which must exist.
    ASSERT_EQ(server.Requests().size(), 1u);
    // The 23 characters are 4 for the method with its space, 13 for the path and 6 for the rest,
    // so the HTTP version stays open.
    EXPECT_EQ(server.Requests()[0].substr(0, 23), "GET /versions.txt HTTP/");
}

namespace
{
// Shows the update dialog as the modal loop would and presses Enter in it, after a click
// on the link when asked to.
class PressEnterInUpdateDialog : public wxExpectModalBase<Updateavailable, PressEnterInUpdateDialog>
{
public:
    explicit PressEnterInUpdateDialog(bool clickLinkFirst = false) : m_clickLinkFirst(clickLinkFirst) {}

protected:
    // Shows the dialog without a modal loop and drives it with simulated input, so the focus, the
    // default button and the closing are those the user would meet. Handlers bound here count what
    // the input set off.
    int OnInvoked(Updateavailable* dialog) const override
    {
        auto* ok = wxDynamicCast(dialog->FindWindow(wxID_OK), wxButton);
        auto* link = wxDynamicCast(dialog->FindWindow(Updateavailable::LinkId), wxHyperlinkCtrl);
        if (!ok || !link)
        {
            ADD_FAILURE() << "no OK button or no link";
            return wxID_CANCEL;
        }
        EXPECT_EQ(dialog->GetDefaultItem(), ok);
        // A click on the link must not reach the browser from a test: the dialog takes the
        // link's event on its way up from the link and keeps it.
        int linkUsed = 0;
        // Handlers bound at run time come before those of the dialog's class. This one does not
        // call Skip(), so the event counts as handled and the link does not go on to open its
        // page.
        dialog->Bind(wxEVT_HYPERLINK, [&](wxHyperlinkEvent&) { ++linkUsed; });
        bool okPressed = false;
        ok->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
            okPressed = true;
            // Passes the click on to the dialog's own handling, which closes it. Without this the
            // press would be counted but the dialog would stay open.
            event.Skip();
        });

        dialog->Show();
        // Simulated keys go to whichever window has the focus, so nothing may be sent before the
        // dialog is on the screen and OK has it.
        EXPECT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen() && wxWindow::FindFocus() == ok; }))
            << "OK has the focus";
        wxUIActionSimulator sim;
        if (m_clickLinkFirst)
        {
            // Five pixels in from the left edge and halfway down, which lies on the text of the
            // link even if the control is wider than its label.
            sim.MouseMove(link->GetScreenRect().GetLeftTop() + wxPoint(5, link->GetSize().y / 2));
            // Gives the control time to notice the pointer before the button goes down.
            Pump(50);
            sim.MouseClick();
            EXPECT_TRUE(WaitFor([&] { return linkUsed == 1; })) << "the click opens the download page";
            // Leaves room for a second event from the same click, which the count at the end would
            // then show.
            Pump(100);
        }
        sim.Char(WXK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return !dialog->IsShown(); })) << "Enter closes the dialog";
        EXPECT_TRUE(okPressed) << "through OK";
        // Compared after Enter as well: the link was clicked last and might have kept the focus,
        // in which case Enter would use it again and make the count 2.
        EXPECT_EQ(linkUsed, m_clickLinkFirst ? 1 : 0) << "Enter does not open the download page";
        return wxID_OK;
    }

private:
    bool m_clickLinkFirst;
};

// Answers the next message box GTK shows and reports its title.
class NativeMessageTitle
{
public:
    // The timer also fires inside the loop that a modal box runs, and so it can answer a box while
    // the call that opened it is blocked. Looks every 50 ms.
    NativeMessageTitle() { m_source = g_timeout_add(50, &NativeMessageTitle::Look, this); }
    // Valid because Look() keeps its source alive to the end; the source must be gone before the
    // object it points to.
    ~NativeMessageTitle() { g_source_remove(m_source); }
    // The timer holds the address of this very object, so a copy would be left with a source that
    // reports to another.
    NativeMessageTitle(const NativeMessageTitle&) = delete;
    NativeMessageTitle& operator=(const NativeMessageTitle&) = delete;
    const std::string& Title() const { return m_title; }
    bool Seen() const { return m_seen; }

private:
    // Goes through GTK's own window list, which also has the native boxes that the framework does
    // not list. The first modal window on the screen is noted and answered, and later ticks then
    // do nothing.
    static gboolean Look(gpointer data)
    {
        auto* self = static_cast<NativeMessageTitle*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* node = windows; node && !self->m_seen; node = node->next)
        {
            auto* window = GTK_WINDOW(node->data);
            if (!gtk_window_get_modal(window) || !gtk_widget_get_mapped(GTK_WIDGET(window)))
                continue;
            // Set before the answer is sent, so that neither this loop nor a later tick answers a
            // second window.
            self->m_seen = true;
            const char* title = gtk_window_get_title(window);
            // GTK gives null for a window without a title, and a std::string must not be made from
            // null.
            self->m_title = title ? title : "";
            // GTK's own message box, or one the framework draws itself.
            if (GTK_IS_DIALOG(window))
                gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_OK);
            // A box drawn by the framework is found again by its native handle and ended through
            // its own modal loop.
            for (wxWindow* top : wxTopLevelWindows)
                if (top->GetHandle() == GTK_WIDGET(window) && wxDynamicCast(top, wxDialog))
                    static_cast<wxDialog*>(top)->EndModal(wxID_OK);
        }
        // Frees the list alone; the windows in it belong to GTK.
        g_list_free(windows);
        // Keeps the timer going even after a box was seen, because the destructor removes the
        // source and needs it to exist.
        return G_SOURCE_CONTINUE;
    }

    guint m_source = 0;
    bool m_seen = false;
    std::string m_title;
};
} // namespace

// Without a click first, the focus is on OK from the start and the link must stay unused.
TEST_F(UpdateCheckTest, EnterInTheUpdateDialogPressesOk)
{
    server.Serve("/versions.txt", testhttp::Text("quillx=999.0\n"));
    wxTEST_DIALOG(CheckNow(), PressEnterInUpdateDialog());
}

TEST_F(UpdateCheckTest, EnterAfterAClickOnTheLinkPressesOk)
{
    server.Serve("/versions.txt", testhttp::Text("quillx=999.0\n"));
    wxTEST_DIALOG(CheckNow(), PressEnterInUpdateDialog(true));
}

TEST_F(UpdateCheckTest, TheLatestVersionMessageShowsItsCaptionInTheTitleBar)
{
    server.Serve("/versions.txt", testhttp::Text("quillx=" + std::string(QB_PROJECT_VERSION) + "\n"));
    // Has to exist before the command: CheckNow() does not return until the box is answered, and
    // the timer in this object is what answers it.
    NativeMessageTitle box;
    CheckNow(); // a real message box, answered as GTK shows it
    // Stops here if no box came, since the title would then merely be the initial value.
    ASSERT_TRUE(box.Seen());
    EXPECT_EQ(box.Title(), "Message");
}

// The address in the settings is taken for https and set aside for http, in favour of the built-in
// one. The two blocks keep the settings apart, the first being deleted before the second is
// written.
TEST_F(UpdateCheckTest, DownloadPageComesFromTheSettingsWhenItIsHttps)
{
    server.Serve("/versions.txt", testhttp::Text("quillx=999.0\n"));
    {
        ScopedSetting page(UpdateSettings::DownloadUrlKey, "https://downloads.corvantis.example/ftppage.html");
        wxTEST_DIALOG(CheckNow(), ExpectUpdateDialog("https://downloads.corvantis.example/ftppage.html"));
    }
    {
        ScopedSetting page(UpdateSettings::DownloadUrlKey, "http://downloads.corvantis.example/ftppage.html");
        wxTEST_DIALOG(CheckNow(), ExpectUpdateDialog(UpdateSettings::DownloadUrlDefault));
    }
}

// Runs one server through a series of answers. Lists that offer nothing newer, including one with
// the key inside a group, lead to the latest-version message; broken answers lead to a failure
// with its own reason.
TEST_F(UpdateCheckTest, EachListGetsItsAnswer)
{
    const struct
    {
        const char* what;
        Reply reply;
        wxString failure; // empty: "You have the latest Version."
    } cases[] = {
        {"same version", testhttp::Text("quillx=" + std::string(QB_PROJECT_VERSION) + "\n"), ""},
        {"older version", testhttp::Text("quillx=0.9\n"), ""},
        {"key only inside a group", testhttp::Text("[Quillbox]\nquillx=999.0\n"), ""},
        {"empty body", testhttp::Text(""), ""},
        {"404", testhttp::Html("<html><body>Not Found</body></html>", 404),
         "the update server answered with HTTP status 404."},
        {"HTML error page with status 200", testhttp::Html("<html><body>Down for maintenance</body></html>"),
         "the update server sent a web page instead of the version list."},
        {"closes without answering", testhttp::Misbehave(Reply::Kind::CloseAtOnce),
         "the update server closed the connection without answering."},
        {"Content-Length that is no number", testhttp::Raw("HTTP/1.0 200 OK\r\nContent-Length: abc\r\n\r\nquillx=0.1\n"),
         "the update server's answer was not understood (it has a Content-Length that is not a number of bytes)."},
    };
    for (const auto& c : cases)
    {
        // Names the case in the output of a failed check, which would otherwise give the same line
        // for every case.
        SCOPED_TRACE(c.what);
        server.Serve("/versions.txt", c.reply);
        if (c.failure.empty())
        {
            wxTEST_DIALOG(CheckNow(), Latest());
        }
        else
        {
            wxTEST_DIALOG(CheckNow(), CheckFailed(c.failure));
        }
    }
    // One request a case: a failed check is not repeated, and no answer is taken from an earlier
    // one.
    EXPECT_EQ(server.Requests().size(), std::size(cases));
}

// Both blocks overwrite the address set by the fixture, so the server there is not asked. The
// first has a proper address at which no one listens, the second a scheme that is not accepted.
TEST_F(UpdateCheckTest, UnreachableServerOrBadAddressIsReportedAsAFailedCheck)
{
    {
        const std::string refused =
            "http://127.0.0.1:" + std::to_string(testhttp::LoopbackHttpServer::RefusedPort()) + "/versions.txt";
        ScopedSetting address(UpdateSettings::ListUrlKey, refused);
        wxTEST_DIALOG(CheckNow(), CheckFailed("the update server could not be reached."));
    }
    {
        ScopedSetting address(UpdateSettings::ListUrlKey, "ftp://127.0.0.1/versions.txt");
        wxTEST_DIALOG(CheckNow(),
                      CheckFailed("the address of the version list is not a valid http or https address."));
    }
}

// The server takes the request and stays silent, so the check ends by its time limit, cut here to
// one second. Repaints counted in that time show that the window stays alive during the wait.
TEST_F(UpdateCheckTest, SilentServerIsGivenUpWhileTheWindowKeepsPainting)
{
    server.Serve("/versions.txt", testhttp::Misbehave(Reply::Kind::Silent));
    ScopedSetting timeout(UpdateSettings::TimeoutKey, "1");
    PaintCounter probe;
    const int before = probe.Count();
    // Stays at -1 if the message never comes, which fails the comparison at the end.
    int during = -1;
    // The count is taken when the message opens, before it is answered, so repaints after the wait
    // are not included.
    wxTEST_DIALOG(CheckNow(), CheckFailed("the update server did not answer within 1 second.",
                                          [&] { during = probe.Count() - before; }));
    // A one-second wait with a repaint asked for every 40 ms.
    EXPECT_GE(during, 5);
}

TEST_F(UpdateCheckTest, DefaultProductKeyIsTheProgramsInternalName)
{
    UpdateChecker checker(installed);
    EXPECT_EQ(checker.GetDefaultProductKey(), "Quillbox");
    EXPECT_EQ(checker.GetInstalledVersion(), installed);
    // The two lines disagree on purpose: 0.1 would be no update, so finding 999.1 proves that the
    // line with the program's own name was read.
    server.Serve("/versions.txt", testhttp::Text("quillx=0.1\nQuillbox=999.1\n"));
    EXPECT_TRUE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), ""));
    EXPECT_EQ(checker.GetLatestVersion(), "999.1");
}

namespace
{
class ExpectAbout : public wxExpectModalBase<About, ExpectAbout>
{
protected:
    int OnInvoked(About* dialog) const override
    {
        EXPECT_EQ(dialog->GetId(), 10076);
        EXPECT_EQ(dialog->GetTitle(), "About");
        EXPECT_EQ(dialog->GetParent(), Frame());
        EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
        EXPECT_TRUE(dialog->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
        EXPECT_EQ(dialog->GetVersionText()->GetLabel(), "Version: " QB_PROJECT_VERSION);
        const wxString copyright = dialog->GetCopyrightText()->GetLabel();
        EXPECT_EQ(copyright, wxGetApp().GetVersionInfo().GetLegalCopyright());
        EXPECT_TRUE(copyright.StartsWith("Copyright")) << copyright;
        EXPECT_TRUE(dialog->GetIcon().IsOk());
        EXPECT_NE(dialog->GetSize(), wxSize(400, 300));
        EXPECT_EQ(dialog->GetSize(), dialog->GetMinSize());

        // Centred over the main frame.
        const wxPoint mine = dialog->GetScreenRect().GetPosition() + dialog->GetSize() / 2;
        // The centres may differ by 2 pixels, since halving an odd size drops half a pixel and the
        // window manager may shift a window slightly.
        const wxPoint frame = Frame()->GetScreenRect().GetPosition() + Frame()->GetSize() / 2;
        EXPECT_NEAR(mine.x, frame.x, 2);
        EXPECT_NEAR(mine.y, frame.y, 2);

        // Counts by id, as the pictures and the texts share wxID_STATIC; a line added to the
        // dialog changes this number.
        int statics = 0;
        bool author = false;
        for (wxWindow* child : dialog->GetChildren())
        {
            if (child->GetId() == wxID_STATIC)
                ++statics;
            if (auto* text = wxDynamicCast(child, wxStaticText))
                author = author || text->GetLabel() == "Author: Corvantis";
            if (auto* bitmap = wxDynamicCast(child, wxStaticBitmap))
            {
                EXPECT_TRUE(bitmap->GetBitmap().IsOk());
            }
        }
        EXPECT_EQ(statics, 5) << "picture, icon, author, version and copyright";
        EXPECT_TRUE(author);
        return wxID_OK;
    }
};

// Holds a dialog that is built afresh for a test and not run modally, so its lines can be changed
// and its layout measured again and again.
class AboutTest : public testing::Test
{
protected:
    About dialog{Frame()};

    // Both the picture and the icon are static bitmaps, and the width tells them apart: the first
    // one wider than 100 pixels is taken. Null if there is none, which the caller has to check.
    wxStaticBitmap* Picture()
    {
        for (wxWindow* child : dialog.GetChildren())
            if (auto* bitmap = wxDynamicCast(child, wxStaticBitmap); bitmap && bitmap->GetSize().x > 100)
                return bitmap;
        return nullptr;
    }
};
} // namespace

TEST(AboutCommand, ShowsVersionAndCopyrightOfTheRunningProgram)
{
    wxTEST_DIALOG(Command(Frame(), wxID_ABOUT), ExpectAbout());
}

// Sets short, long and again short lines and measures the dialog after each. The width should be
// that of the wider part, and it must shrink again as readily as it grew.
TEST_F(AboutTest, WidthFollowsTheWiderOfPictureAndTextColumn)
{
    wxStaticBitmap* picture = Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSize(), wxSize(452, 191));
    const wxButton* ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    ASSERT_NE(ok, nullptr);

    // A function and not a value, because the width has to be read anew after each layout.
    const auto width = [&] { return dialog.GetClientSize().x; };
    // The row of icon, texts and OK is aligned right: its right edge is the OK button's
    // plus three borders of 5 (the button's, its sizer's and the row's).
    const auto rowRight = [&] { return ok->GetRect().GetRight() + 1 + 15; };

    // Short lines: the picture with its border sets the width.
    dialog.SetVersionLines("4", "");
    dialog.Layout();
    // The picture's 452 pixels and a border of 5 on either side make 462.
    EXPECT_EQ(width(), 452 + 10);
    EXPECT_EQ(picture->GetPosition().x, 5);
    EXPECT_EQ(rowRight(), width());

    // A long copyright line: the text column sets the width and every line shows in full.
    dialog.SetVersionLines("4.1.0",
                           "Copyright (C) 1998-2026 Corvantis and the contributors to the tape label designer.");
    dialog.Layout();
    EXPECT_GT(width(), 452 + 10);
    EXPECT_EQ(rowRight(), width());
    const wxStaticText* copyright = dialog.GetCopyrightText();
    // A label narrower than its best size would have its text cut off.
    EXPECT_GE(copyright->GetSize().x, copyright->GetBestSize().x);
    // The longest line must end before the OK button begins, or the two would overlap.
    EXPECT_LT(copyright->GetRect().GetRight(), ok->GetPosition().x);
    EXPECT_EQ(picture->GetPosition().x, (width() - 452) / 2) << "the picture stays centred";
    // The minimum size has to grow along with the text, or the user could drag the dialog too
    // narrow for it.
    EXPECT_EQ(dialog.GetSize(), dialog.GetMinSize());

    // And back again.
    dialog.SetVersionLines("4", "");
    dialog.Layout();
    // A minimum size left over from the long line would hold the dialog wide here.
    EXPECT_EQ(width(), 452 + 10);
}

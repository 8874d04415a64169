// Whole-program runs for the start-up and shut-down tests: each one is a fresh process
// that starts the real application, does one thing, and leaves through File > Exit.

#include "tests/gui/EditorFixture.h"

#include "app/DesktopActivation.h"
#include "editor/LabelMenus.h"
#include "app/About.h"
#include "editor/CardView.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "label/LabelDocument.h"

#include <clocale>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/tokenzr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace
{
void PrintOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::cerr << "wx assert " << file << ":" << line << " in " << func << ": " << cond << " " << msg << "\n";
    std::exit(70);
}

// QB_FILES: newline-separated paths, oldest first, added as if each had been opened.
void AddRecentFiles()
{
    const char* files = std::getenv("QB_FILES");
    if (!files)
        return;
    for (const wxString& path : wxStringTokenize(wxString::FromUTF8(files), "\n"))
        wxGetApp().GetDocManager()->AddFileToHistory(path);
}

// The main frame's menu titles and the help of its first tool, in the language it shows.
void PrintMenus()
{
    const wxMenuBar* bar = guitest::Frame()->GetMenuBar();
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        std::cout << "menu: " << bar->GetMenuLabel(i).utf8_string() << "\n";
    std::cout.flush();
}

// What the toolkit shows in the language of the environment, the numeric locale, and
// (QB_SAVE_AS) a label written there with texts and styles.
void PrintToolkitTexts()
{
    std::cout << "numeric: " << setlocale(LC_NUMERIC, nullptr) << "\n"
              << "gtk cancel: " << g_dgettext("gtk30", "_Cancel") << "\n"
              << "stock cancel: " << wxGetStockLabel(wxID_CANCEL).utf8_string() << "\n"
              // The save question's buttons are GTK's stock items.
              << "save question no: " << g_dpgettext2("gtk30", "Stock label", "_No") << "\n"
              << "shown number: " << wxString::Format("%.1f", 99.5).utf8_string() << "\n";
    std::cout.flush();
    const char* target = std::getenv("QB_SAVE_AS");
    auto* doc = target ? wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(wxString(), wxDOC_NEW),
                                       LabelDocument)
                       : nullptr;
    if (!doc)
        return;
    LabelFields* fields = doc->GetFields();
    FieldStyle style;
    style.face = "Liberation Serif";
    style.pointSize = 11;
    style.weight = wxFONTWEIGHT_BOLD;
    style.colour = wxColour(0, 0, 128);
    style.align = wxTEXT_ALIGNMENT_RIGHT;
    fields->SetEntryStyle(Entry::FrontLeft(0), style);
    fields->GetFieldsFrame()->Field(Entry::Title)->SetValue("Summer 1,5");
    fields->GetFieldsFrame()->Field(Entry::FrontLeft(0))->SetValue("Song 3:45");
    std::cout << "saved: " << doc->OnSaveDocument(wxString::FromUTF8(target)) << "\n";
    std::cout.flush();
}

// Notes the text of each message box and answers it.
class NoteMessages : public wxModalDialogHook
{
public:
    NoteMessages() { Register(); }
    ~NoteMessages() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = wxDynamicCast(dialog, wxMessageDialog))
        {
            std::cout << "message: " << box->GetMessage().utf8_string() << "\n";
            std::cout.flush();
            return wxID_OK;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

// Calls the program itself over the session bus, as the desktop does, and answers
// what it says: Open with a label, a damaged one and one on another computer (QB_GOOD,
// QB_BAD), Activate, and the actions "new-label" and an unknown one.
void CallOverTheBus()
{
    const DesktopActivation* desktop = wxGetApp().GetDesktopActivation();
    std::cout << "owns its name: " << guitest::WaitFor([&] { return desktop && desktop->OwnsName(); }, 10000)
              << "\n";
    std::cout.flush();
    NoteMessages messages;
    const auto call = [](const wxString& method, const wxString& arguments) {
        const wxString command = "gdbus call --session --dest example.corvantis.Quillbox --object-path "
                                 "/example/corvantis/Quillbox --method org.freedesktop.Application." +
                                 method + " " + arguments;
        wxArrayString output, errors;
        const long rc = wxExecute(command, output, errors);
        guitest::Pump(500);
        return rc;
    };
    const auto uri = [](const char* name) { return "file://" + wxString::FromUTF8(std::getenv(name)); };
    const long open = call("Open", "\"['" + uri("QB_GOOD") + "', '" + uri("QB_BAD") +
                                       "', 'sftp://tapes.example/side-b.lbl']\" \"{}\"");
    std::cout << "open: " << open << "\n";
    for (wxDocument* doc : wxGetApp().GetDocManager()->GetDocumentsVector())
        std::cout << "label: " << doc->GetFilename().utf8_string() << "\n";
    std::cout << "activate: " << call("Activate", "\"{}\"") << "\n";
    const size_t before = wxGetApp().GetDocManager()->GetDocumentsVector().size();
    const long action = call("ActivateAction", "new-label \"[]\" \"{}\"");
    std::cout << "new-label: " << action << ", labels added: "
              << wxGetApp().GetDocManager()->GetDocumentsVector().size() - before << "\n";
    std::cout << "unknown action refused: " << (call("ActivateAction", "print-all \"[]\" \"{}\"") != 0) << "\n";
    std::cout.flush();
    wxGetApp().GetDocManager()->CloseDocuments(true);
}

void PrintFileMenu()
{
    wxMenu* file = guitest::Frame()->GetMenuBar()->GetMenu(0);
    for (const wxMenuItem* item : file->GetMenuItems())
        if (item->GetId() >= wxID_FILE1 && item->GetId() <= wxID_FILE9)
            std::cout << "recent: " << item->GetItemLabel().utf8_string() << "\n";
    std::cout.flush();
}
// The recent files, then the second one opened from the File menu.
void OpenSecondRecentFile()
{
    PrintFileMenu();
    wxCommandEvent pick(wxEVT_MENU, wxID_FILE2);
    guitest::Frame()->ProcessWindowEvent(pick);
    guitest::Pump(200);
    LabelDocument* doc = guitest::CurrentLabel();
    std::cout << "opened: " << (doc ? doc->GetContent().title.utf8_string() : std::string("nothing")) << "\n";
    std::cout.flush();
}

// Answers the message box that ends an update check, noting its text.
class NoteMessage : public wxExpectModalBase<wxMessageDialogBase, NoteMessage>
{
public:
    explicit NoteMessage(std::string* text) : m_text(text) {}

protected:
    // The native box for failures, the generic one where its title must show.
    int OnInvoked(wxMessageDialogBase* dialog) const override
    {
        *m_text = dialog->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string* m_text;
};

// Help > Check for updates with the settings in ~/.Cassette; prints the message it
// ends with, how long it took and how often the status bar painted meanwhile.
void CheckForUpdates()
{
    std::string message;
    guitest::PaintCounter paints;
    const wxLongLong started = wxGetLocalTimeMillis();
    wxTEST_DIALOG(guitest::Command(guitest::Frame(), 10001), NoteMessage(&message));
    std::cout << "update check: " << message << "\n"
              << "update check took " << (wxGetLocalTimeMillis() - started).ToLong() << " ms, "
              << "paints: " << paints.Count() << "\n";
}

// The version as About shows it and as a saved label carries it (QB_SAVE_AS).
void ShowVersion()
{
    {
        About about(guitest::Frame());
        std::cout << "about: " << about.GetVersionText()->GetLabel().utf8_string() << "\n";
    }
    const char* target = std::getenv("QB_SAVE_AS");
    wxDocument* doc = target ? wxGetApp().GetDocManager()->CreateDocument(wxString(), wxDOC_NEW) : nullptr;
    if (doc)
        std::cout << "saved: " << doc->OnSaveDocument(wxString::FromUTF8(target)) << "\n";
    std::cout.flush();
}

// Where the main frame landed once the window manager has placed it, and what position
// the program asked the window manager for.
void PrintPlacement()
{
    MainWindow* frame = guitest::Frame();
    wxRect rect;
    // Until the window manager has framed it (or a few seconds have passed).
    GdkWindow* gdkWindow = gtk_widget_get_window(frame->GetHandle());
    for (int i = 0; i < 300; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
        GdkRectangle framed{};
        gdk_window_get_frame_extents(gdkWindow, &framed);
        if (i > 50 && framed.width > gdk_window_get_width(gdkWindow))
            break;
    }
    // Where the X server has it, with the window manager's frame around it.
    GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
    GdkRectangle extents{};
    gdk_window_get_frame_extents(window, &extents);
    rect = wxRect(extents.x, extents.y, extents.width, extents.height);
    const wxRect area = wxDisplay(frame).GetClientArea();
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &hints, &supplied);
    std::cout << "frame " << rect.x << " " << rect.y << " " << rect.width << " " << rect.height << "\n"
              << "area " << area.x << " " << area.y << " " << area.width << " " << area.height << "\n"
              << "asked " << ((hints.flags & (PPosition | USPosition)) ? 1 : 0) << " " << hints.x << " " << hints.y
              << "\n";
    std::cout.flush();
}

// Prints whether the card view is shown and its menu item checked; with QB_TOGGLE set,
// then chooses the item as the user does.
void CardViewAtStart()
{
    MainWindow* frame = guitest::Frame();
    wxMenuBar* bar = frame->GetMenuBar();
    std::cout << "card view shown: " << frame->IsCardViewShown() << "\n";
    std::cout << "card view checked: " << bar->IsChecked(Cmd::CardView) << "\n";
    if (std::getenv("QB_TOGGLE"))
    {
        wxMenu* menu = nullptr;
        if (wxMenuItem* item = bar->FindItem(Cmd::CardView, &menu))
            menu->SendEvent(Cmd::CardView, item->IsChecked() ? 0 : 1);
        std::cout << "card view shown after toggle: " << frame->IsCardViewShown() << "\n";
    }
    if (frame->IsCardViewShown())
    {
        // Where it stands once the window manager has put both windows in place, beside
        // the main frame's menu bar and toolbar (in screen pixels, frames included).
        guitest::Pump(2500);
        const auto framed = [](wxWindow* window) {
            GdkRectangle r{};
            gdk_window_get_frame_extents(gtk_widget_get_window(window->GetHandle()), &r);
            return r;
        };
        const GdkRectangle view = framed(frame->GetCardView()), main = framed(frame);
        const int controlsBottom = frame->GetToolBar()->GetScreenRect().GetBottom() + 1;
        std::cout << "card view at " << view.x << " " << view.y << " " << view.width << " " << view.height << "\n"
                  << "main controls at " << main.x << " " << main.y << " " << main.width << " "
                  << controlsBottom - main.y << "\n";
        // QB_MOVE_VIEW "x y": dragged there by the user before the program is left.
        if (const char* to = std::getenv("QB_MOVE_VIEW"))
        {
            int x = 0, y = 0;
            if (std::sscanf(to, "%d %d", &x, &y) == 2)
            {
                gtk_window_move(GTK_WINDOW(frame->GetCardView()->GetHandle()), x, y);
                guitest::WaitFor([&] {
                    const GdkRectangle now = framed(frame->GetCardView());
                    return now.x == x && now.y == y;
                });
                guitest::Pump(300);
                const GdkRectangle now = framed(frame->GetCardView());
                std::cout << "card view moved to " << now.x << " " << now.y << "\n";
            }
        }
    }
    std::cout.flush();
}
// Opens the label QB_OPEN names, shows the Card View through its menu item and gives
// it the focus as a click would, then presses Ctrl+Q there.
void CardViewAndQuitFromIt()
{
    MainWindow* frame = guitest::Frame();
    if (const char* path = std::getenv("QB_OPEN"))
        wxGetApp().GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
    guitest::Pump(500);
    wxFrame* active = frame->GetActiveChild() ? static_cast<wxFrame*>(frame->GetActiveChild()) : frame;
    std::cout << "label open: " << (frame->GetActiveChild() != nullptr) << "\n";
    wxMenu* menu = nullptr;
    if (wxMenuItem* item = active->GetMenuBar()->FindItem(Cmd::CardView, &menu))
        menu->SendEvent(Cmd::CardView, item->IsChecked() ? 0 : 1);
    CardView* view = frame->GetCardView();
    guitest::WaitFor([&] { return view && view->IsShownOnScreen() && view->GetCanvas()->GetSize().y > 200; });
    guitest::Pump(300);
    view->Raise();
    view->GetCanvas()->SetFocus();
    std::cout << "card view focused: "
              << guitest::WaitFor([&] { return wxWindow::FindFocus() == view->GetCanvas(); }) << "\n";
    std::cout.flush();
    wxUIActionSimulator().Char('q', wxMOD_CONTROL);
}
} // namespace

using guitest::Frame;

int RunRecoveryScenario(const std::string& name); // RecoveryScenarios.cpp

int RunAppScenario(const std::string& name)
{
    if (name.rfind("recovery-", 0) == 0)
        return RunRecoveryScenario(name);
    const wxLongLong started = wxGetLocalTimeMillis();
    wxApp::SetInstance(new QuillboxApp);
    int argc = 1;
    char arg0[] = "quillbox";
    char* argv[] = {arg0, nullptr};
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(PrintOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->CallOnInit();
    while (!guitest::Frame()->IsShownOnScreen())
        wxTheApp->Yield(true);
    // Reported for the record (start-up time is measured, not asserted).
    std::cout << "main frame shown after " << (wxGetLocalTimeMillis() - started).ToLong() << " ms\n";

    // The update check runs inside the program's own event loop, as a menu command does.
    const auto leave = [] { wxQueueEvent(Frame(), new wxCommandEvent(wxEVT_MENU, wxID_EXIT)); };
    if (name == "recent")
        AddRecentFiles();
    else if (name == "show-recent")
        PrintFileMenu();
    else if (name == "open-recent")
        OpenSecondRecentFile();
    else if (name == "version")
        ShowVersion();
    else if (name == "placement")
        PrintPlacement();
    else if (name == "card-view")
        CardViewAtStart();
    else if (name == "menus")
        PrintMenus();
    else if (name == "toolkit-texts")
        PrintToolkitTexts();
    else if (name == "desktop-bus")
        CallOverTheBus();
    else if (name == "accessible-names")
        wxGetApp().GetDocManager()->CreateDocument(wxString(), wxDOC_NEW);
    else if (name == "card-view-quit")
        CardViewAndQuitFromIt();
    else if (name != "exit" && name != "update-check" && name != "open-later")
        return 64;
    // Ends the scenarios that wait in the program's own event loop.
    wxTimer scenarioTimer;
    const wxLongLong waitStarted = wxGetLocalTimeMillis();
    if (name == "version" || name == "update-check")
        wxTheApp->CallAfter([leave] {
            CheckForUpdates();
            leave();
        });
    else if (name == "accessible-names")
    {
        // Kept open for a program that reads the windows from outside, until it creates
        // the file QB_DONE names (or a minute has passed).
        scenarioTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            const char* done = std::getenv("QB_DONE");
            if ((done && wxFileExists(wxString::FromUTF8(done))) || wxGetLocalTimeMillis() - waitStarted > 60000)
            {
                scenarioTimer.Stop();
                leave();
            }
        });
        scenarioTimer.Start(100);
    }
    else if (name == "open-later")
    {
        // Once the program has idled a while, the user's ways to a label one after the
        // other: File > New, the first recent file (QB_OPEN), a drop of QB_DROP.
        if (const char* path = std::getenv("QB_OPEN"))
            wxGetApp().GetDocManager()->AddFileToHistory(wxString::FromUTF8(path));
        static int step = 0;
        scenarioTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            switch (step++)
            {
            case 0:
                guitest::Command(Frame(), wxID_NEW);
                break;
            case 1:
            {
                wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
                Frame()->ProcessWindowEvent(recent);
                break;
            }
            case 2:
                if (const char* path = std::getenv("QB_DROP"))
                    static_cast<wxFileDropTarget*>(Frame()->GetDropTarget())
                        ->OnDropFiles(10, 10, wxArrayString(1, wxString::FromUTF8(path)));
                break;
            default:
                std::cout << "labels open: " << wxGetApp().GetDocManager()->GetDocumentsVector().size() << "\n";
                std::cout.flush();
                scenarioTimer.Stop();
                leave();
            }
        });
        scenarioTimer.Start(1500);
    }
    else if (name == "card-view-quit")
    {
        // Ctrl+Q should have ended the program; if it did not, say so and leave anyway.
        scenarioTimer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            std::cout << "still running after Ctrl+Q\n";
            std::cout.flush();
            leave();
        });
        scenarioTimer.StartOnce(8000);
    }
    else
        leave(); // File > Exit, then the program's own event loop until the frame is gone.
    const int code = wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}

// File > Look Up Album against a fake MusicBrainz and Cover Art Archive on 127.0.0.1:
// the real dialog driven as the user drives it (Enter in the field, Enter in the list),
// the label it fills saved and read back, and the servers that are slow, busy, absent,
// or answer too much or nonsense.

#include "tests/gui/EditorFixture.h"

#include "label/LabelFile.h"
#include "label/LabelHistory.h"
#include "lookup/AlbumLookupDialog.h"
#include "lookup/LookupClient.h"
#include "pictures/PictureFile.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MusicBrainzFixtures.h"
#include "tests/support/ScopedEnvironment.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/confbase.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using namespace guitest;
using testhttp::LoopbackHttpServer;
using testhttp::Reply;

namespace
{
// Each test here sends this command to open the dialog. It is a plain number, so it has to change
// together with the id the program gives the command.
constexpr int LookUpId = 10140;

// Builds the reply as plain text and then replaces the content type, so the body is sent exactly
// as given. The status is passed only by the cases that fail, such as 500 and 503.
Reply Json(const std::string& body, int status = 200)
{
    Reply reply = testhttp::Text(body, status);
    reply.contentType = "application/json";
    return reply;
}

// Encodes a small one-coloured picture in memory, so the tests need no image file beside them.
// SaveFile succeeds only when the JPEG handler of wxImage is registered. The bytes matter beyond
// being a valid picture: a test compares the stored cover with them.
std::string CoverJpeg()
{
    wxImage image(120, 90);
    image.SetRGB(wxRect(0, 0, 120, 90), 20, 40, 200);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    // CopyTo writes into memory that must already be there, so the string gets its full length
    // first.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Runs `action` on the look-up dialog, shown plainly (the hook runs no modal loop), and
// answers with the code the dialog closed with; Cancel when it is still open.
class DriveLookup : public wxExpectModalBase<AlbumLookupDialog, DriveLookup>
{
public:
    using Action = std::function<void(AlbumLookupDialog&)>;
    explicit DriveLookup(Action action) : m_action(std::move(action)) {}

protected:
    // Called by the wxTEST_DIALOG hook in place of the modal loop, and what it returns is what the
    // program sees as the result of ShowModal. A failed ASSERT inside the action leaves only that
    // lambda: the dialog is then still open, Cancel is returned and the rest of the test body goes
    // on.
    int OnInvoked(AlbumLookupDialog* dialog) const override
    {
        dialog->Show();
        // Gives the events of showing the dialog, such as the first focus change, time to be
        // handled before the action looks at it.
        Pump(30);
        m_action(*dialog);
        return dialog->IsShown() ? wxID_CANCEL : dialog->GetReturnCode();
    }

private:
    // The tests pass lambdas that capture their locals by reference. That holds because the action
    // runs inside the wxTEST_DIALOG statement, while those locals still exist.
    Action m_action;
};

// Sends the event straight to the field, so no real keyboard focus is needed. The handlers run
// before this returns, and the tests read results and status on the next line: the dialog has to
// process events itself until its search has ended.
void PressEnterIn(wxTextCtrl* field, const wxString& text)
{
    field->SetValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    enter.SetString(text);
    field->ProcessWindowEvent(enter);
}

void PressEnterInList(wxListView* list)
{
    wxListEvent enter(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    enter.SetEventObject(list);
    // With nothing selected this is -1, which is what the dialog gets when Enter is pressed in an
    // empty list.
    enter.m_itemIndex = list->GetFirstSelected();
    list->ProcessWindowEvent(enter);
}

// Selecting a row makes the list send its selection event; the pump lets what follows from it be
// handled before the caller looks at the release.
void SelectRow(wxListView* list, long row)
{
    list->Select(row);
    Pump(30);
}

// Collects the cells in column order, so that one comparison covers a whole row and a failure
// prints all of it.
std::vector<wxString> Row(wxListView* list, long row)
{
    std::vector<wxString> cells;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        cells.push_back(list->GetItemText(row, column));
    return cells;
}

// Gives each test its own pair of servers, data folder and settings, with the standard album
// already served. A test adds or replaces single answers on top of that before it opens the
// dialog.
class AlbumLookupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.Clear(name);
        // Downloaded covers are stored below the data folder, so this keeps them out of the user's
        // own one. CoverFile() expects them under the same path.
        env.Set("XDG_DATA_HOME", data.Path().utf8_string());
        Configure(mb.Url(""), caa.Url(""), "3");
        // Has to come before ServeAlbum(), which copies these bytes into its replies; the other
        // way round it would serve an empty picture.
        cover = CoverJpeg();
        ServeAlbum();
    }
    void TearDown() override
    {
        // Runs also after a failed ASSERT, so the addresses of servers that are about to go away
        // do not stay in the configuration for the next test.
        wxGetApp().GetConfig()->DeleteGroup("/Lookup");
        CloseAllLabels();
    }

    // Writes the settings the look-up takes its servers and its timeout in seconds from. It can be
    // called again between two dialogs of one test to point the next one elsewhere.
    static void Configure(const std::string& server, const std::string& covers, const wxString& timeout)
    {
        wxConfigBase* config = wxGetApp().GetConfig();
        config->Write("/Lookup/MusicBrainzURL", wxString::FromUTF8(server));
        config->Write("/Lookup/CoverArtURL", wxString::FromUTF8(covers));
        config->Write("/Lookup/Timeout", timeout);
    }

    // The path and query an address of the fake server asks for.
    std::string PathOf(const std::string& url) const { return url.substr(mb.Url("").size()); }
    std::string CoverPathOf(const std::string& id) const
    {
        return MusicBrainz::CoverUrl(caa.Url(""), id).substr(caa.Url("").size());
    }

    // Registers the answers under addresses built by the same functions of MusicBrainz that the
    // program offers, so no path is spelled out here. The archive gets no cover for the double
    // cassette.
    void ServeAlbum()
    {
        mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), "night drive")), Json(mbfixture::SearchAnswer()));
        // The last argument tells the two editions apart: the cassette's answer carries tracks
        // marked by side, the CD's does not and leaves the split to be worked out.
        mb.Serve(PathOf(MusicBrainz::ReleaseUrl(mb.Url(""), mbfixture::CassetteId)),
                 Json(mbfixture::ReleaseAnswer(mbfixture::CassetteId, true)));
        mb.Serve(PathOf(MusicBrainz::ReleaseUrl(mb.Url(""), mbfixture::CdId)),
                 Json(mbfixture::ReleaseAnswer(mbfixture::CdId, false)));
        mb.Serve(PathOf(MusicBrainz::ReleaseUrl(mb.Url(""), mbfixture::DoubleId)), Json(mbfixture::DoubleAnswer()));
        // The archive redirects to where the picture is kept, as the real one does.
        caa.Serve(CoverPathOf(mbfixture::CassetteId), testhttp::Redirect("/images/cassette-1200.jpg", 307));
        // Text() only serves as a carrier for the JPEG bytes; the content type is corrected on the
        // next line.
        Reply jpeg = testhttp::Text(cover);
        jpeg.contentType = "image/jpeg";
        caa.Serve("/images/cassette-1200.jpg", jpeg);
        // This cover is answered directly, without a redirect, so both ways of getting a picture
        // are exercised.
        caa.Serve(CoverPathOf(mbfixture::CdId), jpeg);
    }

    // The release id is the file name, so every edition has a cover file of its own.
    wxString CoverFile(const std::string& id) const
    {
        return data.Path() + "/quillbox/covers/" + wxString(id) + ".jpg";
    }

    std::vector<std::string> RequestPaths(const LoopbackHttpServer& server) const
    {
        std::vector<std::string> paths;
        for (const auto& received : server.ReceivedRequests())
        {
            // Takes what lies between the first and the last space of the request line. In "GET
            // /a?b HTTP/1.1" the first space is at 3 and the last at 8, so four characters from
            // position 4 give "/a?b". In a line without spaces, find() plus one wraps to 0 and the
            // whole line is kept.
            const size_t from = received.line.find(' ') + 1;
            paths.push_back(received.line.substr(from, received.line.rfind(' ') - from));
        }
        return paths;
    }

    // Declared first and so destroyed last, after the folder and both servers.
    testenv::ScopedEnvironment env;
    TempDir data;
    LoopbackHttpServer mb;
    LoopbackHttpServer caa;
    std::string cover;
};

TEST_F(AlbumLookupTest, EnterTwiceFillsTheLabelAsOneStepThatIsSavedLikeAnyPicture)
{
    LabelDocument* doc = NewLabel();
    ASSERT_NE(doc, nullptr);
    MDIChild* frame = EditorOf(doc);
    // Starts from an unmodified document, so that IsModified() further down can only come from the
    // look-up.
    doc->Modify(false);

    wxTEST_DIALOG(Command(frame, LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      EXPECT_EQ(wxWindow::FindFocus(), dialog.GetSearchField());
                      PressEnterIn(dialog.GetSearchField(), "night drive");
                      wxListView* results = dialog.GetResults();
                      // The rows read below must exist, so a wrong count ends the action here.
                      ASSERT_EQ(results->GetItemCount(), 3);
                      // The cassette editions first: the single tape, then the double one.
                      EXPECT_EQ(Row(results, 0), (std::vector<wxString>{"Night Drive", "The Lamps", "1989", "DE",
                                                                         "Cassette", "7"}));
                      // The bytes C3 97 are the multiplication sign in UTF-8. The literal is split
                      // because the C of "Cassette" is a hexadecimal digit and would otherwise be
                      // read as part of the escape.
                      EXPECT_EQ(Row(results, 1)[4], wxString::FromUTF8("2\xC3\x97" "Cassette"));
                      EXPECT_EQ(Row(results, 2)[4], "CD");
                      EXPECT_EQ(results->GetItemFont(0).GetWeight(), wxFONTWEIGHT_BOLD);
                      EXPECT_EQ(results->GetItemFont(1).GetWeight(), wxFONTWEIGHT_BOLD);
                      const wxFont cd = results->GetItemFont(2);
                      // A row that was never given a font may answer with an invalid one, which
                      // counts as not bold.
                      EXPECT_FALSE(cd.IsOk() && cd.GetWeight() == wxFONTWEIGHT_BOLD);
                      EXPECT_EQ(results->GetFirstSelected(), 0);
                      // In the generic wxListCtrl the rows are a child window that takes the focus
                      // itself, so the list's child is accepted as well as the list.
                      EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == results ||
                                                       wxWindow::FindFocus()->GetParent() == results; }));
                      // The first release is read with its cover at once.
                      EXPECT_EQ(dialog.GetRelease().id, mbfixture::CassetteId);
                      wxListView* tracks = dialog.GetTracks();
                      ASSERT_EQ(tracks->GetItemCount(), 7);
                      EXPECT_EQ(Row(tracks, 3), (std::vector<wxString>{"A", "4", "Exit 12", "3:19"}));
                      // Numbers run on across the sides: side A ends with 4 and side B starts with
                      // 5.
                      EXPECT_EQ(Row(tracks, 4), (std::vector<wxString>{"B", "5", "Neon", "5:00"}));
                      EXPECT_TRUE(dialog.GetCover()->GetBitmap().IsOk());
                      EXPECT_TRUE(wxFileName::FileExists(CoverFile(mbfixture::CassetteId)));
                      // Fills the label and closes the dialog, so everything read from the dialog
                      // has to come before it.
                      PressEnterInList(results);
                  }));

    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "Night Drive");
    EXPECT_EQ(frame->Field(Entry::Details)->GetValue(), "The Lamps");
    const char* sideA[] = {"Ignition", "Low Beams", "Rain on Glass", "Exit 12"};
    const char* sideB[] = {"Neon", "Overpass", "Home"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(frame->Field(Entry::FrontLeft(row))->GetValue(), sideA[row]);
    // The row after the last track of side A stays empty: side B starts in its own column and does
    // not run on here.
    EXPECT_EQ(frame->Field(Entry::FrontLeft(4))->GetValue(), "");
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(frame->Field(Entry::FrontRight(row))->GetValue(), sideB[row]);
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], CoverFile(mbfixture::CassetteId));
    EXPECT_TRUE(IsValidPicture(doc->GetContent().image[SlotFront]));
    // The file holds the bytes the archive sent, not a picture encoded anew.
    EXPECT_EQ(ReadFile(CoverFile(mbfixture::CassetteId)), cover);
    EXPECT_TRUE(doc->IsModified());

    // Saved and read back: the texts and the cover file like any picture.
    TempDir dir;
    const wxString saved = dir.File("night drive.lbl");
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    // Reads the file without opening a document, so the values come from the disk and not from the
    // label still in memory.
    const LabelReadResult read = ReadLabelFile(saved);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.record.text[Entry::Title], "Night Drive");
    EXPECT_EQ(read.record.text[Entry::Details], "The Lamps");
    EXPECT_EQ(read.record.text[Entry::FrontLeft(3)], "Exit 12");
    EXPECT_EQ(read.record.text[Entry::FrontRight(2)], "Home");
    EXPECT_EQ(read.record.imagePath[SlotFront], CoverFile(mbfixture::CassetteId));

    // One undo takes all of it back.
    LabelHistory* history = doc->GetHistory();
    // The look-up has to be a single command: the one Undo() below must clear title, tracks and
    // picture together.
    EXPECT_EQ(history->GetCurrentCommand()->GetName(), "Look Up Album");
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "");
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetValue(), "");
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], "");
    EXPECT_FALSE(IsValidPicture(doc->GetContent().image[SlotFront]));
    // Redo has to bring back the picture along with the texts.
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetValue(), "Neon");
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], CoverFile(mbfixture::CassetteId));
}

// Uses simulated key strokes instead of events sent to a control. They go to whichever window has
// the focus and arrive later, so each step waits for its effect before the next key is sent.
TEST_F(AlbumLookupTest, TheKeyboardAloneTypesEnterAndEnter)
{
    LabelDocument* doc = NewLabel();
    MDIChild* frame = EditorOf(doc);
    wxTEST_DIALOG(Command(frame, LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      ASSERT_TRUE(WaitFor([&] {
                          return dialog.IsShownOnScreen() && wxWindow::FindFocus() == dialog.GetSearchField();
                      }));
                      wxUIActionSimulator keys;
                      keys.Text("night drive");
                      EXPECT_TRUE(WaitFor([&] { return dialog.GetSearchField()->GetValue() == "night drive"; }));
                      keys.Char(WXK_RETURN);
                      // The release id alone is not enough: the dialog may still be busy, with the
                      // cover for example, so both conditions are waited for.
                      EXPECT_TRUE(WaitFor([&] { return dialog.GetRelease().id == mbfixture::CassetteId && !dialog.IsBusy(); },
                                          8000));
                      EXPECT_TRUE(WaitFor([&] {
                          const wxWindow* focus = wxWindow::FindFocus();
                          return focus && (focus == dialog.GetResults() || focus->GetParent() == dialog.GetResults());
                      }));
                      keys.Char(WXK_RETURN);
                      EXPECT_TRUE(WaitFor([&] { return !dialog.IsShown(); }));
                  }));
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "Night Drive");
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetValue(), "Neon");
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], CoverFile(mbfixture::CassetteId));
}

TEST_F(AlbumLookupTest, EnterPressedAgainBeforeTheAnswersAreInFillsOnceTheyAre)
{
    // A search that takes a moment, so that the second Enter comes before any result.
    Reply slow = Json(mbfixture::SearchAnswer());
    // Long enough for the queued second Enter to run while the search is still open. This reply
    // takes the place of the one SetUp registered for the same words.
    slow.delayMs = 400;
    mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), "night drive")), slow);
    LabelDocument* doc = NewLabel();
    MDIChild* frame = EditorOf(doc);
    // Both flags start with the value that fails the checks below, so the test cannot pass if the
    // queued call never runs.
    bool askedWhileBusy = false;
    bool resultsShown = true;
    wxTEST_DIALOG(Command(frame, LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      // Runs while the search is waited for, as a second Enter typed at once.
                      wxTheApp->CallAfter([&] {
                          askedWhileBusy = dialog.IsBusy();
                          resultsShown = dialog.GetResults()->GetItemCount() > 0;
                          wxCommandEvent fill(wxEVT_BUTTON, wxID_OK);
                          dialog.FindWindow(wxID_OK)->ProcessWindowEvent(fill);
                      });
                      PressEnterIn(dialog.GetSearchField(), "night drive");
                      // PressEnterIn() comes back only after the search has ended, and by then the
                      // early OK has been carried out and has closed the dialog.
                      EXPECT_FALSE(dialog.IsShown());
                  }));
    EXPECT_TRUE(askedWhileBusy);
    EXPECT_FALSE(resultsShown);
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetValue(), "Neon");
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], CoverFile(mbfixture::CassetteId));
}

TEST_F(AlbumLookupTest, AnEditionWithoutSidesIsSplitByTapeAndTheHeaderCanBeSwitched)
{
    LabelDocument* doc = NewLabel();
    MDIChild* frame = EditorOf(doc);
    wxTEST_DIALOG(Command(frame, LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      PressEnterIn(dialog.GetSearchField(), "night drive");
                      ASSERT_EQ(dialog.GetResults()->GetItemCount(), 3);
                      // Row 2 is the CD, listed after the two cassette editions.
                      SelectRow(dialog.GetResults(), 2);
                      EXPECT_EQ(dialog.GetRelease().id, mbfixture::CdId);
                      // 26 minutes: a C46, six tracks on side A.
                      EXPECT_EQ(dialog.GetTracks()->GetItemText(5, 0), "A");
                      // Rows count from 0, so 5 is the sixth track and 6 the seventh, the first on
                      // side B. A C46 holds 23 minutes a side, so 26 minutes need both.
                      EXPECT_EQ(dialog.GetTracks()->GetItemText(6, 0), "B");
                      // SetSelection() sends no event, so the dialog has to read the choice when
                      // it fills the label. The second entry swaps the two header lines: the
                      // artist becomes the title.
                      dialog.GetHeaderChoice()->SetSelection(1);
                      wxCommandEvent fill(wxEVT_BUTTON, wxID_OK);
                      dialog.FindWindow(wxID_OK)->ProcessWindowEvent(fill);
                  }));
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "The Lamps");
    EXPECT_EQ(frame->Field(Entry::Details)->GetValue(), "Night Drive");
    // On the cassette edition this track is on side B; here the split by length keeps it on side
    // A.
    EXPECT_EQ(frame->Field(Entry::FrontLeft(5))->GetValue(), "Overpass");
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetValue(), "Home");
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], CoverFile(mbfixture::CdId));
}

TEST_F(AlbumLookupTest, APastedAddressIsLookedUpDirectlyAndFillsANewLabelWhenNoneIsOpen)
{
    CloseAllLabels();
    // Counted after closing the labels, so that exactly one new document can be checked for
    // afterwards.
    const size_t before = wxGetApp().GetDocManager()->GetDocumentsVector().size();
    wxTEST_DIALOG(Command(Frame(), LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      PressEnterIn(dialog.GetSearchField(),
                                   "https://musicbrainz.org/release/" + std::string(mbfixture::DoubleId));
                      ASSERT_EQ(dialog.GetResults()->GetItemCount(), 1);
                      EXPECT_EQ(Row(dialog.GetResults(), 0)[1], "The Lamps & Friends");
                      // The archive holds no front cover for it: none is asked for.
                      EXPECT_FALSE(dialog.GetCover()->GetBitmap().IsOk());
                      PressEnterInList(dialog.GetResults());
                  }));
    // One request in all: the id in the pasted address is used directly and no search comes before
    // it.
    EXPECT_EQ(RequestPaths(mb), std::vector<std::string>{PathOf(MusicBrainz::ReleaseUrl(mb.Url(""), mbfixture::DoubleId))});
    EXPECT_TRUE(caa.ReceivedRequests().empty());
    ASSERT_EQ(wxGetApp().GetDocManager()->GetDocumentsVector().size(), before + 1);
    LabelDocument* doc = CurrentLabel();
    ASSERT_NE(doc, nullptr);
    MDIChild* frame = EditorOf(doc);
    // Two tapes of A and B sides are not one cassette's split: the tape's is taken (32
    // minutes on a C46, five tracks on side A).
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "Night Drive Live");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "Live 1");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(4))->GetValue(), "Live 5");
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetValue(), "Live 6");
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], "");
}

TEST_F(AlbumLookupTest, APastedReleaseGroupListsItsReleases)
{
    // The search answer is reused, since it lists the same three releases.
    mb.Serve(PathOf(MusicBrainz::ReleaseGroupUrl(mb.Url(""), mbfixture::GroupId)), Json(mbfixture::SearchAnswer()));
    wxTEST_DIALOG(Command(Frame(), LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      PressEnterIn(dialog.GetSearchField(), "https://musicbrainz.org/release-group/" +
                                                                std::string(mbfixture::GroupId));
                      EXPECT_EQ(dialog.GetResults()->GetItemCount(), 3);
                      EXPECT_EQ(dialog.GetRelease().id, mbfixture::CassetteId);
                  }));
    const std::vector<std::string> asked = RequestPaths(mb);
    // front() on an empty vector is undefined, so the test stops here if nothing was asked.
    ASSERT_FALSE(asked.empty());
    // Only the first request is compared, because reading the selected release adds more after it.
    EXPECT_EQ(asked.front(), PathOf(MusicBrainz::ReleaseGroupUrl(mb.Url(""), mbfixture::GroupId)));
}

TEST_F(AlbumLookupTest, TwoSearchesInARowAreASecondApart)
{
    // Empty results lead to no request for a release, so the server receives exactly the two
    // searches whose distance is measured.
    mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), "first words")), Json(R"({"releases":[]})"));
    mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), "second words")), Json(R"({"releases":[]})"));
    wxTEST_DIALOG(Command(Frame(), LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      PressEnterIn(dialog.GetSearchField(), "first words");
                      EXPECT_EQ(dialog.GetStatus()->GetLabel(), "Nothing was found.");
                      PressEnterIn(dialog.GetSearchField(), "second words");
                      EXPECT_EQ(dialog.GetStatus()->GetLabel(), "Nothing was found.");
                  }));
    const auto received = mb.ReceivedRequests();
    ASSERT_EQ(received.size(), 2u);
    // Measured between the arrivals at the server, so it covers what MusicBrainz itself would see.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(received[1].when - received[0].when).count(),
              LookupClient::MinIntervalMs);
    // MusicBrainz asks its clients to name themselves and a contact address in this header.
    EXPECT_NE(received[0].head.find("User-Agent: Quillbox/"), std::string::npos);
    EXPECT_NE(received[0].head.find("( https://www.corvantis.example/ )"), std::string::npos);
}

TEST_F(AlbumLookupTest, BusyIsAskedAgainAfterTheTimeItAsksFor)
{
    const std::string path = PathOf(MusicBrainz::SearchUrl(mb.Url(""), "busy lamps"));
    Reply busy = Json(R"({"error":"Your requests are exceeding the allowable rate limit."})", 503);
    busy.headers = {{"Retry-After", "2"}};
    // The busy answer is used up by the first request; the second one for the same path gets the
    // search answer.
    mb.ServeOnce(path, busy);
    mb.Serve(path, Json(mbfixture::SearchAnswer()));
    wxTEST_DIALOG(Command(Frame(), LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      // What the dialog says while it waits, as the user sees it a second in.
                      wxString said;
                      wxTimer look;
                      look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { said = dialog.GetStatus()->GetLabel(); });
                      // Falls in the middle of the 2 second wait. The timer can only fire because
                      // the dialog keeps processing events inside PressEnterIn().
                      look.StartOnce(1000);
                      PressEnterIn(dialog.GetSearchField(), "busy lamps");
                      EXPECT_EQ(said, "MusicBrainz is busy; asking again in 2 seconds...");
                      EXPECT_EQ(dialog.GetResults()->GetItemCount(), 3);
                  }));
    const auto received = mb.ReceivedRequests();
    // More than two are allowed, as the release is read once the repeated search has succeeded.
    ASSERT_GE(received.size(), 2u);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(received[1].when - received[0].when).count(),
              2000);
}

TEST_F(AlbumLookupTest, ServersThatFailEndInAMessageInTheDialog)
{
    // The padding alone is as long as the limit, so with the text around it the body exceeds it.
    // It is valid JSON otherwise, which leaves the size as the only reason to refuse it.
    const std::string huge = R"({"releases":[],"pad":")" + std::string(MusicBrainz::MaxAnswerBytes, 'x') + R"("})";
    // The words are both what is searched for and the name of the case in a failure message, so
    // they have to differ from case to case.
    struct Case
    {
        const char* words;
        Reply reply;
        const char* message;
    } const cases[] = {
        {"huge answer", Json(huge), "The answer of MusicBrainz is larger than 4 MiB."},
        {"broken answer", Json(R"({"releases":[{"id":)"), "The answer of MusicBrainz cannot be used: the answer is not JSON."},
        {"html answer", testhttp::Html("<html>maintenance</html>"),
         "The answer of MusicBrainz cannot be used: the answer is not JSON."},
        {"failing server", Json("{}", 500), "MusicBrainz answered with HTTP status 500."},
    };
    for (const Case& c : cases)
        mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), c.words)), c.reply);
    LabelDocument* doc = NewLabel();
    MDIChild* frame = EditorOf(doc);
    doc->Modify(false);
    wxTEST_DIALOG(Command(frame, LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      // All cases run in one dialog, which shows that it can still be used after
                      // each failure.
                      for (const Case& c : cases)
                      {
                          SCOPED_TRACE(c.words);
                          PressEnterIn(dialog.GetSearchField(), c.words);
                          EXPECT_EQ(dialog.GetStatus()->GetLabel(), c.message);
                          EXPECT_EQ(dialog.GetResults()->GetItemCount(), 0);
                          EXPECT_TRUE(dialog.GetSearchField()->IsEnabled());
                      }
                      PressEnterInList(dialog.GetResults()); // nothing to fill
                      EXPECT_TRUE(dialog.IsShown());
                  }));
    // Neither the failed searches nor the Enter in the empty list may touch the label.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(AlbumLookupTest, NoServerOrASilentOneNeverHangs)
{
    // A port that refuses connections fails at once, unlike the silent server below, which accepts
    // the request and lets the timeout run out.
    Configure("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()), caa.Url(""), "2");
    wxTEST_DIALOG(Command(Frame(), LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      PressEnterIn(dialog.GetSearchField(), "night drive");
                      EXPECT_EQ(dialog.GetStatus()->GetLabel(),
                                "MusicBrainz could not be reached. Is the computer online?");
                  }));

    // Each of the three silent searches has its own words, one for each way the wait can end:
    // timeout, Stop and Cancel.
    mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), "silent")), testhttp::Misbehave(Reply::Kind::Silent));
    mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), "stopped")), testhttp::Misbehave(Reply::Kind::Silent));
    mb.Serve(PathOf(MusicBrainz::SearchUrl(mb.Url(""), "stopped again")), testhttp::Misbehave(Reply::Kind::Silent));
    Configure(mb.Url(""), caa.Url(""), "2");
    wxTEST_DIALOG(Command(Frame(), LookUpId), DriveLookup([&](AlbumLookupDialog& dialog) {
                      const auto start = std::chrono::steady_clock::now();
                      PressEnterIn(dialog.GetSearchField(), "silent");
                      EXPECT_EQ(dialog.GetStatus()->GetLabel(), "MusicBrainz did not answer within 2 seconds.");
                      // Stopped by the user while it waits: the Stop button is there to press.
                      bool stopEnabled = false;
                      // Queued before the search starts and run by the event processing during the
                      // wait, when Stop has to be enabled and the field locked.
                      wxTheApp->CallAfter([&] {
                          wxButton* stop = dialog.GetStopButton();
                          stopEnabled = stop->IsEnabled() && !dialog.GetSearchField()->IsEnabled();
                          wxCommandEvent press(wxEVT_BUTTON, stop->GetId());
                          press.SetEventObject(stop);
                          stop->ProcessWindowEvent(press);
                      });
                      PressEnterIn(dialog.GetSearchField(), "stopped");
                      EXPECT_TRUE(stopEnabled);
                      EXPECT_EQ(dialog.GetStatus()->GetLabel(), "Stopped.");
                      // Cancel while it waits ends the exchange, then closes the dialog.
                      wxTheApp->CallAfter([&] {
                          wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
                          dialog.FindWindow(wxID_CANCEL)->ProcessWindowEvent(press);
                      });
                      PressEnterIn(dialog.GetSearchField(), "stopped again");
                      // Cancel was pressed inside the wait, so the dialog must already be closed
                      // when the search call returns.
                      EXPECT_FALSE(dialog.IsShown());
                      EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
                      // One full timeout of 2 seconds, two searches broken off early and the
                      // pauses between requests have to fit into 7 seconds.
                      EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start)
                                    .count(),
                                7000);
                  }));
}
} // namespace

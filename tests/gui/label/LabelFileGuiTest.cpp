// Saving and opening labels through the real document manager and editor frames.

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"
#include "tests/support/SpecialFiles.h"
#include "tests/gui/EntryAttributes.h"
#include "tests/support/CaptureLog.h"
#include "pictures/PictureFile.h"
#include "print/LabelLayout.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

using namespace guitest;

namespace
{
// The tests read field 1, where the outcome of loading a label is shown.
wxString StatusText(int field)
{
    return Frame()->GetStatusBar()->GetStatusText(field);
}

// File > Open with the file dialog answered.
LabelDocument* OpenThroughDialog(const wxString& path)
{
    // Counted first so that a failed open can be told from a successful one afterwards.
    const size_t before = wxGetApp().GetDocManager()->GetDocumentsVector().size();
    wxTEST_DIALOG(Command(Frame(), wxID_OPEN), AnswerFileDialog(path));
    Pump(30);
    // No document was added, so the open failed; CurrentLabel could then return a label that was
    // open before.
    if (wxGetApp().GetDocManager()->GetDocumentsVector().size() == before)
        return nullptr;
    return CurrentLabel();
}

// File > Save As with the file dialog answered.
void SaveAsThroughDialog(const wxString& path)
{
    // Save As applies to the current label, so the label meant has to be the active one.
    wxTEST_DIALOG(Command(Frame(), wxID_SAVEAS), AnswerFileDialog(path));
    Pump(20);
}

// Answers a message box after checking its text.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    // Takes the exact text expected and the button id to answer with.
    ExpectMessage(const wxString& message, int answer) : m_message(message), m_answer(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        // A wrong text is reported as a failure, but the box is still answered, so the command
        // under test can finish.
        EXPECT_EQ(dialog->GetMessage(), m_message);
        return m_answer;
    }

private:
    wxString m_message;
    // The id handed back as the result of the message box, such as wxID_OK.
    int m_answer;
};

// The smallest label with one track, which opens as front left row 0. The text goes in as it
// stands, so a character reference such as &#13; reaches the XML reader, and a caller must escape
// markup characters itself.
std::string TrackLabel(const std::string& track)
{
    return "<label><details><front><left><track>" + track + "</track></left></front></details></label>";
}

// Adds a temporary folder to the editor fixture. GoogleTest makes a new fixture object for each
// test, so the tests do not share files.
class LabelFileGui : public EditorTest
{
protected:
    TempDir dir;
};
} // namespace

// Fills a label with one example of each kind of content, saves it, closes it and compares what
// opens again. Spaces, styles, layout options, a picture and a full-sheet row take the trip
// together.
TEST_F(LabelFileGui, EverythingSurvivesASaveAndAnOpen)
{
    // A small picture beside the label.
    wxImage picture(8, 6);
    picture.SetRGB(wxRect(0, 0, 8, 6), 200, 30, 30);
    ASSERT_TRUE(picture.SaveFile(dir.File("front.png"), wxBITMAP_TYPE_PNG));

    // Ends in three spaces, which saving trims from the title. The track below has spaces at both
    // ends and must keep them.
    frame->Field(Entry::Title)->SetEntryText("Summer Mix   ");
    frame->Field(Entry::Details)->SetEntryText("Chrome C90");
    frame->Field(Entry::FrontLeft(0))->SetEntryText("  First song ");
    frame->Field(Entry::BackRight(4))->SetEntryText("Last");
    // Eight attributes are set, so one that the file failed to carry would break the whole-style
    // comparison after opening.
    FieldStyle styled;
    styled.face = "Liberation Serif";
    styled.pointSize = 10;
    styled.family = wxFONTFAMILY_ROMAN;
    styled.weight = wxFONTWEIGHT_BOLD;
    styled.style = wxFONTSTYLE_ITALIC;
    styled.underline = true;
    styled.colour = wxColour(18, 52, 86);
    styled.align = wxTEXT_ALIGNMENT_RIGHT;
    frame->Field(Entry::FrontLeft(0))->SetFieldStyle(styled);
    LabelSetup::Layout(doc, [&](LayoutOptions& l) {
        l.frontHideLine = true;
        l.bottomLeft = true;
    });
    LabelSetup::Picture(doc, SlotFront, dir.File("front.png"), picture);
    Command(frame, 10078, 1); // Full Sheet
    // Row 9 lies beyond the five back rows of a normal label; after opening, this entry is what
    // accounts for the full sheet.
    frame->Field(Entry::BackLeft(9))->SetEntryText("Row ten");
    // The texts were set without marking an edit, so the flag is raised here to give the check
    // after the save something to show.
    doc->Modify(true);

    // The name has a space and letters outside ASCII, so path handling is tested along with the
    // content.
    const wxString path = dir.File(wxString::FromUTF8("Kassette äöü.lbl"));
    SaveAsThroughDialog(path);
    ASSERT_TRUE(wxFileExists(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetContent().title, "Summer Mix") << "trailing spaces of the title are trimmed";
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "Summer Mix   ") << "the field keeps its text";
    // Needed so that the label is really read from the file: wxWidgets would just activate a
    // document that is already open under that path.
    CloseAllLabels();

    LabelDocument* opened = OpenThroughDialog(path);
    ASSERT_NE(opened, nullptr);
    MDIChild* editor = EditorOf(opened);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Field(Entry::Title)->GetValue(), "Summer Mix");
    EXPECT_EQ(editor->Field(Entry::Details)->GetValue(), "Chrome C90");
    EXPECT_EQ(editor->Field(Entry::FrontLeft(0))->GetValue(), "  First song ");
    EXPECT_EQ(editor->Field(Entry::BackRight(4))->GetValue(), "Last");
    EXPECT_EQ(editor->Field(Entry::BackLeft(9))->GetValue(), "Row ten");
    EXPECT_EQ(editor->Field(Entry::FrontLeft(0))->GetFieldStyle(), styled);
    // Looks at the size the control shows, in addition to the stored style.
    EXPECT_EQ(ShownStyleOf(editor->Field(Entry::FrontLeft(0))).points, 10);
    EXPECT_TRUE(ShownStyleOf(editor->Field(Entry::FrontLeft(0))).underline);
    // This field was never styled, so it must come back with the default title style.
    EXPECT_EQ(editor->Field(Entry::Title)->GetFieldStyle(), FieldStyle::Header());
    EXPECT_TRUE(opened->GetLayout().frontHideLine);
    // An option left off must stay off, even though its counterpart for the front was saved as on.
    EXPECT_FALSE(opened->GetLayout().backHideLine);
    EXPECT_TRUE(opened->GetLayout().bottomLeft);
    EXPECT_TRUE(opened->GetLayout().fullSheet) << "a back entry in row 9 makes a full-sheet label";
    // The menu marks have to follow the layout that was read: 10078 is Full Sheet and 10080 the
    // bottom left position.
    EXPECT_TRUE(editor->GetMenuBar()->IsChecked(10078));
    EXPECT_TRUE(editor->GetMenuBar()->IsChecked(10080));
    EXPECT_TRUE(editor->Field(Entry::BackLeft(9))->IsEnabled());
    EXPECT_EQ(opened->GetContent().imagePath[SlotFront], dir.File("front.png"));
    EXPECT_TRUE(opened->GetContent().image[SlotFront].IsOk());
    // Filling the fields from the file must not count as an edit.
    EXPECT_FALSE(opened->IsModified());
    EXPECT_EQ(StatusText(1), "");
    // The recent files list it.
    EXPECT_EQ(wxGetApp().GetDocManager()->GetFileHistory()->GetHistoryFile(0), path);
}

TEST_F(LabelFileGui, ABrokenFileOpensNothing)
{
    const wxString path = dir.File("broken.lbl");
    // Well-formed XML with the wrong root element, so it is refused for its content and not for
    // its syntax.
    WriteFile(path, "<?xml version=\"1.0\"?><cassette><title/></cassette>");
    // With no label open before, an empty document list afterwards shows that the failed one was
    // not kept.
    CloseAllLabels();
    // The two dialogs are expected in this order: the file dialog, then the error message.
    wxTEST_DIALOG(Command(Frame(), wxID_OPEN), AnswerFileDialog(path),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("This is not a correct Cassette Label."));
    Pump(30);
    EXPECT_TRUE(wxGetApp().GetDocManager()->GetDocumentsVector().empty());
    EXPECT_EQ(StatusText(1), "Load failed.");
}

TEST_F(LabelFileGui, DroppedTracksAreReportedInTheStatusBar)
{
    std::string side;
    // A side has 18 rows and this makes 19 tracks, t0 to t18, so exactly one is too many.
    for (int i = 0; i < 19; ++i)
        side += "<track>t" + std::to_string(i) + "</track>";
    const wxString path = dir.File("long.lbl");
    WriteFile(path, "<label><details><front><left>" + side + "</left></front></details></label>");
    CloseAllLabels();
    LabelDocument* opened = OpenThroughDialog(path);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(StatusText(1), "Excess information was ignored.");
    // Row 17 is the last row of the side and holds t17; t18 is the track that was dropped.
    EXPECT_EQ(EditorOf(opened)->Field(Entry::FrontLeft(17))->GetValue(), "t17");
}

TEST_F(LabelFileGui, AFailedSaveLeavesTheOldFileAndAsks)
{
    // The label's own file is now a folder: the save cannot succeed, and nothing may be
    // destroyed. (OK ignores a failure under the label's own name only.)
    const wxString target = dir.File("folder.lbl");
    // The first save succeeds and gives the label this path as its own name.
    SaveAsThroughDialog(target);
    ASSERT_TRUE(wxRemoveFile(target));
    ASSERT_TRUE(wxFileName::Mkdir(target));
    frame->Field(Entry::FrontLeft(0))->SetEntryText("unsaved");
    // Setting the text leaves the field clean, so the edit has to be marked by hand.
    frame->Field(Entry::FrontLeft(0))->MarkDirty();

    bool saved = false;
    // Called directly to get at the return value, which tells the caller whether it may go on.
    wxTEST_DIALOG(saved = doc->OnSaveDocument(target),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Save failed, OK"));
    EXPECT_TRUE(saved) << "OK ignores the failure";
    EXPECT_TRUE(doc->IsModified()) << "and the label stays modified";
    // The folder must still be there: a save that cleared the target away first would have removed
    // it.
    EXPECT_TRUE(wxDirExists(target));

    // The same failure with the other answer: Cancel makes the save report false, which stops
    // whatever asked for it.
    wxTEST_DIALOG(saved = doc->OnSaveDocument(target),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save failed, Cancel"));
    EXPECT_FALSE(saved);
}

TEST_F(LabelFileGui, CancelOnAFailedSaveCancelsTheClose)
{
    const wxString good = dir.File("good.lbl");
    SaveAsThroughDialog(good);
    ASSERT_FALSE(ReadFile(good).empty());
    CloseAllLabels();
    // An opened label saves to its own file without asking for a name.
    LabelDocument* opened = OpenThroughDialog(good);
    ASSERT_NE(opened, nullptr);

    // Make that save fail by putting a folder where the file was.
    ASSERT_TRUE(wxRemoveFile(good));
    ASSERT_TRUE(wxFileName::Mkdir(good));
    MDIChild* editor = EditorOf(opened);
    // An edit is needed so that closing asks whether to save.
    editor->Field(Entry::FrontLeft(0))->SetEntryText("changed");
    editor->Field(Entry::FrontLeft(0))->MarkDirty();
    // Closing brings up two dialogs in turn: Yes to saving, then Cancel when that save fails. The
    // second answer must stop the close as well.
    wxTEST_DIALOG(Command(editor, wxID_CLOSE), wxExpectModal<wxMessageDialog>(wxID_YES).Describe("save question"),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save failed"));
    Pump(30);
    EXPECT_EQ(wxGetApp().GetDocManager()->GetDocumentsVector().size(), 1u) << "the label stays open";
    EXPECT_TRUE(opened->IsModified());
    // The edit the user could not save must still be in the editor.
    EXPECT_EQ(editor->Field(Entry::FrontLeft(0))->GetValue(), "changed");
}

// 60,000 characters fit, so nothing is reported. Of 70,000, the field keeps 65,534 and loses
// 4,466, which must be reported even though the file itself was read without trouble.
TEST_F(LabelFileGui, AnEntryLongerThanItsFieldIsReported)
{
    // A GTK entry keeps 65,534 characters; the rest of a longer one is gone once shown.
    const struct
    {
        size_t length;
        const char* status;
    } cases[] = {
        {60000, ""},
        {70000, "Excess information was ignored."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        const wxString path = dir.File(wxString::Format("long %zu.lbl", c.length));
        // "Side A " has 7 characters, so the text comes out at exactly the length of the case.
        const std::string text = "Side A " + std::string(c.length - 7, 'x');
        WriteFile(path, TrackLabel(text));
        CloseAllLabels();
        LabelDocument* opened = OpenThroughDialog(path);
        ASSERT_NE(opened, nullptr);
        const wxString shown = EditorOf(opened)->Field(Entry::FrontLeft(0))->GetValue();
        // Compares beginnings because the shown text may be cut short; whether something was lost
        // is left to the status check below.
        EXPECT_TRUE(wxString(text).StartsWith(shown));
        EXPECT_EQ(StatusText(1), c.status) << shown.length() << " of " << text.size() << " characters shown";
        CloseAllLabels();
    }
}

// An XML reader turns a plain carriage return into a line feed, so one survives only when written
// as a character reference. Saving must therefore write the references again.
TEST_F(LabelFileGui, CarriageReturnsInAnEntrySurviveSavesAndOpens)
{
    const wxString path = dir.File("returns.lbl");
    WriteFile(path, TrackLabel("one&#13;two&#13;&#10;three&#13;"));
    CloseAllLabels();
    // The first round reads the file written above, the later ones what the program itself saved,
    // so a loss in saving shows up from the second round on.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        LabelDocument* opened = OpenThroughDialog(path);
        ASSERT_NE(opened, nullptr);
        MDIChild* editor = EditorOf(opened);
        EXPECT_EQ(editor->Field(Entry::FrontLeft(0))->GetValue(), "one\rtwo\r\nthree\r");
        // An opened label is clean, and wxWidgets skips saving a clean document that already has
        // its file.
        opened->Modify(true);
        Command(editor, wxID_SAVE);
        Pump(20);
        EXPECT_FALSE(opened->IsModified());
        CloseAllLabels();
    }
}

TEST_F(LabelFileGui, AHardLinkedLabelKeepsItsLinksWhenSaved)
{
    const wxString path = dir.File("label.lbl"), other = dir.File("same label.lbl");
    WriteFile(path, TrackLabel("old"));
    // Gives the one file a second name, so both paths lead to the same data.
    ASSERT_EQ(0, link(path.fn_str(), other.fn_str()));
    CloseAllLabels();
    LabelDocument* opened = OpenThroughDialog(path);
    ASSERT_NE(opened, nullptr);
    MDIChild* editor = EditorOf(opened);
    editor->Field(Entry::FrontLeft(0))->SetEntryText("new");
    editor->Field(Entry::FrontLeft(0))->MarkDirty();
    Command(editor, wxID_SAVE);
    Pump(20);
    EXPECT_FALSE(opened->IsModified());
    // If the save had put a new file in place of the old one, the second name would still lead to
    // the old content.
    EXPECT_EQ(ReadFile(path), ReadFile(other));
    // Equal files alone would also be found if nothing had been written, so the new text is looked
    // for too.
    EXPECT_NE(ReadFile(other).find("<track>new</track>"), std::string::npos) << ReadFile(other);
}

TEST_F(LabelFileGui, ARecentFileThatCannotBeOpenedStaysListedAndTheReaderSaysWhy)
{
    const struct
    {
        const char* what;
        // Puts something at the path that cannot be opened as a label; the "gone" case leaves the
        // path empty.
        std::function<void(const wxString&)> make;
    } cases[] = {
        {"gone", [](const wxString&) {}},
        {"now a folder", [](const wxString& p) { ASSERT_TRUE(wxFileName::Mkdir(p)); }},
        {"now a FIFO", [](const wxString& p) { ASSERT_EQ(0, mkfifo(p.fn_str(), 0644)); }},
        {"broken", [](const wxString& p) { WriteFile(p, "<cassette/>"); }},
    };
    wxFileHistory* history = wxGetApp().GetDocManager()->GetFileHistory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = dir.File(wxString(c.what) + ".lbl");
        c.make(path);
        // Added first, so it stands below the tested file, and wxID_FILE1 picks the one added
        // last.
        wxGetApp().GetDocManager()->AddFileToHistory(dir.File("older.lbl"));
        wxGetApp().GetDocManager()->AddFileToHistory(path);
        const size_t count = history->GetCount();
        CloseAllLabels();
        // Clears the message of the case before, which would otherwise satisfy the check for "Load
        // failed." below.
        Frame()->SetStatusText("", 1);

        // The same message is expected for all four cases, whether the path is missing, of the
        // wrong kind or badly filled.
        wxTEST_DIALOG(Command(Frame(), wxID_FILE1), ExpectMessage("This is not a correct Cassette Label.", wxID_OK));
        Pump(20);
        EXPECT_TRUE(wxGetApp().GetDocManager()->GetDocumentsVector().empty());
        EXPECT_EQ(StatusText(1), "Load failed.");
        // The count shows that nothing was dropped from the list, and the next check that the
        // failed file still stands first.
        ASSERT_EQ(history->GetCount(), count);
        EXPECT_EQ(history->GetHistoryFile(0), path);
    }
    // Leave the list as the other tests expect it.
    for (size_t i = history->GetCount(); i-- > 0;)
        if (history->GetHistoryFile(i).StartsWith(dir.Path()))
            history->RemoveFileFromHistory(i);
}

// Opening a FIFO to read normally waits until something writes to it, so the program would hang.
// The picture must be refused by its kind, before it is opened.
TEST_F(LabelFileGui, APictureThatIsAFifoIsRefusedUnopened)
{
    const wxString path = dir.File("pipe label.lbl");
    WriteFile(path, "<label><graphics><front>pipe.jpg</front></graphics></label>");
    ASSERT_EQ(0, mkfifo(dir.File("pipe.jpg").fn_str(), 0644));
    CloseAllLabels();

    // Has to be set up before the label is opened, or an opening of the FIFO could be missed.
    specialfiles::OpenWatch watch(dir.File("pipe.jpg").utf8_string());
    CaptureLog log;
    LabelDocument* opened = OpenThroughDialog(path);
    ASSERT_NE(opened, nullptr) << "the label opens without its picture";
    EXPECT_FALSE(watch.Opened());
    // The file gives a bare name, which is taken relative to the label's folder. The path is kept
    // although no picture was loaded.
    EXPECT_EQ(opened->GetContent().imagePath[SlotFront], dir.File("pipe.jpg"));
    EXPECT_FALSE(opened->GetContent().image[SlotFront].IsOk());
    EXPECT_NE(log.text.Find("Failed to load image from file"), wxNOT_FOUND) << log.text;
}

// File > Open reads the label and starts its pictures before the frame is made; each
// picture is loaded once, held at its slot's size, and a missing one is reported once.
TEST_F(LabelFileGui, OpeningLoadsEachPictureOnceAtItsSlotsSize)
{
    // Far from uniform: the left half is coloured and the right half stays black, so the
    // comparison of pixels below has something to find.
    wxImage photo(3000, 2000);
    photo.SetRGB(wxRect(0, 0, 1500, 2000), 200, 40, 40);
    ASSERT_TRUE(photo.SaveFile(dir.File("photo.jpg"), wxBITMAP_TYPE_JPEG));
    const wxString path = dir.File("photos.lbl");
    // Front and spine name the same file but have slots of their own, while the back names a file
    // that does not exist.
    WriteFile(path, "<label><graphics><front>photo.jpg</front><back>gone.jpg</back>"
                    "<spine>photo.jpg</spine></graphics></label>");
    CloseAllLabels();

    CaptureLog log;
    LabelDocument* opened = OpenThroughDialog(path);
    ASSERT_NE(opened, nullptr);
    for (ImageSlot slot : {SlotFront, SlotSpine})
    {
        SCOPED_TRACE(slot);
        wxImage alone;
        // Loads the photo separately for the same slot, as the reference for size and pixels.
        ASSERT_TRUE(LoadBackgroundPicture(dir.File("photo.jpg"), alone, LabelLayout::PictureTarget(slot)));
        const wxImage& held = opened->GetContent().image[slot];
        // Must hold before the memory comparison, which reads the same number of bytes from both
        // images.
        ASSERT_EQ(held.GetSize(), alone.GetSize());
        // A wxImage holds three bytes for each pixel, red, green and blue.
        EXPECT_EQ(0, memcmp(held.GetData(), alone.GetData(), size_t(held.GetWidth()) * held.GetHeight() * 3));
    }
    EXPECT_FALSE(opened->GetContent().image[SlotBack].IsOk());
    EXPECT_EQ(opened->GetContent().imagePath[SlotBack], dir.File("gone.jpg"));
    const wxString message = "Failed to load image from file";
    EXPECT_NE(log.text.Find(message), wxNOT_FOUND) << log.text;
    // The first and the last place of the message are the same when it occurs just once.
    EXPECT_EQ(log.text.find(message), log.text.rfind(message)) << "reported once: " << log.text;
    EXPECT_FALSE(opened->IsModified());
}

// Saving and opening labels through the real document manager and editor frames.

#include "EditorFixture.h"
#include "EntryAttributes.h"

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

using namespace guitest;

namespace
{
wxString StatusText(int field)
{
    // Read from the main window's bar, so the text can still be checked when no label is open.
    return Frame()->GetStatusBar()->GetStatusText(field);
}

// File > Open with the file dialog answered.
LabelDocument* OpenThroughDialog(const wxString& path)
{
    // The number of open documents tells a refused file from an opened one. Without it,
    // CurrentLabel() could hand back a label that was open before and the test would take it for
    // the result.
    const size_t before = wxGetApp().GetDocManager()->GetDocumentsVector().size();
    wxTEST_DIALOG(Command(Frame(), wxID_OPEN), AnswerFileDialog(path));
    // Lets pending events run first, so the count below sees the finished state.
    Pump(30);
    if (wxGetApp().GetDocManager()->GetDocumentsVector().size() == before)
        return nullptr;
    return CurrentLabel();
}

// File > Save As with the file dialog answered.
void SaveAsThroughDialog(const wxString& path)
{
    wxTEST_DIALOG(Command(Frame(), wxID_SAVEAS), AnswerFileDialog(path));
    Pump(20);
}

// GoogleTest builds a new fixture object for each test, so each one gets its own `dir` and files
// of the same name never meet.
class LabelFileGui : public EditorTest
{
protected:
    TempDir dir;
};
} // namespace

// Sets values through the fields, a menu command and the document itself, saves, closes, opens the
// file and compares. The label must be closed in between, or the comparison would not prove that
// the values came from the file.
TEST_F(LabelFileGui, EverythingSurvivesASaveAndAnOpen)
{
    // A small picture beside the label.
    wxImage picture(8, 6);
    picture.SetRGB(wxRect(0, 0, 8, 6), 200, 30, 30);
    ASSERT_TRUE(picture.SaveFile(dir.File("front.png"), wxBITMAP_TYPE_PNG));

    // The title and the first song both carry outer spaces on purpose: a save trims the title's
    // trailing ones, but a track must come back with its spaces intact.
    frame->Field(Entry::Title)->SetEntryText("Summer Mix   ");
    frame->Field(Entry::Details)->SetEntryText("Chrome C90");
    frame->Field(Entry::FrontLeft(0))->SetEntryText("  First song ");
    frame->Field(Entry::BackRight(4))->SetEntryText("Last");
    // Compared as a whole with == after the reopening, so an attribute that differs after the trip
    // through the file fails the test.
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
    doc->frontHideLine = true;
    doc->bottomLeft = true;
    doc->content.imagePath[SlotFront] = dir.File("front.png");
    doc->content.image[SlotFront] = picture;
    // Must come before the text of row ten is set. Entry::BackLeft counts from 0, so index 9 is
    // the tenth row, and it is this entry that makes the label a full-sheet one when it is read
    // back.
    Command(frame, 10078, 1); // Full Sheet
    frame->Field(Entry::BackLeft(9))->SetEntryText("Row ten");
    // The flags and the picture were written straight into the document, so it is marked as
    // modified by hand. This gives the IsModified() check after the save something to prove.
    doc->Modify(true);

    // The name holds a space and non-ASCII letters, so the path has to survive the dialog, the
    // save, the opening and the recent files list.
    const wxString path = dir.File(wxString::FromUTF8("Kassette äöü.lbl"));
    SaveAsThroughDialog(path);
    ASSERT_TRUE(wxFileExists(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->content.title, "Summer Mix") << "trailing spaces of the title are trimmed";
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "Summer Mix   ") << "the field keeps its text";
    // `frame` and `doc` belong to the label closed here; the checks below go through `opened` and
    // `editor` instead.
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
    EXPECT_EQ(ShownStyleOf(editor->Field(Entry::FrontLeft(0))).points, 10);
    EXPECT_TRUE(ShownStyleOf(editor->Field(Entry::FrontLeft(0))).underline);
    // The title was given no style, so it must show the header default: the style of one entry may
    // not spill over to another.
    EXPECT_EQ(editor->Field(Entry::Title)->GetFieldStyle(), FieldStyle::Header());
    EXPECT_TRUE(opened->frontHideLine);
    // Never set above, so it guards against the front's flag being read into the back's.
    EXPECT_FALSE(opened->backHideLine);
    EXPECT_TRUE(opened->bottomLeft);
    EXPECT_TRUE(opened->fullSheet) << "a back entry in row 9 makes a full-sheet label";
    EXPECT_TRUE(editor->GetMenuBar()->IsChecked(10078));
    EXPECT_TRUE(editor->GetMenuBar()->IsChecked(10080));
    EXPECT_TRUE(editor->Field(Entry::BackLeft(9))->IsEnabled());
    EXPECT_EQ(opened->content.imagePath[SlotFront], dir.File("front.png"));
    EXPECT_TRUE(opened->content.image[SlotFront].IsOk());
    // Filling the fields while loading must not count as an edit, or closing an untouched label
    // would ask to save it.
    EXPECT_FALSE(opened->IsModified());
    EXPECT_EQ(StatusText(1), "");
    // The recent files list it.
    EXPECT_EQ(wxGetApp().GetDocManager()->GetFileHistory()->GetHistoryFile(0), path);
}

// The refusal must come with a message, leave no half-opened document behind and show in the
// status bar.
TEST_F(LabelFileGui, ABrokenFileOpensNothing)
{
    const wxString path = dir.File("broken.lbl");
    // Well-formed XML with a root other than `label`, so the file is refused for its content and
    // not by the XML parser.
    WriteFile(path, "<?xml version=\"1.0\"?><cassette><title/></cassette>");
    CloseAllLabels();
    // The expectations are met in the order given: first the file dialog, then the message box. A
    // missing dialog fails the test as well.
    wxTEST_DIALOG(Command(Frame(), wxID_OPEN), AnswerFileDialog(path),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("This is not a correct Cassette Label."));
    Pump(30);
    EXPECT_TRUE(wxGetApp().GetDocManager()->GetDocumentsVector().empty());
    EXPECT_EQ(StatusText(1), "Load failed.");
}

TEST_F(LabelFileGui, DroppedTracksAreReportedInTheStatusBar)
{
    // Nineteen tracks, t0 to t18, are one more than the side takes. The last check finds t17 in
    // entry 17, so the surplus is cut from the end and the tracks before it keep their places.
    std::string side;
    for (int i = 0; i < 19; ++i)
        side += "<track>t" + std::to_string(i) + "</track>";
    const wxString path = dir.File("long.lbl");
    WriteFile(path, "<label><details><front><left>" + side + "</left></front></details></label>");
    CloseAllLabels();
    LabelDocument* opened = OpenThroughDialog(path);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(StatusText(1), "Excess information was ignored.");
    EXPECT_EQ(EditorOf(opened)->Field(Entry::FrontLeft(17))->GetValue(), "t17");
}

TEST_F(LabelFileGui, AFailedSaveLeavesTheOldFileAndAsks)
{
    // The target is a folder: the save cannot succeed, and nothing may be destroyed.
    const wxString target = dir.File("folder.lbl");
    ASSERT_TRUE(wxFileName::Mkdir(target));
    frame->Field(Entry::FrontLeft(0))->SetEntryText("unsaved");
    // Marks the text as edited, as typing does, so that there is unsaved work to lose.
    frame->Field(Entry::FrontLeft(0))->MarkDirty();

    // Starts as false, so the true expected after OK can only come from the call. The second call
    // then starts from that true and must turn it into false.
    bool saved = false;
    wxTEST_DIALOG(saved = doc->OnSaveDocument(target),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("Save failed, OK"));
    // The result tells the caller whether to go on, not whether a file was written.
    EXPECT_TRUE(saved) << "OK ignores the failure";
    EXPECT_TRUE(doc->IsModified()) << "and the label stays modified";
    EXPECT_TRUE(wxDirExists(target));

    wxTEST_DIALOG(saved = doc->OnSaveDocument(target),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save failed, Cancel"));
    EXPECT_FALSE(saved);
}

// Follows a Cancel from the failed save up to the close command: the save reports false, and the
// document manager then keeps the label open.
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
    editor->Field(Entry::FrontLeft(0))->SetEntryText("changed");
    editor->Field(Entry::FrontLeft(0))->MarkDirty();
    // Yes to the save question starts the save, which fails on the folder and brings up the second
    // box; its Cancel stops the close.
    wxTEST_DIALOG(Command(editor, wxID_CLOSE), wxExpectModal<wxMessageDialog>(wxID_YES).Describe("save question"),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("Save failed"));
    // Gives a close that wrongly went through time to finish, so that the count below would show
    // it.
    Pump(30);
    EXPECT_EQ(wxGetApp().GetDocManager()->GetDocumentsVector().size(), 1u) << "the label stays open";
    EXPECT_TRUE(opened->IsModified());
    EXPECT_EQ(editor->Field(Entry::FrontLeft(0))->GetValue(), "changed");
}

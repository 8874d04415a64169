// Whole-entry Cut, Copy and Paste and the moves, on real editor frames: the wiring
// from the toolbar and the editor's Edit menu, the edit marks, and the styles that stay put.

#include "tests/gui/GuiTest.h"

#include "editor/EntryShift.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>
#include <wx/toolbar.h>

#include "tests/gui/EditorFixture.h"
#include "tests/gui/EntryAttributes.h"

using namespace guitest;

namespace
{
// Sets four attributes and leaves the others at the defaults of FieldStyle, so a whole-style
// comparison also notices a change in an attribute the test never set.
FieldStyle Styled(wxFontWeight weight, wxFontStyle slant, const wxColour& colour, wxTextAttrAlignment align)
{
    FieldStyle style;
    style.weight = weight;
    style.style = slant;
    style.colour = colour;
    style.align = align;
    return style;
}

// Fills every field with its own text ("e<entry>"), left clean as if loaded.
void FillAll(MDIChild* frame)
{
    // The index in the text tells where a moved text came from: "e56" found in another field was
    // the text of entry 56.
    for (int e = 0; e < Entry::Count; ++e)
        frame->Field(e)->SetEntryText(wxString::Format("e%d", e));
}

// Checks both ways: a listed entry must be marked and an unlisted one must be clean, so a stray
// mark fails just like a missing one.
void ExpectMarks(MDIChild* frame, const std::vector<int>& marked)
{
    for (int e = 0; e < Entry::Count; ++e)
    {
        const bool expected = std::find(marked.begin(), marked.end(), e) != marked.end();
        EXPECT_EQ(frame->Field(e)->IsModified(), expected) << "entry " << e;
    }
}
} // namespace

TEST_F(EditorTest, EntryCutInOneLabelPastesIntoAnotherWithTheReceiversStyle)
{
    // This style and the receiver's differ in weight, slant, colour and alignment, so a style that
    // travelled with the text would show up in the comparisons.
    const FieldStyle boldBlue =
        Styled(wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, wxColour(0, 0, 128), wxTEXT_ALIGNMENT_LEFT);
    EntryField* source = frame->Field(Entry::FrontLeft(2));
    source->SetFieldStyle(boldBlue);
    // Filling leaves the field clean, so the mark checked after the cut can come from the command
    // alone.
    source->SetEntryText("Side A opener");
    // Seeded so that the next check proves the cut replaced the clipboard's text.
    wxGetApp().SetEntryClipboard("stale");
    // The entry commands act on the text field that has the focus, so this must come before the
    // command.
    FocusField(source);

    Command(Frame(), wxID_CUT); // the toolbar tool
    EXPECT_EQ(wxGetApp().GetEntryClipboard(), "Side A opener");
    EXPECT_EQ(source->GetValue(), "");
    EXPECT_TRUE(source->IsModified());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(source->GetFieldStyle(), boldBlue) << "the style stays in the field";

    LabelDocument* other = NewLabel();
    ASSERT_NE(other, nullptr);
    // If both were the same label, the paste would prove nothing about going from one label to
    // another.
    ASSERT_NE(other, doc);
    MDIChild* otherFrame = EditorOf(other);
    const FieldStyle italicRedRight =
        Styled(wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, wxColour(128, 0, 0), wxTEXT_ALIGNMENT_RIGHT);
    EntryField* target = otherFrame->Field(Entry::BackRight(1));
    target->SetFieldStyle(italicRedRight);
    // With text already here, a paste that inserted instead of replacing would leave both texts in
    // the field.
    target->SetEntryText("to be replaced");
    FocusField(target);

    Command(otherFrame, wxID_PASTE); // the editor's Edit menu, routed to the main frame
    EXPECT_EQ(target->GetValue(), "Side A opener");
    EXPECT_TRUE(target->IsModified());
    EXPECT_TRUE(other->IsModified());
    EXPECT_EQ(target->GetFieldStyle(), italicRedRight);
    // The comparison above covers the style the field stores; these look at what the control
    // shows, which could differ if the paste reset the control's attributes.
    EXPECT_EQ(ShownStyleOf(target).colour, wxColour(128, 0, 0));
    EXPECT_EQ(ShownStyleOf(target).slant, PANGO_STYLE_ITALIC);
    EXPECT_TRUE(target->HasFlag(wxTE_RIGHT));
    EXPECT_EQ(wxGetApp().GetEntryClipboard(), "Side A opener") << "Paste leaves the clipboard";
}

// Each case sets up one field and the clipboard, selects a range, sends one command and checks
// both texts. Cutting with "Blue" (0 to 4) selected in "Blue Monday" must empty the field and put
// "Blue Monday" on the clipboard, where an ordinary text cut would leave " Monday" behind.
TEST_F(EditorTest, EntryClipboardTakesTheWholeEntryWhateverIsSelected)
{
    struct Case
    {
        const char* name;
        int entry;
        int command;
        // Character positions; equal values put the caret there with nothing selected.
        long selFrom, selTo;
        const char* before;
        const char* clipboardBefore;
        const char* fieldAfter;
        const char* clipboardAfter;
        // Whether the field must count as edited afterwards: false for the copies, true for the
        // cuts and pastes.
        bool marked;
    } cases[] = {
        {"copy with part selected", Entry::FrontRight(0), wxID_COPY, 2, 5, "Blue Monday", "x", "Blue Monday",
         "Blue Monday", false},
        {"cut with part selected", Entry::FrontRight(0), wxID_CUT, 0, 4, "Blue Monday", "x", "", "Blue Monday", true},
        {"cut of the title", Entry::Title, wxID_CUT, 1, 1, "Mixtape", "x", "", "Mixtape", true},
        {"paste over a selection replaces it all", Entry::Details, wxID_PASTE, 0, 3, "C90 1994", "Dolby B",
         "Dolby B", "Dolby B", true},
        {"copy of an empty entry empties the clipboard", Entry::BackLeft(0), wxID_COPY, 0, 0, "", "old", "", "",
         false},
        {"paste of an empty clipboard empties the entry", Entry::BackLeft(1), wxID_PASTE, 0, 0, "Encore", "", "",
         "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EntryField* field = frame->Field(c.entry);
        field->SetEntryText(c.before);
        wxGetApp().SetEntryClipboard(c.clipboardBefore);
        FocusField(field);
        // Comes after the focus, because a GTK entry may change its selection when it takes the
        // focus.
        field->SetSelection(c.selFrom, c.selTo);
        Command(Frame(), c.command);
        EXPECT_EQ(field->GetValue(), c.fieldAfter);
        EXPECT_EQ(wxGetApp().GetEntryClipboard(), c.clipboardAfter);
        EXPECT_EQ(field->IsModified(), c.marked);
        // Clears the field's mark so that a case leaves no edit in it for a later case to find.
        field->DiscardEdits();
    }
}

TEST_F(EditorTest, EntryCommandsDoNothingWithoutAFocusedTextField)
{
    FillAll(frame);
    wxGetApp().SetEntryClipboard("kept");
    // Takes the focus out of the text fields, so the commands have no entry to act on.
    Frame()->GetToolBar()->SetFocus();
    // Lets pending events run, so that the focus change has taken effect before it is checked.
    Pump(20);
    // The cast gives null both for no focus and for a focused window of another kind; either will
    // do here.
    ASSERT_EQ(wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl), nullptr);

    for (int id : {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UP, wxID_DOWN})
        Command(Frame(), id);
    // The numbered texts reveal a shift as well as a cut or a paste.
    for (int e = 0; e < Entry::Count; ++e)
        EXPECT_EQ(frame->Field(e)->GetValue(), wxString::Format("e%d", e));
    EXPECT_EQ(wxGetApp().GetEntryClipboard(), "kept");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditorTest, EntryMovesIgnoreTheTitleAndDetails)
{
    FillAll(frame);
    for (int entry : {Entry::Title, Entry::Details})
    {
        FocusField(frame->Field(entry));
        // One check after both moves is enough, because they would not cancel out: a move up
        // overwrites the entry's own text, and the move down after it would leave the entry empty.
        Command(Frame(), wxID_UP);
        Command(Frame(), wxID_DOWN);
    }
    for (int e = 0; e < Entry::Count; ++e)
        EXPECT_EQ(frame->Field(e)->GetValue(), wxString::Format("e%d", e));
    EXPECT_FALSE(doc->IsModified());
}

// Move Up gives the focused entry the text of the next usable one, and so on to the last, which
// ends empty. A normal label uses back rows 0 to 4, so back left row 4 must be followed directly
// by back right row 0.
TEST_F(EditorTest, EntryMoveUpOnANormalLabelSkipsTheUnusedBackRows)
{
    FillAll(frame);
    const FieldStyle bold = Styled(wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, wxColour(0, 0, 0), wxTEXT_ALIGNMENT_LEFT);
    // This field is a receiver as well as a giver, so the checks at the end can tell whether its
    // style went along with its text.
    frame->Field(Entry::BackRight(0))->SetFieldStyle(bold);
    // A precondition: if these rows were enabled, nothing would be skipped and the expected texts
    // below would be wrong.
    ASSERT_FALSE(frame->Field(Entry::BackLeft(5))->IsEnabled());
    FocusField(frame->Field(Entry::BackLeft(4)));

    Command(Frame(), wxID_UP);

    // Starts with the texts unmoved and then overwrites the changed ones, so entries above the
    // focus and the disabled rows are checked for staying as they were.
    EntryStates expected;
    for (int e = 0; e < Entry::Count; ++e)
        expected[e].text = wxString::Format("e%d", e);
    expected[Entry::BackLeft(4)].text = "e56"; // back right row 0, past the disabled rows 5 to 17
    // Rows 0 to 3 take the text of the row below: row 0 gets "e57" and row 3 gets "e60".
    for (int row = 0; row < 4; ++row)
        expected[Entry::BackRight(row)].text = wxString::Format("e%d", Entry::BackRight(row + 1));
    expected[Entry::BackRight(4)].text = "";
    for (int e = 0; e < Entry::Count; ++e)
        EXPECT_EQ(frame->Field(e)->GetValue(), expected[e].text) << "entry " << e;

    // Each receiver is marked; the emptied last entry too, because it lost its text.
    ExpectMarks(frame, {Entry::BackLeft(4), Entry::BackRight(0), Entry::BackRight(1), Entry::BackRight(2),
                        Entry::BackRight(3), Entry::BackRight(4)});
    EXPECT_EQ(frame->Field(Entry::BackRight(0))->GetFieldStyle(), bold) << "styles do not move";
    // This entry received its text from the bold field, yet it must keep the default track style.
    EXPECT_EQ(frame->Field(Entry::BackLeft(4))->GetFieldStyle(), FieldStyle::Track());
}

TEST_F(EditorTest, EntryMoveDownOnAFullSheetRunsToTheLastBackRow)
{
    Command(frame, 10078, 1); // Full Sheet
    ASSERT_TRUE(doc->GetLayout().fullSheet);
    // Filled after the layout change, so the texts are in place for the rows the full sheet uses.
    FillAll(frame);
    FocusField(frame->Field(Entry::BackRight(14)));

    Command(frame, wxID_DOWN);

    // Entries before the focused one take no part in the move.
    for (int e = 0; e < Entry::BackRight(14); ++e)
        EXPECT_EQ(frame->Field(e)->GetValue(), wxString::Format("e%d", e)) << "entry " << e;
    // The focused entry is emptied, and its text "e70" goes to the row below.
    EXPECT_EQ(frame->Field(Entry::BackRight(14))->GetValue(), "");
    EXPECT_EQ(frame->Field(Entry::BackRight(15))->GetValue(), "e70");
    EXPECT_EQ(frame->Field(Entry::BackRight(16))->GetValue(), "e71");
    EXPECT_EQ(frame->Field(Entry::BackRight(17))->GetValue(), "e72") << "the text of row 17 is pushed out";
    ExpectMarks(frame, {Entry::BackRight(14), Entry::BackRight(15), Entry::BackRight(16), Entry::BackRight(17)});
}

// No usable entry follows the last one, so a move up can only empty it. Whether that counts as an
// edit depends on the text it held and on the mark it already had.
TEST_F(EditorTest, EntryMoveUpOnTheLastEntryCountsAsAnEditOnlyWhenTextIsLost)
{
    struct Case
    {
        const char* name;
        const char* lastText;
        bool editedBefore;
        // Expected for the field and the document alike.
        bool modifiedAfter;
    } cases[] = {
        {"text in the last entry is lost: the label must ask before closing", "Hidden track", false, true},
        {"an empty clean last entry: nothing changes", "", false, false},
        {"an unsaved edit in the last entry keeps its mark", "", true, true},
    };
    // Row 4 is the last usable back row of a normal label.
    EntryField* last = frame->Field(Entry::BackRight(4));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one document, and the first leaves it modified, so the flag must be
        // reset before each.
        doc->Modify(false);
        // Also clears the mark left by the case before; MarkDirty then sets it again where the
        // case asks for an earlier edit.
        last->SetEntryText(c.lastText);
        if (c.editedBefore)
            last->MarkDirty();
        FocusField(last);
        Command(Frame(), wxID_UP);
        EXPECT_EQ(last->GetValue(), "");
        EXPECT_EQ(last->IsModified(), c.modifiedAfter);
        EXPECT_EQ(doc->IsModified(), c.modifiedAfter);
    }
}

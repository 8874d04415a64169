// The label editor: a new label's frame and fields, the view's format and layout
// commands, the modified rules and the save question on close.

#include "tests/gui/GuiTest.h"

#include "editor/FontStyleDialog.h"
#include "label/LabelDocument.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/cmdproc.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/testing.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "tests/gui/EditorFixture.h"
#include "tests/gui/EntryAttributes.h"

using namespace guitest;

TEST_F(EditorTest, NewLabelOpensAnEditorWithSeventyFourEmptyFields)
{
    // The same number is also the id of the Full Sheet command in the tests below. Window and menu
    // item are reached separately: here through GetId, there through the menu bar.
    EXPECT_EQ(frame->GetId(), 10078);
    EXPECT_EQ(frame->GetMDIParent(), Frame());
    EXPECT_FALSE(doc->IsModified());
    for (int entry = 0; entry < Entry::Count; ++entry)
    {
        // Each field is found by its window id as well as by its entry number, and the next checks
        // require both ways to lead to the same window. wxDynamicCast gives null for a missing
        // window or another class, and the assertion then stops the test before the pointer is
        // used.
        auto* field = wxDynamicCast(wxWindow::FindWindowById(Entry::Id(entry), frame), EntryField);
        ASSERT_NE(field, nullptr) << entry;
        EXPECT_EQ(field, frame->Field(entry));
        EXPECT_EQ(field->GetValue(), "");
        // ShownStyleOf tells what is on screen and GetFieldStyle what is stored for the entry.
        // Both are checked because either one could be right while the other is not.
        const ShownStyle shown = ShownStyleOf(field);
        EXPECT_EQ(shown.points, 8);
        EXPECT_EQ(shown.family, "Arial");
        EXPECT_FALSE(shown.underline);
        EXPECT_FALSE(shown.hasColour) << "black text is the theme's";
        const FieldStyle expected = Entry::IsHeader(entry) ? FieldStyle::Header() : FieldStyle::Track();
        EXPECT_EQ(field->GetFieldStyle(), expected) << entry;
    }
    EXPECT_TRUE(frame->Field(Entry::Title)->HasFlag(wxTE_CENTRE));
    EXPECT_FALSE(frame->Field(Entry::FrontLeft(0))->HasFlag(wxTE_CENTRE));
    // The flags of a new label.
    EXPECT_FALSE(doc->GetLayout().fullSheet || doc->GetLayout().datLabel || doc->GetLayout().topLeft || doc->GetLayout().topRight || doc->GetLayout().bottomLeft ||
                 doc->GetLayout().bottomRight || doc->GetLayout().frontHideLine || doc->GetLayout().backHideLine);
}

TEST_F(EditorTest, EditorMenuBarHasCloseAndCheckItems)
{
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // This has to be an assertion that stops the test, because the File menu is fetched by index
    // just below.
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    wxMenu* file = bar->GetMenu(0);
    wxMenuItem* close = file->FindItem(wxID_CLOSE);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetItemLabel(), "&Close");
    EXPECT_EQ(close->GetHelp(), "Close document");
    // It stands between Save As and Close All.
    const wxMenuItemList& items = file->GetMenuItems();
    // Gives the item's index in the File menu, or -1 if the id is not there. Separators are items
    // of the list too, so a difference of exactly 1 means that the two items touch, with no
    // separator between them.
    const auto pos = [&](int id) {
        int i = 0;
        for (const wxMenuItem* item : items)
        {
            if (item->GetId() == id)
                return i;
            ++i;
        }
        return -1;
    };
    EXPECT_EQ(pos(wxID_CLOSE), pos(wxID_SAVEAS) + 1);
    EXPECT_EQ(pos(wxID_CLOSE_ALL), pos(wxID_CLOSE) + 1);
    for (int id : {10078, 10083, 10074, 10079, 10080, 10081})
        EXPECT_TRUE(bar->FindItem(id)->IsCheckable()) << id;
    // The casts give the list a single element type. The wxID names are enumerators and the other
    // ids plain ints, and a range-for over a braced list does not compile with mixed types.
    for (int id : {int(wxID_CUT), int(wxID_BOLD), 10076, int(wxID_JUSTIFY_RIGHT), 10074, 10090, 10091, 10093, 10112,
                   10113})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
    // Export as PDF follows Print Preview, then Export for Print Shop, Export as Image
    // and Print Sheet.
    EXPECT_EQ(pos(10090), pos(wxID_PREVIEW) + 1);
    EXPECT_EQ(pos(10112), pos(10090) + 1);
    EXPECT_EQ(pos(10113), pos(10112) + 1);
    EXPECT_EQ(pos(10093), pos(10113) + 1);
    // The main frame shows the active editor's menu bar in place of its own.
    EXPECT_EQ(Frame()->GetActiveChild(), frame);
}

namespace
{
// Stands for the state a label is in, not for a command: Normal is what remains when neither Full
// Sheet nor DAT is on.
enum Sizes
{
    Normal,
    Full,
    Dat
};

// Which fields a label of each size uses.
bool ExpectedEnabled(int entry, Sizes size)
{
    // The title is tested first because it is in use on every size, and the DAT rule below would
    // otherwise leave it out.
    if (entry == Entry::Title)
        return true;
    // With the title this makes 1 + 14 + 2 = 17 fields for DAT. All other entries, both right-hand
    // lists included, must be disabled.
    if (size == Dat)
        return (entry >= Entry::FrontLeft(0) && entry <= Entry::FrontLeft(13)) || entry == Entry::BackLeft(0) ||
               entry == Entry::BackLeft(1);
    // DAT has returned by now, so this covers Normal and Full only: the headers and both front
    // lists are in use on either size.
    if (entry < Entry::BackLeft(0))
        return true;
    // Two header entries come before the track lists, and each list is Rows long, so the remainder
    // is the row within its own list, left or right. With 18 rows, entry 60 gives 58 % 18 = 4, the
    // fifth row, which a normal label still uses. Entry 61 gives 5 and is enabled on a full sheet
    // only.
    const int row = (entry - 2) % Entry::Rows;
    return row < 5 || size == Full;
}

// Compares every entry in both directions, so a field left enabled by the previous size fails just
// as one that is wrongly disabled.
void ExpectFieldsFor(MDIChild* frame, Sizes size)
{
    for (int entry = 0; entry < Entry::Count; ++entry)
        EXPECT_EQ(frame->Field(entry)->IsEnabled(), ExpectedEnabled(entry, size)) << "entry " << entry;
}
} // namespace

TEST_F(EditorTest, FieldsFollowTheLabelSize)
{
    ExpectFieldsFor(frame, Normal);
    Command(frame, 10078, 1);
    EXPECT_TRUE(doc->GetLayout().fullSheet);
    ExpectFieldsFor(frame, Full);
    // The label file stores the size, so closing must not drop it without asking.
    EXPECT_TRUE(doc->IsModified()) << "Full Sheet is a change of the label";

    // Sent while Full Sheet is still on, since only then can the test show that DAT clears it.
    Command(frame, 10083, 1);
    EXPECT_TRUE(doc->GetLayout().datLabel);
    EXPECT_FALSE(doc->GetLayout().fullSheet) << "DAT clears Full Sheet";
    ExpectFieldsFor(frame, Dat);
    EXPECT_TRUE(doc->IsModified());
    wxMenuBar* bar = frame->GetMenuBar();
    // These commands have no use on a DAT label. The DAT item itself must stay enabled, or there
    // would be no way back from the menu.
    for (int id : {10078, 10074, 10079, 10080, 10081})
        EXPECT_FALSE(bar->IsEnabled(id)) << id;
    EXPECT_TRUE(bar->IsEnabled(10083));
    EXPECT_FALSE(bar->IsChecked(10078));

    Command(frame, 10083, 0);
    ExpectFieldsFor(frame, Normal);
    EXPECT_FALSE(doc->GetLayout().fullSheet) << "turning DAT off does not bring Full Sheet back";
    for (int id : {10078, 10074, 10079, 10080, 10081})
        EXPECT_TRUE(bar->IsEnabled(id)) << id;
}

TEST_F(EditorTest, SheetPositionsAreExclusive)
{
    wxMenuBar* bar = frame->GetMenuBar();
    struct Step
    {
        int id;
        // The steps build on each other, so their order matters. 10079 sets top-right, 10074 moves
        // the choice to top-left, and 10074 again clears it, so no position at all is a valid
        // state. Then 10081 sets bottom-right and 10080 moves it to bottom-left.
        std::array<bool, 4> after; // top-left, top-right, bottom-left, bottom-right
    } steps[] = {
        {10079, {false, true, false, false}}, {10074, {true, false, false, false}},
        {10074, {false, false, false, false}}, {10081, {false, false, false, true}},
        {10080, {false, false, true, false}},
    };
    // In the same order as the flags array and Step::after, so that one index i stands for the
    // same position in all three.
    const int ids[] = {10074, 10079, 10080, 10081};
    for (const Step& step : steps)
    {
        // The menu toggles the mark before the command arrives.
        const bool mark = !bar->IsChecked(step.id);
        // In the third step 10074 is already checked, so mark is false and the command arrives as
        // a switching off. In the other steps it is true.
        bar->Check(step.id, mark);
        Command(frame, step.id, mark);
        const bool flags[] = {doc->GetLayout().topLeft, doc->GetLayout().topRight, doc->GetLayout().bottomLeft, doc->GetLayout().bottomRight};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(flags[i], step.after[i]) << step.id << " flag " << i;
            EXPECT_EQ(bar->IsChecked(ids[i]), step.after[i]) << step.id << " mark " << i;
        }
    }
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditorTest, TypingMarksTheLabelModifiedAndModifyFalseClearsIt)
{
    EntryField* field = frame->Field(Entry::FrontLeft(3));
    // The simulator sends keys to whatever window has the focus, so the field must have it before
    // the key is sent.
    FocusField(field);
    wxUIActionSimulator sim;
    sim.Char('x');
    // The key comes back through the event loop, so the text is not there at once.
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "x"; }));
    EXPECT_TRUE(doc->IsModified());
    doc->Modify(false);
    EXPECT_FALSE(doc->IsModified());
    // Clearing the document has to reach the fields as well, each of which keeps a modified flag
    // of its own.
    for (EntryField* f : frame->Fields())
        EXPECT_FALSE(f->IsModified());
    // Sets the flag in all the fields, not just the typed one, so the Modify(false) that follows
    // has every one of them to clear.
    doc->Modify(true);
    for (EntryField* f : frame->Fields())
        EXPECT_TRUE(f->IsModified());
    doc->Modify(false);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditorTest, FormatCommandsChangeTheFocusedEntry)
{
    EntryField* field = frame->Field(Entry::FrontRight(2));
    field->SetEntryText("Song");
    FocusField(field);

    // The command is a toggle. The stored weight and the weight on screen are compared after each
    // of the two calls.
    Command(frame, wxID_BOLD);
    EXPECT_EQ(field->GetFieldStyle().weight, wxFONTWEIGHT_BOLD);
    EXPECT_EQ(ShownStyleOf(field).weight, PANGO_WEIGHT_BOLD);
    EXPECT_TRUE(field->IsModified());
    Command(frame, wxID_BOLD);
    EXPECT_EQ(field->GetFieldStyle().weight, wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(ShownStyleOf(field).weight, PANGO_WEIGHT_NORMAL);

    Command(frame, wxID_ITALIC);
    EXPECT_EQ(field->GetFieldStyle().style, wxFONTSTYLE_ITALIC);
    EXPECT_EQ(ShownStyleOf(field).slant, PANGO_STYLE_ITALIC);
    Command(frame, wxID_UNDERLINE);
    EXPECT_TRUE(field->GetFieldStyle().underline);
    EXPECT_TRUE(ShownStyleOf(field).underline) << "the entry itself shows the underline";

    // A caret alone still aligns the whole entry, and the caret stays.
    field->SetInsertionPoint(2);
    Command(frame, wxID_JUSTIFY_CENTER);
    EXPECT_EQ(field->GetFieldStyle().align, wxTEXT_ALIGNMENT_CENTRE);
    EXPECT_TRUE(field->HasFlag(wxTE_CENTRE));
    EXPECT_EQ(field->GetInsertionPoint(), 2);
    Command(frame, wxID_JUSTIFY_RIGHT);
    EXPECT_TRUE(field->HasFlag(wxTE_RIGHT));
    Command(frame, wxID_JUSTIFY_LEFT);
    EXPECT_EQ(field->GetFieldStyle().align, wxTEXT_ALIGNMENT_LEFT);
    // Left alignment has no flag to test, as wxTE_LEFT is zero, so it shows only by both other
    // flags being gone.
    EXPECT_FALSE(field->HasFlag(wxTE_RIGHT) || field->HasFlag(wxTE_CENTRE));

    // The shown style survives alignment changes, typing, a new value and disabling.
    wxUIActionSimulator sim;
    // The caret was put at 2 above. Typing there would give "Sozng" and not the expected "Songz".
    field->SetInsertionPointEnd();
    sim.Char('z');
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "Songz"; }));
    // Replacing the text, disabling and enabling follow one another without a check between, so a
    // style lost in any of them shows up in the comparison below.
    field->SetValue("Another song");
    field->Disable();
    field->Enable();
    const ShownStyle shown = ShownStyleOf(field);
    EXPECT_TRUE(shown.underline);
    EXPECT_EQ(shown.slant, PANGO_STYLE_ITALIC);
    EXPECT_TRUE(shown.wholeText) << "typed text takes the style too";
    // A style shown as text attributes leaves the row height alone.
    EXPECT_EQ(field->GetSize().y, frame->Field(Entry::FrontRight(3))->GetSize().y);

    // Back in the plain style, nothing of the earlier one stays on screen.
    FocusField(field);
    // Underline and Italic were each switched on once, so a second call takes them off. Bold was
    // already toggled back and the alignment is left again, which is why the whole style must
    // equal Track().
    Command(frame, wxID_UNDERLINE);
    Command(frame, wxID_ITALIC);
    EXPECT_EQ(field->GetFieldStyle(), FieldStyle::Track());
    const ShownStyle plain = ShownStyleOf(field);
    EXPECT_FALSE(plain.underline);
    EXPECT_EQ(plain.slant, PANGO_STYLE_NORMAL);
    EXPECT_EQ(plain.family, "Arial");
    EXPECT_EQ(plain.points, 8);
}

TEST_F(EditorTest, TextSetByTheProgramReplacesTheEntryInOneChangeWithTheCaretAtTheStart)
{
    EntryField* field = frame->Field(Entry::FrontLeft(4));
    FocusField(field);
    wxUIActionSimulator sim;
    sim.Text("typed");
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "typed"; }));
    // The caret stands at the end now, so finding it at 0 later proves that setting the text moved
    // it.
    EXPECT_EQ(field->GetInsertionPoint(), 5);
    // Taken after the typing, so that steps the typing may have added are not counted against the
    // texts set below.
    const size_t stepsBefore = doc->GetCommandProcessor()->GetCommands().GetCount();

    int events = 0;
    // Skip lets the event go on to the other handlers, so counting does not change how the field
    // behaves. The lambda has a name because Unbind must be given the same object as Bind.
    const auto count = [&events](wxCommandEvent& event) {
        ++events;
        event.Skip();
    };
    field->Bind(wxEVT_TEXT, count);
    struct Case
    {
        const char* text;
        bool sendEvent;
    };
    // The same text comes twice in a row to show that setting an unchanged value still sends
    // exactly one event. The empty text and the non-ASCII one must follow the same rules.
    for (const Case& c : {Case{"Side B opener", true}, Case{"Side B opener", true}, Case{"Quiet change", false},
                          Case{"", true}, Case{"\u00c9t\u00e9 \u2014 caf\u00e9", false}})
    {
        events = 0;
        if (c.sendEvent)
            field->SetValue(wxString::FromUTF8(c.text));
        else
            field->ChangeValue(wxString::FromUTF8(c.text));
        EXPECT_EQ(field->GetValue(), wxString::FromUTF8(c.text));
        // SetValue sends one text event and ChangeValue none. Two events would mean that the old
        // text was removed and the new one inserted as separate changes.
        EXPECT_EQ(events, c.sendEvent ? 1 : 0) << c.text;
        EXPECT_EQ(field->GetInsertionPoint(), 0) << c.text;
        EXPECT_FALSE(field->IsModified()) << c.text;
    }
    // The lambda holds a reference to the local variable events, so it must not stay bound once
    // the test returns.
    EXPECT_TRUE(field->Unbind(wxEVT_TEXT, count)) << "the counter does not outlive the test";
    EXPECT_EQ(doc->GetCommandProcessor()->GetCommands().GetCount(), stepsBefore)
        << "a text the program sets is no typing to undo";
}

TEST_F(EditorTest, AnUnusuallyLargeEntryGetsARowTallEnoughForIt)
{
    EntryField* field = frame->Field(Entry::FrontLeft(2));
    const int usual = field->GetSize().y;
    FieldStyle style = field->GetFieldStyle();
    style.pointSize = 12;
    field->SetFieldStyle(style);
    EXPECT_EQ(field->GetSize().y, usual) << "the largest size of the font dialog fits a usual row";
    style.pointSize = 30;
    field->SetFieldStyle(style);
    Pump(30);
    EXPECT_EQ(ShownStyleOf(field).points, 30);
    // Measures the height of a character in the same 30 point font. The field must be taller than
    // that, as it needs room for its border too.
    wxClientDC dc(field);
    dc.SetFont(EntryField::MakeFont(style, 30));
    EXPECT_GT(field->GetSize().y, dc.GetCharHeight());
    EXPECT_EQ(frame->Field(Entry::FrontLeft(3))->GetSize().y, usual) << "the other rows keep their height";
    EXPECT_GE(frame->Field(Entry::FrontLeft(3))->GetPosition().y, field->GetRect().GetBottom())
        << "the rows below make room";
}

TEST_F(EditorTest, BoldFromLightAndItalicFromSlantGoBackToNormal)
{
    EntryField* field = frame->Field(Entry::FrontLeft(0));
    FieldStyle style = field->GetFieldStyle();
    style.weight = wxFONTWEIGHT_LIGHT;
    style.style = wxFONTSTYLE_SLANT;
    field->SetFieldStyle(style);
    FocusField(field);
    // The bold command does not simply switch to bold: from light it goes to normal, and only the
    // next call makes the entry bold. Italic treats slant in the same way.
    Command(frame, wxID_BOLD);
    Command(frame, wxID_ITALIC);
    EXPECT_EQ(field->GetFieldStyle().weight, wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(field->GetFieldStyle().style, wxFONTSTYLE_NORMAL);
    Command(frame, wxID_BOLD);
    EXPECT_EQ(field->GetFieldStyle().weight, wxFONTWEIGHT_BOLD);
}

TEST_F(EditorTest, FormatCommandsDoNothingWithoutAFocusedEntry)
{
    Frame()->GetToolBar()->SetFocus();
    Pump(20);
    // Makes sure that the focus really left the fields, for otherwise the commands would rightly
    // change one. The cast also gives null when no window has the focus, which serves equally
    // well.
    ASSERT_EQ(dynamic_cast<EntryField*>(wxWindow::FindFocus()), nullptr);
    for (int id : {int(wxID_BOLD), int(wxID_ITALIC), int(wxID_UNDERLINE), int(wxID_JUSTIFY_RIGHT), 10076})
        Command(frame, id);
    for (int entry = 0; entry < Entry::Count; ++entry)
    {
        const FieldStyle expected = Entry::IsHeader(entry) ? FieldStyle::Header() : FieldStyle::Track();
        EXPECT_EQ(frame->Field(entry)->GetFieldStyle(), expected);
    }
    EXPECT_FALSE(doc->IsModified());
}

namespace
{
// Answers the font dialog in place of the user. wxWidgets calls OnInvoked instead of showing the
// dialog modally, and the returned id becomes the result of ShowModal.
class AnswerFontDialog : public wxExpectModalBase<FontStyleDialog>
{
public:
    explicit AnswerFontDialog(bool ok) : m_ok(ok) {}

protected:
    int OnInvoked(FontStyleDialog* dialog) const override
    {
        // It starts from the entry's style and offers 8 to 12 points only.
        EXPECT_EQ(dialog->GetSizeChoice()->GetCount(), 5u);
        EXPECT_EQ(dialog->GetSizeChoice()->GetString(0), "8");
        EXPECT_EQ(dialog->GetSizeChoice()->GetString(4), "12");
        EXPECT_EQ(dialog->GetSizeChoice()->GetStringSelection(), "8");
        EXPECT_EQ(dialog->GetFaceChoice()->GetStringSelection(), "Arial");
        EXPECT_FALSE(dialog->GetBoldBox()->GetValue());
        // Each value set here differs from the one the dialog started with, so a setting that is
        // not carried over to the entry shows. They are set for Cancel too, which proves that a
        // cancelled dialog leaves the entry alone.
        dialog->GetSizeChoice()->SetStringSelection("11");
        dialog->GetFaceChoice()->SetStringSelection("Liberation Serif");
        dialog->GetBoldBox()->SetValue(true);
        dialog->GetUnderlineBox()->SetValue(true);
        dialog->GetColourPicker()->SetColour(wxColour(0, 0, 128));
        return m_ok ? wxID_OK : wxID_CANCEL;
    }

private:
    bool m_ok;
};
} // namespace

TEST_F(EditorTest, FontDialogOkAppliesFaceSizeAttributesAndColour)
{
    EntryField* field = frame->Field(Entry::Title);
    field->SetEntryText("Summer Mix");
    FocusField(field);
    // Part of the text is selected on purpose: the style must still apply to the entry, and the
    // selection must be gone afterwards.
    field->SetSelection(2, 5);
    // The macro fails the test if the command opens no dialog, so the checks below cannot pass by
    // the dialog never appearing.
    wxTEST_DIALOG(Command(frame, 10076), AnswerFontDialog(true));
    const FieldStyle& style = field->GetFieldStyle();
    EXPECT_EQ(style.pointSize, 11);
    EXPECT_EQ(style.face, "Liberation Serif");
    EXPECT_EQ(style.weight, wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(style.underline);
    EXPECT_EQ(style.colour, wxColour(0, 0, 128));
    EXPECT_EQ(style.align, wxTEXT_ALIGNMENT_CENTRE) << "the alignment is kept";
    const ShownStyle shown = ShownStyleOf(field);
    EXPECT_EQ(shown.points, 11);
    EXPECT_EQ(shown.family, "Liberation Serif");
    EXPECT_EQ(shown.weight, PANGO_WEIGHT_BOLD);
    EXPECT_TRUE(shown.underline);
    EXPECT_TRUE(shown.hasColour);
    EXPECT_EQ(shown.colour, wxColour(0, 0, 128));
    long from, to;
    field->GetSelection(&from, &to);
    EXPECT_EQ(from, to) << "nothing selected";
    EXPECT_EQ(field->GetInsertionPoint(), 0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditorTest, FontDialogCancelChangesNothing)
{
    EntryField* field = frame->Field(Entry::FrontLeft(1));
    FocusField(field);
    wxTEST_DIALOG(Command(frame, 10076), AnswerFontDialog(false));
    EXPECT_EQ(field->GetFieldStyle(), FieldStyle::Track());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditorTest, ClosingAModifiedLabelAsksAndCancelKeepsItOpen)
{
    frame->Field(Entry::FrontLeft(0))->SetEntryText("keep me");
    // Makes the label modified, as typing would, so that the close command has a reason to ask.
    frame->Field(Entry::FrontLeft(0))->MarkDirty();
    wxTEST_DIALOG(Command(frame, wxID_CLOSE), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    // Gives a close that went ahead despite Cancel the time to finish, so that the count below
    // would notice it.
    Pump(30);
    EXPECT_EQ(wxGetApp().GetDocManager()->GetDocumentsVector().size(), 1u);
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "keep me");
}

TEST_F(EditorTest, PanelScrollsWhenSmallAndFieldsWidenWithTheFrame)
{
    auto* panel = wxDynamicCast(wxWindow::FindWindowById(10077, frame), wxScrolledWindow);
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->GetVirtualSize().y, panel->GetClientSize().y) << "74 rows do not fit in 399 x 299";
    const int narrow = frame->Field(Entry::FrontLeft(0))->GetSize().x;
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetSize().x, frame->Field(Entry::FrontRight(0))->GetSize().x);
    // The frame can grow only within its parent, so the parent is enlarged before the frame is
    // maximized.
    frame->GetParent()->SetSize(wxSize(1400, 900));
    frame->Maximize();
    Pump(200);
    EXPECT_GT(frame->Field(Entry::FrontLeft(0))->GetSize().x, narrow);
    // One pixel of difference is allowed, since an odd width cannot be shared equally between two
    // columns.
    EXPECT_NEAR(frame->Field(Entry::FrontLeft(0))->GetSize().x, frame->Field(Entry::FrontRight(0))->GetSize().x, 1);
    // The main window outlives this test, so it must not stay at the large size for the tests that
    // follow.
    frame->GetParent()->SetSize(wxSize(800, 600));
}

TEST(LabelTools, FollowTheActiveLabel)
{
    wxToolBar* toolbar = Frame()->GetToolBar();
    const int ids[] = {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UP, wxID_DOWN, wxID_PROPERTIES};
    // True only if every tool is in the given state. allEnabled(false) therefore means that all
    // are disabled, not merely that some are.
    auto allEnabled = [&](bool enabled) {
        for (int id : ids)
            if (toolbar->GetToolEnabled(id) != enabled)
                return false;
        return true;
    };
    // This test does not use the editor fixture, so it makes its own starting point with no label
    // open.
    CloseAllLabels();
    EXPECT_TRUE(WaitFor([&] { return allEnabled(false); }));
    ASSERT_NE(NewLabel(), nullptr);
    // The tools follow at idle time and not within NewLabel, so the state has to be waited for.
    EXPECT_TRUE(WaitFor([&] { return allEnabled(true); })) << "enabled at the next idle time";
    CloseAllLabels();
    EXPECT_TRUE(WaitFor([&] { return allEnabled(false); })) << "disabled again with no label open";
}

TEST_F(EditorTest, ABlackEntryLosesAnEarlierColour)
{
    EntryField* field = frame->Field(Entry::FrontLeft(4));
    FieldStyle style = field->GetFieldStyle();
    style.colour = wxColour(0, 0, 128);
    field->SetFieldStyle(style);
    EXPECT_EQ(ShownStyleOf(field).colour, wxColour(0, 0, 128));
    // Black is shown by having no colour attribute at all. The blue one must therefore be taken
    // away, not just replaced by a black one.
    style.colour = wxColour(0, 0, 0);
    field->SetFieldStyle(style);
    EXPECT_FALSE(ShownStyleOf(field).hasColour) << "black shows in the theme's own text colour";
}

// Undo and redo on the real editor: every kind of step taken back and done again, the
// menu items that name them, typing bursts, the modified state around the saved one,
// and the cap on a long history.

#include "tests/gui/GuiTest.h"

#include "editor/FontStyleDialog.h"
#include "label/LabelHistory.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "tests/gui/EditorFixture.h"

using namespace guitest;

namespace
{
// Everything of a label that a step may change and the user can see.
struct LabelState
{
    std::array<wxString, Entry::Count> text;
    std::array<FieldStyle, Entry::Count> style;
    // The field's own enabled flag, regardless of whether a parent window is disabled.
    std::array<bool, Entry::Count> enabled;
    std::array<bool, 6> flags;   // full sheet, DAT, four positions
    std::array<bool, 6> checked; // their menu marks
    // Full Sheet and the four positions; DAT Label is left out.
    std::array<bool, 5> menuEnabled;

    // Copies the values out of the label's own editor frame and its layout, so a snapshot stays as
    // it was while later commands change the label.
    static LabelState Of(LabelDocument* doc)
    {
        LabelState s;
        MDIChild* frame = EditorOf(doc);
        for (int e = 0; e < Entry::Count; ++e)
        {
            s.text[e] = frame->Field(e)->GetValue();
            s.style[e] = frame->Field(e)->GetFieldStyle();
            // IsEnabled would also look at the parent windows and could report a change that no
            // step made.
            s.enabled[e] = frame->Field(e)->IsThisEnabled();
        }
        const LayoutOptions& l = doc->GetLayout();
        // Must keep the order of the ids below, so that the same index means the same option in
        // flags and in checked: index 2 is top left and id 10074.
        s.flags = {l.fullSheet, l.datLabel, l.topLeft, l.topRight, l.bottomLeft, l.bottomRight};
        const int ids[] = {10078, 10083, 10074, 10079, 10080, 10081};
        wxMenuBar* bar = frame->GetMenuBar();
        for (int i = 0; i < 6; ++i)
            s.checked[i] = bar->IsChecked(ids[i]);
        // Skips index 1, the DAT Label item: i = 0 reads ids[0], and i = 1 to 4 read ids[2] to
        // ids[5].
        for (int i = 0; i < 5; ++i)
            s.menuEnabled[i] = bar->IsEnabled(ids[i == 0 ? 0 : i + 1]);
        return s;
    }

    // The differences, one per line, for failure messages; empty when equal.
    std::string Diff(const LabelState& o) const
    {
        // For texts, this object's value is printed before the other's. An enabled line gives this
        // object's value, and the remaining lines just name what differs.
        std::ostringstream out;
        for (int e = 0; e < Entry::Count; ++e)
        {
            if (text[e] != o.text[e])
                out << "entry " << e << " text '" << text[e] << "' / '" << o.text[e] << "'\n";
            if (style[e] != o.style[e])
                out << "entry " << e << " style\n";
            if (enabled[e] != o.enabled[e])
                out << "entry " << e << " enabled " << enabled[e] << "\n";
        }
        for (int i = 0; i < 6; ++i)
        {
            if (flags[i] != o.flags[i])
                out << "flag " << i << "\n";
            if (checked[i] != o.checked[i])
                out << "mark " << i << "\n";
        }
        for (int i = 0; i < 5; ++i)
            if (menuEnabled[i] != o.menuEnabled[i])
                out << "menu item " << i << " enabled\n";
        return out.str();
    }
};

// The number in each text shows which entry it came from after a move. The texts are set directly
// and not through a command, so a test starts from a filled label without using an undoable
// command for it.
void FillAll(MDIChild* frame)
{
    for (int e = 0; e < Entry::Count; ++e)
        frame->Field(e)->SetEntryText(wxString::Format("e%d", e));
}

wxString UndoLabel(MDIChild* frame)
{
    // GetItemLabelText drops the mnemonic and the shortcut, so the result compares directly with
    // text such as "Undo Bold".
    return frame->GetMenuBar()->FindItem(wxID_UNDO)->GetItemLabelText();
}

wxString RedoLabel(MDIChild* frame)
{
    return frame->GetMenuBar()->FindItem(wxID_REDO)->GetItemLabelText();
}

// Gives a check item's command as a click does: the mark toggles first.
void Toggle(MDIChild* frame, int id)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // The new state is the opposite of the current mark. For a position that is already marked
    // this is false, which is how the Bottom Right case chooses it again and clears it.
    const bool mark = !bar->IsChecked(id);
    bar->Check(id, mark);
    // The command carries the mark just set, so the menu and the handler start from the same
    // state.
    Command(frame, id, mark);
}

// Answers the Font dialog in place of a user: wxTEST_DIALOG calls OnInvoked instead of showing the
// dialog, and the id it returns becomes the result of ShowModal.
class AnswerFont : public wxExpectModalBase<FontStyleDialog>
{
protected:
    int OnInvoked(FontStyleDialog* dialog) const override
    {
        // These two settings are the ones the Font case looks for afterwards: size 12 and italic.
        dialog->GetSizeChoice()->SetStringSelection("12");
        dialog->GetItalicBox()->SetValue(true);
        return wxID_OK;
    }
};
} // namespace

// Runs each command from a filled label and compares whole snapshots: undo must give back the
// state before it, and redo the state after it. Side effects such as disabled fields and menu
// marks are thereby covered along with the main change.
TEST_F(EditorTest, EveryKindOfStepIsUndoneAndRedone)
{
    struct Case
    {
        const char* name; // also the step's name in the Edit menu
        // Runs before the first snapshot, so whatever it does belongs to the starting state and
        // must survive the single undo.
        std::function<void()> prepare;
        // Must make exactly one step, because one undo has to take all of it back.
        std::function<void()> action;
        std::function<void()> checkDone; // what the action did (it must have done something)
    };
    // Entry 5, holding "e5", in the middle of the front left column, so a move in either direction
    // has texts to shift.
    const int focus = Entry::FrontLeft(3);
    EntryField* focused = frame->Field(focus);
    const Case cases[] = {
        {"Cut", [] {}, [&] { Command(Frame(), wxID_CUT); },
         [&] { EXPECT_EQ(focused->GetValue(), ""); }},
        {"Paste", [] { wxGetApp().SetEntryClipboard("Pasted"); }, [&] { Command(frame, wxID_PASTE); },
         [&] { EXPECT_EQ(focused->GetValue(), "Pasted"); }},
        {"Move up", [] {}, [&] { Command(Frame(), wxID_UP); },
         [&] {
             // The text of the next entry, index 6, moved into entry 5.
             EXPECT_EQ(focused->GetValue(), "e6");
             EXPECT_EQ(frame->Field(Entry::BackRight(4))->GetValue(), "") << "the last entry ends empty";
         }},
        {"Move Down", [] {}, [&] { Command(frame, wxID_DOWN); },
         [&] {
             // A move down pushes the focused entry's text on and leaves the entry empty.
             EXPECT_EQ(focused->GetValue(), "");
             // back right row 4's own text fell off the end; undo brings it back
             EXPECT_EQ(frame->Field(Entry::BackRight(4))->GetValue(), "e59");
         }},
        {"Move Down", [&] { Toggle(frame, 10078); }, [&] { Command(frame, wxID_DOWN); },
         [&] { EXPECT_EQ(frame->Field(Entry::BackRight(17))->GetValue(), "e72") << "full sheet: row 17 falls off"; }},
        {"Bold", [] {}, [&] { Command(frame, wxID_BOLD); },
         [&] { EXPECT_EQ(focused->GetFieldStyle().weight, wxFONTWEIGHT_BOLD); }},
        {"Italic", [] {}, [&] { Command(frame, wxID_ITALIC); },
         [&] { EXPECT_EQ(focused->GetFieldStyle().style, wxFONTSTYLE_ITALIC); }},
        {"Underline", [] {}, [&] { Command(frame, wxID_UNDERLINE); },
         [&] { EXPECT_TRUE(focused->GetFieldStyle().underline); }},
        {"Align Centre", [] {}, [&] { Command(frame, wxID_JUSTIFY_CENTER); },
         [&] { EXPECT_TRUE(focused->HasFlag(wxTE_CENTRE)); }},
        {"Align Right", [] {}, [&] { Command(frame, wxID_JUSTIFY_RIGHT); },
         [&] { EXPECT_TRUE(focused->HasFlag(wxTE_RIGHT)); }},
        {"Align Left", [&] { Command(frame, wxID_JUSTIFY_RIGHT); }, [&] { Command(frame, wxID_JUSTIFY_LEFT); },
         [&] { EXPECT_FALSE(focused->HasFlag(wxTE_RIGHT)); }},
        {"Font", [] {}, [&] { wxTEST_DIALOG(Command(frame, 10076), AnswerFont()); },
         [&] {
             EXPECT_EQ(focused->GetFieldStyle().pointSize, 12);
             EXPECT_EQ(focused->GetFieldStyle().style, wxFONTSTYLE_ITALIC);
         }},
        {"Full Sheet", [] {}, [&] { Toggle(frame, 10078); },
         [&] {
             EXPECT_TRUE(doc->GetLayout().fullSheet);
             // Row 10 is beyond the five back rows of a normal label, so it is enabled by the full
             // sheet alone.
             EXPECT_TRUE(frame->Field(Entry::BackLeft(10))->IsEnabled());
         }},
        {"DAT Label", [&] { Toggle(frame, 10078); }, [&] { Toggle(frame, 10083); },
         [&] {
             // The case starts as a full sheet, so the one step changes two options, and its undo
             // has to restore both.
             EXPECT_TRUE(doc->GetLayout().datLabel);
             EXPECT_FALSE(doc->GetLayout().fullSheet);
             // A DAT label switches off the details field and the position items, so undo must
             // enable these again too.
             EXPECT_FALSE(frame->Field(Entry::Details)->IsEnabled());
             EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(10074));
         }},
        {"DAT Label", [&] { Toggle(frame, 10083); }, [&] { Toggle(frame, 10083); },
         [&] { EXPECT_TRUE(frame->Field(Entry::FrontRight(0))->IsEnabled()); }},
        {"Top Left", [&] { Toggle(frame, 10079); }, [&] { Toggle(frame, 10074); },
         [&] {
             // Top Right was marked first: choosing another position moves the mark instead of
             // adding a second one.
             EXPECT_TRUE(doc->GetLayout().topLeft);
             EXPECT_FALSE(doc->GetLayout().topRight);
             EXPECT_FALSE(frame->GetMenuBar()->IsChecked(10079));
         }},
        {"Bottom Right", [&] { Toggle(frame, 10081); }, [&] { Toggle(frame, 10081); },
         [&] { EXPECT_FALSE(doc->GetLayout().bottomRight) << "the marked position chosen again"; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The filling puts the same texts back for each case; layout and styles were restored by
        // the undo loop of the case before.
        FillAll(frame);
        // Cut, Paste, the moves and the style commands take their target from the focus.
        FocusField(focused);
        c.prepare();
        // Taken after the preparation and before the action; in the other order the undo check
        // would compare with the wrong state.
        const LabelState before = LabelState::Of(doc);
        c.action();
        const LabelState after = LabelState::Of(doc);
        c.checkDone();
        // Guards the checks below: for an action without effect, undo and redo would match
        // trivially.
        EXPECT_NE(before.Diff(after), "") << "the action changed nothing";
        EXPECT_EQ(UndoLabel(frame), wxString("Undo ") + c.name);
        EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO));
        // A new step leaves nothing to redo, even when the preparation made steps of its own.
        EXPECT_FALSE(frame->GetMenuBar()->IsEnabled(wxID_REDO));

        Command(frame, wxID_UNDO);
        EXPECT_EQ(LabelState::Of(doc).Diff(before), "") << "after undo";
        EXPECT_EQ(RedoLabel(frame), wxString("Redo ") + c.name);
        EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_REDO));

        Command(frame, wxID_REDO);
        EXPECT_EQ(LabelState::Of(doc).Diff(after), "") << "after redo";
        // Repeats the check on the result of the redo, in addition to comparing snapshots.
        c.checkDone();

        // Back to a plain label for the next case.
        while (doc->GetHistory()->Undo())
            ;
        // The loop above turned the steps into redoable ones; clearing them gives the next case an
        // empty history.
        doc->GetHistory()->ClearCommands();
        // Makes the plain label the unmodified starting point again.
        doc->Modify(false);
    }
}

TEST_F(EditorTest, UndoAndRedoAreDisabledWithNothingToTakeBack)
{
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_FALSE(bar->IsEnabled(wxID_UNDO));
    EXPECT_FALSE(bar->IsEnabled(wxID_REDO));
    // Without a step the items show the bare word, with no step name after it.
    EXPECT_EQ(UndoLabel(frame), "Undo");
    EXPECT_EQ(RedoLabel(frame), "Redo");
    // The items stand at the end of the Edit menu, after a separator.
    const wxMenuItemList& items = bar->GetMenu(1)->GetMenuItems();
    // Stops the test here on a shorter menu, since the lines below index up to item 7.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[4]->GetId(), wxID_DOWN);
    EXPECT_TRUE(items[5]->IsSeparator());
    EXPECT_EQ(items[6]->GetId(), wxID_UNDO);
    EXPECT_EQ(items[7]->GetId(), wxID_REDO);

    // Nothing to undo: the command does nothing.
    FillAll(frame);
    const LabelState before = LabelState::Of(doc);
    // Sent directly, although the menu items are disabled, so the handlers themselves must cope
    // with an empty history.
    Command(frame, wxID_UNDO);
    Command(frame, wxID_REDO);
    EXPECT_EQ(LabelState::Of(doc).Diff(before), "");

    // As the user opens the menu, the framework's own update agrees.
    FocusField(frame->Field(Entry::FrontLeft(0)));
    Command(frame, wxID_BOLD);
    // Runs the update events that wxWidgets sends for menu items; they must not overwrite the
    // state and label that the bold step gave them.
    frame->DoMenuUpdates();
    EXPECT_TRUE(bar->IsEnabled(wxID_UNDO));
    EXPECT_EQ(UndoLabel(frame), "Undo Bold");
    EXPECT_FALSE(bar->IsEnabled(wxID_REDO));
}

TEST_F(EditorTest, EachLabelHasItsOwnHistory)
{
    FocusField(frame->Field(Entry::FrontLeft(0)));
    Command(frame, wxID_BOLD);
    LabelDocument* other = NewLabel();
    MDIChild* otherFrame = EditorOf(other);
    // The first label has a step by now, so a history shared between labels would enable Undo
    // here.
    EXPECT_FALSE(otherFrame->GetMenuBar()->IsEnabled(wxID_UNDO));
    FocusField(otherFrame->Field(Entry::FrontLeft(0)));
    Command(otherFrame, wxID_UNDERLINE);
    // With both labels holding a step, this must take back the underline and leave the first
    // label's bold.
    Command(otherFrame, wxID_UNDO);
    EXPECT_FALSE(otherFrame->Field(Entry::FrontLeft(0))->GetFieldStyle().underline);
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetFieldStyle().weight, wxFONTWEIGHT_BOLD)
        << "the other label's step stays";
    EXPECT_EQ(UndoLabel(frame), "Undo Bold");
}

// Typing in one field without a long pause makes one step. A change of field, a pause or another
// command starts a new one.
TEST_F(EditorTest, TypingIsUndoneOneBurstAtATime)
{
    EntryField* a = frame->Field(Entry::FrontLeft(0));
    EntryField* b = frame->Field(Entry::FrontLeft(1));
    // Sends real key events to the focused window. They arrive through the event loop, hence the
    // waiting below.
    wxUIActionSimulator sim;
    // The expected text is the field's whole value, not just the part typed. The ASSERT inside
    // leaves the lambda alone; the test itself goes on after a failure.
    const auto type = [&](EntryField* field, const char* text, const wxString& expected) {
        FocusField(field);
        // Puts the caret behind the text and drops any selection, which typing would otherwise
        // replace.
        field->SetInsertionPointEnd();
        sim.Text(text);
        ASSERT_TRUE(WaitFor([&] { return field->GetValue() == expected; })) << field->GetValue();
    };

    type(a, "Blue", "Blue");
    EXPECT_EQ(UndoLabel(frame), "Undo Typing");
    // Goes on in the same field, so it joins "Blue" in one step; the caller must not let a pause
    // come between the two.
    type(a, " Monday", "Blue Monday");
    type(b, "Side", "Side"); // another field: a burst of its own
    type(a, "!", "Blue Monday!");
    // The three are "Blue Monday", "Side" and "!". The last is in the first field again but does
    // not join its earlier burst, because the typing in the other field came between.
    ASSERT_EQ(doc->GetHistory()->GetCommands().GetCount(), 3u);

    // Each row continues from the one before: three undos take back "!", "Side" and "Blue Monday",
    // and two redos bring back the last two of these.
    struct Expect
    {
        int command;
        const char* a;
        const char* b;
    } steps[] = {
        {wxID_UNDO, "Blue Monday", "Side"}, {wxID_UNDO, "Blue Monday", ""}, {wxID_UNDO, "", ""},
        {wxID_REDO, "Blue Monday", ""},     {wxID_REDO, "Blue Monday", "Side"},
    };
    for (const Expect& s : steps)
    {
        Command(frame, s.command);
        EXPECT_EQ(a->GetValue(), s.a);
        EXPECT_EQ(b->GetValue(), s.b);
    }
    // Two steps are still done, so the label differs from its starting state.
    EXPECT_TRUE(doc->IsModified());

    // A pause ends a burst; so does another command.
    Command(frame, wxID_REDO);
    type(b, "A", "SideA");
    // Waits 100 ms longer than the limit, so "B" must start a step of its own although the field
    // is the same.
    wxMilliSleep(LabelHistory::BurstPauseMs + 100);
    type(b, "B", "SideAB");
    FocusField(b);
    Command(frame, wxID_BOLD);
    // Typed after the bold step, so it cannot join the "B" that came before that.
    type(b, "C", "SideABC");
    // Four steps are taken back one by one: "C", the bold, "B" and "A". If "A" and "B" had merged,
    // the third undo would already give "Side".
    Command(frame, wxID_UNDO);
    EXPECT_EQ(b->GetValue(), "SideAB");
    Command(frame, wxID_UNDO);
    EXPECT_EQ(b->GetFieldStyle().weight, wxFONTWEIGHT_NORMAL);
    Command(frame, wxID_UNDO);
    EXPECT_EQ(b->GetValue(), "SideA");
    Command(frame, wxID_UNDO);
    EXPECT_EQ(b->GetValue(), "Side");
}

// The shortcuts must reach the label's history although a text field has the focus. Both
// Ctrl+Shift+Z and Ctrl+Y are expected to redo.
TEST_F(EditorTest, UndoKeysWorkInAField)
{
    EntryField* field = frame->Field(Entry::Title);
    FocusField(field);
    wxUIActionSimulator sim;
    sim.Text("Mixtape");
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "Mixtape"; }));
    struct Key
    {
        const char* name;
        int key;
        int modifiers;
        // The field's text after this key. Each key works on the result of the one before, so the
        // order of the rows matters.
        const char* after;
    } keys[] = {
        {"Ctrl+Z", 'z', wxMOD_CONTROL, ""},
        {"Ctrl+Shift+Z", 'z', wxMOD_CONTROL | wxMOD_SHIFT, "Mixtape"},
        {"Ctrl+Z again", 'z', wxMOD_CONTROL, ""},
        {"Ctrl+Y", 'y', wxMOD_CONTROL, "Mixtape"},
    };
    for (const Key& k : keys)
    {
        SCOPED_TRACE(k.name);
        sim.Char(k.key, k.modifiers);
        EXPECT_TRUE(WaitFor([&] { return field->GetValue() == k.after; })) << field->GetValue();
    }
}

TEST_F(EditorTest, UndoToTheSavedStateLeavesTheLabelUnmodified)
{
    TempDir dir;
    FillAll(frame);
    // Makes the filled label the clean state that undo has to lead back to.
    doc->Modify(false);
    EntryField* a = frame->Field(Entry::FrontLeft(0));
    EntryField* b = frame->Field(Entry::FrontLeft(1));

    FocusField(a);
    Command(Frame(), wxID_CUT);
    EXPECT_TRUE(doc->IsModified());
    Command(frame, wxID_UNDO);
    EXPECT_FALSE(doc->IsModified()) << "back to the state it was opened in";
    // The undo has to clear the field's own mark as well as the document's.
    EXPECT_FALSE(a->IsModified());
    Command(frame, wxID_REDO);
    EXPECT_TRUE(doc->IsModified());

    // Saved with the cut done; the history stays.
    doc->SetFilename(dir.File("saved.lbl"), true);
    // With a file name and this flag set, Save writes straight to the file; otherwise wxWidgets
    // would ask for a name.
    doc->SetDocumentSaved(true);
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(wxID_UNDO)) << "saving keeps the history";

    // Two steps follow the save, bold and then full sheet, so the saved state now lies in the
    // middle of the history, right after the cut.
    FocusField(b);
    Command(frame, wxID_BOLD);
    Toggle(frame, 10078);
    EXPECT_TRUE(doc->IsModified());
    // From the full sheet back: undoing it still leaves the bold (modified), undoing the bold
    // reaches the saved state (clean), and undoing the cut goes behind it (modified). Redoing the
    // cut is clean again, redoing the bold is not, and the last undo returns to the saved state.
    struct Expect
    {
        int command;
        bool modified;
    } steps[] = {{wxID_UNDO, true}, {wxID_UNDO, false}, {wxID_UNDO, true},
                 {wxID_REDO, false}, {wxID_REDO, true}, {wxID_UNDO, false}};
    for (const Expect& s : steps)
    {
        Command(frame, s.command);
        EXPECT_EQ(doc->IsModified(), s.modified);
    }
    // The cut was done when the label was saved, so it belongs to the saved state and is not taken
    // back.
    EXPECT_EQ(a->GetValue(), "");
    EXPECT_EQ(b->GetFieldStyle().weight, wxFONTWEIGHT_NORMAL);

    // At the saved state the label closes without the save question (an unexpected
    // dialog would fail the test).
    EXPECT_TRUE(wxGetApp().GetDocManager()->CloseDocument(doc, false));
    // Lets the closed editor's pending events run before the test ends.
    Pump(30);
}

TEST_F(EditorTest, TypingThenUndoingItNeedsNoSave)
{
    EntryField* field = frame->Field(Entry::Details);
    FocusField(field);
    wxUIActionSimulator sim;
    sim.Text("C90");
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "C90"; }));
    EXPECT_TRUE(doc->IsModified());
    // One undo takes back the whole burst "C90", and with it the marks on the field and on the
    // document.
    Command(frame, wxID_UNDO);
    EXPECT_EQ(field->GetValue(), "");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(field->IsModified());
}

TEST_F(EditorTest, ALongHistoryStaysWithinItsCap)
{
    FillAll(frame);
    FocusField(frame->Field(Entry::FrontLeft(0)));
    LabelHistory* history = doc->GetHistory();
    ASSERT_NE(history, nullptr);
    LabelState atCapStart;
    // Alternating keeps each command changing text: after the first move down, the label swings
    // between two states. Moving down again and again would in the end run out of texts to shift.
    for (int i = 0; i < 1000; ++i)
    {
        // With a limit of N, the steps kept are those of i = 1000 - N to 999, so the state just
        // before the first of them is as far back as undo can go.
        if (i == 1000 - LabelHistory::DefaultLimit)
            atCapStart = LabelState::Of(doc);
        Command(Frame(), i % 2 ? wxID_UP : wxID_DOWN);
    }
    EXPECT_EQ(history->GetCommands().GetCount(), size_t(LabelHistory::DefaultLimit));
    int undone = 0;
    // The bound ends the loop if the item never becomes disabled; the count below then fails
    // instead of the test hanging.
    while (frame->GetMenuBar()->IsEnabled(wxID_UNDO) && undone < 2000)
    {
        Command(frame, wxID_UNDO);
        ++undone;
    }
    EXPECT_EQ(undone, LabelHistory::DefaultLimit);
    EXPECT_EQ(LabelState::Of(doc).Diff(atCapStart), "");
    // The steps before the cap are gone, so undoing the rest must not be taken for a return to the
    // opened state.
    EXPECT_TRUE(doc->IsModified()) << "the opened state is out of reach";
}

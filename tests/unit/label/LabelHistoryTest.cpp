// The undo history's own bookkeeping, on a plain string instead of a label: where the
// saved state is after undo, redo, new steps and the cap, and how typing bursts join.

#include "label/LabelHistory.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Appends (or, undone, removes) one piece of text.
class Append : public wxCommand
{
public:
    // The text is held by reference, so each command works on the test's own string and not on a
    // copy.
    Append(std::string& text, const std::string& piece, const wxString& name = "Append")
        : wxCommand(true, name), m_text(text), m_piece(piece)
    {
    }
    bool Do() override
    {
        m_text += m_piece;
        return true;
    }
    bool Undo() override
    {
        // Cuts as many characters as the piece has off the end, without looking at them. That is
        // right only when steps are undone in reverse order, so that the text still ends with this
        // piece.
        m_text.resize(m_text.size() - m_piece.size());
        return true;
    }

private:
    std::string& m_text;
    std::string m_piece;
};

// Typing into one of two fields: `before` and `after` of a burst; joins only its own field.
class Typing : public BurstStep
{
public:
    // `before` and `after` are the field's whole contents and not the typed piece, so Do and Undo
    // simply overwrite the field.
    Typing(std::string* fields, int field, std::string before, std::string after)
        : BurstStep("Typing"), m_fields(fields), m_field(field), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    bool Do() override
    {
        m_fields[m_field] = m_after;
        return true;
    }
    bool Undo() override
    {
        m_fields[m_field] = m_before;
        return true;
    }
    // Joins by taking over the later step's `after` while keeping its own `before`. Joining "" ->
    // "x" with "x" -> "xx" leaves one step "" -> "xx", so a single undo clears the whole burst.
    // Returning false keeps the two as separate steps.
    bool Continue(const BurstStep& next) override
    {
        // The cast is unchecked: it holds because only Typing steps are passed to SubmitBurst
        // here.
        const auto& typed = static_cast<const Typing&>(next);
        if (typed.m_field != m_field)
            return false;
        m_after = typed.m_after;
        return true;
    }

private:
    std::string* m_fields;
    int m_field;
    std::string m_before, m_after;
};
} // namespace

TEST(LabelHistory, SavedStateFollowsUndoRedoAndNewSteps)
{
    struct Case
    {
        const char* name;
        const char* script; // a: new step, u: undo, r: redo, s: save, c: clear; then is it at the saved state?
        bool atSaved;
    } cases[] = {
        {"new history", "", true},
        {"one step", "a", false},
        {"one step undone", "au", true},
        {"undone and redone", "aur", false},
        {"saved after a step", "as", true},
        {"saved after three, all undone", "aaasuuu", false},
        {"saved after three, undone and redone back", "aaasuur r", true},
        {"saved, undone, new step over the saved one", "aasua", false},
        {"... and undone again: the saved step is gone", "aasuau", false},
        {"saved at the start, a new branch", "auas", true},
        {"saved at the start, new branch undone", "aua u", true},
        {"save, step, undo back", "asau", true},
        {"saved, then cleared", "aasc", true},
        {"saved, cleared, a step undone", "aascau", true},
        {"a step after saving, then cleared", "asac", false},
        {"... and a step undone back to the cleared state", "asacau", false},
        {"saved, undone, then cleared", "aasuc", false},
        {"cleared, then saved", "aacs", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabelHistory history;
        std::string text;
        // Characters without a case, such as the spaces in two of the scripts, do nothing.
        for (const char* p = c.script; *p; ++p)
        {
            switch (*p)
            {
            case 'a':
                history.Submit(new Append(text, "x"));
                break;
            case 'u':
                // Also checks the script itself: an undo with no step left would return false and
                // fail here.
                EXPECT_TRUE(history.Undo());
                break;
            case 'r':
                EXPECT_TRUE(history.Redo());
                break;
            case 's':
                history.MarkSaved();
                break;
            case 'c':
                history.ClearCommands();
                break;
            }
        }
        // The saved state is a place in the history, not a text to compare with. In "aasua" the
        // text is "xx" both at the save and at the end, yet the answer is false, because the new
        // step replaced the saved one.
        EXPECT_EQ(history.IsAtSavedState(), c.atSaved);
    }
}

TEST(LabelHistory, CapDropsTheOldestStepsAndTheSavedStateWithThem)
{
    std::string text;
    LabelHistory history(5);
    history.MarkSaved(); // the empty text
    // Every piece is a single digit, so the length of the text equals the number of steps applied.
    for (int i = 0; i < 1000; ++i)
        history.Submit(new Append(text, std::to_string(i % 10)));
    EXPECT_EQ(history.GetCommands().GetCount(), 5u);
    int undone = 0;
    // Undo returns false once no step is left, which ends the loop.
    while (history.Undo())
        ++undone;
    EXPECT_EQ(undone, 5);
    // 1000 characters less the 5 that could be undone. The saved empty text lies 995 steps further
    // back.
    EXPECT_EQ(text.size(), 995u);
    EXPECT_FALSE(history.IsAtSavedState()) << "the empty text cannot be reached any more";

    // Saved after the step that falls off next: the start of the history is then that state.
    LabelHistory capped(3);
    std::string t;
    capped.Submit(new Append(t, "a"));
    capped.MarkSaved();
    capped.Submit(new Append(t, "b"));
    capped.Submit(new Append(t, "c"));
    // The history held a, b, c. With a cap of 3 it now holds b, c, d, and undoing those three
    // leaves "a", the text that was saved.
    capped.Submit(new Append(t, "d")); // drops "a"
    while (capped.Undo())
        ;
    EXPECT_EQ(t, "a");
    EXPECT_TRUE(capped.IsAtSavedState());
    // Submitting at the very start of the history discards b, c and d from the redo side. The
    // saved mark sits before all of them and has to survive, so undoing "e" arrives at it again.
    capped.Submit(new Append(t, "e")); // drops the undone steps: "a" stays the saved state
    EXPECT_FALSE(capped.IsAtSavedState());
    capped.Undo();
    EXPECT_TRUE(capped.IsAtSavedState());
}

TEST(LabelHistory, MenuLabelsNameTheStep)
{
    LabelHistory history;
    std::string text;
    // With no step to name, the label is just the verb and its shortcut. The tab separates the
    // shortcut in a wxWidgets menu label, so a step's name has to go in before it.
    EXPECT_EQ(history.GetUndoMenuLabel(), "&Undo\tCtrl+Z");
    EXPECT_EQ(history.GetRedoMenuLabel(), "&Redo\tCtrl+Shift+Z");
    history.Submit(new Append(text, "x", "Move up"));
    EXPECT_EQ(history.GetUndoMenuLabel(), "&Undo Move up\tCtrl+Z");
    history.Undo();
    EXPECT_EQ(history.GetRedoMenuLabel(), "&Redo Move up\tCtrl+Shift+Z");
    // The only step is now on the redo side.
    EXPECT_FALSE(history.CanUndo());
}

TEST(LabelHistory, TypingBurstsJoinUntilSomethingElseHappens)
{
    struct Case
    {
        const char* name;
        // k: key in field 0, K: key in field 1, p: pause, e: burst ended (focus left),
        // a: another step, s: save, u: undo (then typing goes on)
        const char* script;
        size_t steps;
    } cases[] = {
        {"one burst", "kkkk", 1},
        {"two fields", "kkKK", 2},
        {"back to the first field", "kKk", 3},
        {"a pause", "kkpkk", 2},
        {"focus left the field", "kkekk", 2},
        {"another step between", "kkakk", 3},
        {"a save ends the burst", "kkskk", 2},
        {"an undo ends the burst", "kkukk", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabelHistory history;
        std::string fields[2];
        std::string other;
        // A made-up clock handed to SubmitBurst, so pauses need no real waiting and the result
        // does not depend on the machine's speed.
        long long now = 1000;
        for (const char* p = c.script; *p; ++p)
        {
            const int field = *p == 'K' ? 1 : 0;
            switch (*p)
            {
            case 'k':
            case 'K':
            {
                const std::string before = fields[field];
                history.SubmitBurst(new Typing(fields, field, before, before + "x"), now);
                // Keys 300 apart still have to join, as "kkkk" expects one step.
                now += 300;
                break;
            }
            case 'p':
                // Comes on top of the 300 already added after the last key, so the gap is sure to
                // exceed the limit.
                now += LabelHistory::BurstPauseMs + 1;
                break;
            case 'e':
                history.EndBurst();
                break;
            case 'a':
                history.Submit(new Append(other, "y"));
                break;
            case 's':
                history.MarkSaved();
                break;
            case 'u':
                history.Undo();
                break;
            }
        }
        size_t kept = 0;
        // The list also holds undone steps that could be redone. "kkukk" still counts 1, because
        // typing after the undo drops the undone burst before the new one takes its place.
        for (auto n = history.GetCommands().GetFirst(); n; n = n->GetNext())
            ++kept;
        EXPECT_EQ(kept, c.steps);
        // Undoing every step takes every field back to empty.
        while (history.Undo())
            ;
        // Would fail if a joined step had lost the `before` of its first key: undo would then stop
        // at a half-typed text.
        EXPECT_EQ(fields[0], "");
        EXPECT_EQ(fields[1], "");
    }
}

TEST(LabelHistory, ChangeHandlerRunsAfterEachMoveInTheHistory)
{
    LabelHistory history;
    std::string text;
    int calls = 0;
    bool atSavedSeen = false;
    // The handler asks the history for its state while Submit, Undo or Redo is still running, so
    // the position must be updated before the handler is called.
    history.SetChangeHandler([&] {
        ++calls;
        atSavedSeen = history.IsAtSavedState();
    });
    history.Submit(new Append(text, "x"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(atSavedSeen);
    history.Undo();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(atSavedSeen) << "the handler sees the new position";
    EXPECT_FALSE(history.Undo()) << "nothing left to undo";
    // A refused undo moves nothing and must not call the handler.
    EXPECT_EQ(calls, 2);
    history.Redo();
    EXPECT_EQ(calls, 3);
}

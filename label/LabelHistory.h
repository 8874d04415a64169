#pragma once

#include <functional>
#include <wx/cmdproc.h>

// A step that the steps right after it may join, so that a burst of typing in one
// field is taken back by one undo, not one per key. A burst ends when the field loses
// the keyboard focus, when another step is done, undone or redone, when the label is
// saved, or after a pause in typing longer than LabelHistory::BurstPauseMs.
class BurstStep : public wxCommand
{
public:
    explicit BurstStep(const wxString& name) : wxCommand(true, name) {}

    // Takes over the end state of `next`, a step of the same burst just done after this
    // one; false when `next` does not continue this burst.
    virtual bool Continue(const BurstStep& next) = 0;
};

template <class Document, class Settings> class SettingsStep;

// What lets an undo step change a label's state without recording a step of its own
// (the history marks the label when the step is done or undone): only steps make one.
class UndoStepKey
{
    template <class Document, class Settings> friend class SettingsStep;
    UndoStepKey() {} // user-provided, so that no one else can brace-initialise a key
};

// A step that sets a group of a label's settings from one state to another: Apply
// brings the label to the given state. Do is kept in the history only when the two
// states differ; it still applies, so that what the user toggled is brought in line.
template <class Document, class Settings>
class SettingsStep : public wxCommand
{
public:
    SettingsStep(Document* doc, const wxString& name, const Settings& before, const Settings& after)
        : wxCommand(true, name), m_doc(doc), m_before(before), m_after(after)
    {
    }
    bool Do() override
    {
        Apply(m_after);
        return !(m_before == m_after);
    }
    bool Undo() override
    {
        Apply(m_before);
        return true;
    }

protected:
    virtual void Apply(const Settings& target) = 0;
    static UndoStepKey StepKey() { return UndoStepKey(); }

    Document* m_doc;

private:
    Settings m_before;
    Settings m_after;
};

// The undo history of one label: the framework's command processor, capped, that also
// knows whether the label stands where it was last saved (which the processor's own
// saved mark loses once that step is undone past, redone over or dropped at the cap).
class LabelHistory : public wxCommandProcessor
{
public:
    static constexpr int DefaultLimit = 200;
    // A pause in typing longer than this, in milliseconds, starts a new step.
    static constexpr long long BurstPauseMs = 2000;

    explicit LabelHistory(int maxSteps = DefaultLimit);

    bool Submit(wxCommand* command, bool storeIt = true) override;
    void Store(wxCommand* command) override;
    bool Undo() override;
    bool Redo() override;
    void ClearCommands() override;
    // Names the steps in the edit menu, touching only what changed.
    void SetMenuStrings() override;

    // Does a step of a burst (typing at time `nowMs`) and joins it to the open burst
    // when it continues it; false when the step failed (it is deleted then).
    bool SubmitBurst(BurstStep* step, long long nowMs);
    // The next burst step starts a step of its own (focus left the field).
    void EndBurst() { m_burst = nullptr; }

    // The label has been saved (or opened, or created) as it stands now.
    void MarkSaved();
    // No state in the history is as saved (a label brought back from elsewhere).
    void ForgetSavedState() { m_savedReachable = false; }
    bool IsAtSavedState() const { return m_savedReachable && GetCurrentCommand() == m_saved; }

    // Called after every step done, undone or redone.
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

private:
    void Changed();

    // The step after which the label was saved; null: before the first step kept.
    const wxCommand* m_saved = nullptr;
    // False once that state can no longer be reached by undo or redo.
    bool m_savedReachable = true;
    BurstStep* m_burst = nullptr;
    long long m_burstTime = 0;
    std::function<void()> m_onChange;

    // What the edit menu shows now.
    const wxMenu* m_shownMenu = nullptr;
    wxString m_shownUndo, m_shownRedo;
    bool m_shownCanUndo = false, m_shownCanRedo = false;
};

#include "label/LabelHistory.h"

#include <wx/intl.h>
#include <wx/menu.h>

namespace
{
// The framework builds the Undo and Redo items' texts from these and the step's name. They
// are in the program's catalogue too, so the items are translated whole even where the
// framework's own catalogue is not installed.
[[maybe_unused]] const char* const FrameworkUndoTexts[] = {
    wxTRANSLATE("&Undo "), wxTRANSLATE("&Undo"), wxTRANSLATE("Can't &Undo "),
    wxTRANSLATE("&Redo "), wxTRANSLATE("&Redo"),
};
} // namespace

LabelHistory::LabelHistory(int maxSteps) : wxCommandProcessor(maxSteps)
{
    SetUndoAccelerator("\tCtrl+Z");
    SetRedoAccelerator("\tCtrl+Shift+Z");
}

bool LabelHistory::Submit(wxCommand* command, bool storeIt)
{
    m_burst = nullptr;
    if (!wxCommandProcessor::Submit(command, storeIt))
        return false;
    Changed();
    return true;
}

void LabelHistory::Store(wxCommand* command)
{
    m_burst = nullptr;
    // The steps after the present one go (the redo branch) ...
    auto node = m_currentCommand ? m_currentCommand->GetNext() : m_commands.GetFirst();
    for (; node; node = node->GetNext())
        if (node->GetData() == m_saved)
            m_savedReachable = false;
    // ... and at the cap the oldest one, after which the history starts.
    int kept = 0;
    for (auto n = m_currentCommand; n; n = n->GetPrevious())
        ++kept;
    if (m_maxNoCommands > 0 && kept >= m_maxNoCommands)
    {
        const wxObject* oldest = m_commands.GetFirst()->GetData();
        if (!m_saved)
            m_savedReachable = false;
        else if (m_saved == oldest)
            m_saved = nullptr;
    }
    wxCommandProcessor::Store(command);
}

void LabelHistory::ClearCommands()
{
    // What remains reachable is the present state alone.
    const bool atSaved = IsAtSavedState();
    wxCommandProcessor::ClearCommands();
    m_saved = nullptr;
    m_savedReachable = atSaved;
    m_burst = nullptr;
}

bool LabelHistory::Undo()
{
    m_burst = nullptr;
    const bool done = wxCommandProcessor::Undo();
    if (done)
        Changed();
    return done;
}

bool LabelHistory::Redo()
{
    m_burst = nullptr;
    const bool done = wxCommandProcessor::Redo();
    if (done)
        Changed();
    return done;
}

bool LabelHistory::SubmitBurst(BurstStep* step, long long nowMs)
{
    if (!DoCommand(*step))
    {
        delete step;
        return false;
    }
    const bool joined = m_burst && m_burst == GetCurrentCommand() && nowMs - m_burstTime <= BurstPauseMs &&
                        nowMs >= m_burstTime && m_burst->Continue(*step);
    if (joined)
        delete step;
    else
    {
        Store(step);
        m_burst = step;
    }
    m_burstTime = nowMs;
    Changed();
    return true;
}

void LabelHistory::MarkSaved()
{
    m_burst = nullptr;
    MarkAsSaved();
    m_saved = GetCurrentCommand();
    m_savedReachable = true;
}

void LabelHistory::Changed()
{
    if (m_onChange)
        m_onChange();
}

void LabelHistory::SetMenuStrings()
{
    wxMenu* menu = GetEditMenu();
    if (!menu)
    {
        m_shownMenu = nullptr;
        return;
    }
    // A GTK menu item's label costs a new accelerator each time, and steps in a row
    // often share a name.
    const bool fresh = menu != m_shownMenu;
    m_shownMenu = menu;
    const wxString undo = GetUndoMenuLabel();
    const wxString redo = GetRedoMenuLabel();
    if (fresh || undo != m_shownUndo)
        menu->SetLabel(wxID_UNDO, m_shownUndo = undo);
    if (fresh || redo != m_shownRedo)
        menu->SetLabel(wxID_REDO, m_shownRedo = redo);
    if (fresh || CanUndo() != m_shownCanUndo)
        menu->Enable(wxID_UNDO, m_shownCanUndo = CanUndo());
    if (fresh || CanRedo() != m_shownCanRedo)
        menu->Enable(wxID_REDO, m_shownCanRedo = CanRedo());
}

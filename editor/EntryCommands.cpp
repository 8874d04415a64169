#include "app/MainWindow.h"

#include "app/QuillboxApp.h"
#include "document/LabelDocument.h"
#include "editor/EntryField.h"
#include "editor/EntryShift.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"

#include <algorithm>
#include <wx/textctrl.h>

// Whole-entry Cut, Copy and Paste through the program's own clipboard, and the
// moves of texts along the entry order. Texts move; each field keeps its style.

namespace
{
wxTextCtrl* FocusedTextControl()
{
    return wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
}

void MoveEntries(MainWindow& mainFrame, bool up)
{
    EntryField* focused = FocusedEntryField();
    auto* child = wxDynamicCast(mainFrame.GetActiveChild(), MDIChild);
    if (!focused || !child)
        return;
    auto* doc = wxDynamicCast(child->GetDocument(), LabelDocument);
    const int focusedEntry = Entry::FromId(focused->GetId());
    // Only a field of the active label: a text control elsewhere that happens to
    // carry an entry's identifier must not move anything.
    if (!doc || focusedEntry < 0 || focusedEntry >= Entry::Count || child->Field(focusedEntry) != focused)
        return;

    EntryStates states;
    for (int e = 0; e < Entry::Count; ++e)
    {
        const EntryField* field = child->Field(e);
        // The field's own state: the label size decides it, not a window disabled around it.
        states[e] = EntryState{field->GetValue(), field->IsThisEnabled(), field->IsModified()};
    }
    const EntryStates before = states;

    const EntryShiftResult result = up ? MoveEntriesUp(states, focusedEntry, doc->fullSheet)
                                       : MoveEntriesDown(states, focusedEntry, doc->fullSheet);
    for (int e : result.written)
        child->Field(e)->SetEntryText(states[e].text);
    for (int e : result.marked)
        child->Field(e)->MarkDirty();

    // A field emptied without a mark (the last entry of Move up) must still count as a
    // change when it lost text or held an unsaved edit; else closing the label would
    // drop that change without asking.
    for (int e : result.written)
    {
        if (std::find(result.marked.begin(), result.marked.end(), e) != result.marked.end())
            continue;
        const bool lostText = !before[e].text.empty() && before[e].text != states[e].text;
        if (lostText || before[e].edited)
            child->Field(e)->MarkDirty();
    }
}
} // namespace

void MainWindow::OnEntryCut(wxCommandEvent&)
{
    wxTextCtrl* field = FocusedTextControl();
    if (!field)
        return;
    wxGetApp().SetEntryClipboard(field->GetValue());
    field->Clear();
    field->MarkDirty();
}

void MainWindow::OnEntryCopy(wxCommandEvent&)
{
    if (wxTextCtrl* field = FocusedTextControl())
        wxGetApp().SetEntryClipboard(field->GetValue());
}

void MainWindow::OnEntryPaste(wxCommandEvent&)
{
    wxTextCtrl* field = FocusedTextControl();
    if (!field)
        return;
    field->SetValue(wxGetApp().GetEntryClipboard());
    field->MarkDirty();
}

void MainWindow::OnEntryMoveUp(wxCommandEvent&)
{
    MoveEntries(*this, true);
}

void MainWindow::OnEntryMoveDown(wxCommandEvent&)
{
    MoveEntries(*this, false);
}

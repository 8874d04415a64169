#include "editor/EntryCommands.h"

#include "editor/EditorHost.h"
#include "editor/EntriesStep.h"
#include "editor/EntryField.h"
#include "editor/EntryShift.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"
#include "label/LabelDocument.h"
#include "label/LabelHistory.h"

#include <algorithm>
#include <wx/intl.h>
#include <wx/mdi.h>
#include <wx/textctrl.h>

namespace
{
wxTextCtrl* FocusedTextControl()
{
    return wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
}

// Cut and Paste give the focused entry a new text, as one undo step of its label.
void ReplaceEntryText(wxTextCtrl* control, const wxString& text, const wxString& name)
{
    int entry = 0;
    LabelDocument* doc = LabelOfField(dynamic_cast<EntryField*>(control), &entry);
    LabelHistory* history = doc ? doc->GetHistory() : nullptr;
    if (!history)
    {
        control->ChangeValue(text);
        control->MarkDirty();
        return;
    }
    auto* step = new EntriesStep(doc, name);
    step->SetText(entry, text);
    history->Submit(step);
}
} // namespace

void MoveEntries(wxMDIParentFrame& mainFrame, bool up)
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

    const EntryShiftResult result = up ? MoveEntriesUp(states, focusedEntry, doc->GetLayout().fullSheet)
                                       : MoveEntriesDown(states, focusedEntry, doc->GetLayout().fullSheet);

    // A field emptied without a mark (the last entry of Move up) must still count as a
    // change when it lost text or held an unsaved edit; else closing the label would
    // drop that change without asking.
    const auto marked = [&](int e) {
        if (std::find(result.marked.begin(), result.marked.end(), e) != result.marked.end())
            return true;
        const bool lostText = !before[e].text.empty() && before[e].text != states[e].text;
        return lostText || before[e].edited;
    };

    LabelHistory* history = doc->GetHistory();
    if (!history)
    {
        for (int e : result.written)
        {
            child->Field(e)->SetEntryText(states[e].text);
            if (marked(e))
                child->Field(e)->MarkDirty();
        }
        return;
    }
    auto* step = new EntriesStep(doc, up ? _("Move up") : _("Move Down"));
    for (int e : result.written)
        step->SetText(e, before[e].text, states[e].text, marked(e));
    history->Submit(step);
}

void CutEntry()
{
    wxTextCtrl* field = FocusedTextControl();
    if (!field)
        return;
    EditorHost::Get()->SetEntryClipboard(field->GetValue());
    ReplaceEntryText(field, wxString(), _("Cut"));
}

void CopyEntry()
{
    if (wxTextCtrl* field = FocusedTextControl())
        EditorHost::Get()->SetEntryClipboard(field->GetValue());
}

void PasteEntry()
{
    wxTextCtrl* field = FocusedTextControl();
    if (!field)
        return;
    ReplaceEntryText(field, EditorHost::Get()->GetEntryClipboard(), _("Paste"));
}

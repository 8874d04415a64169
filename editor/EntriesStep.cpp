/*
 * Undoable edits of a label's fields, applied through the document's editor frame; without a frame
 * nothing is changed. EntriesStep collects before and after values per entry, and its changes must
 * be recorded before Do() runs. StepGroup runs several steps as one, and TypingStep merges
 * successive typing in one field.
 */
#include "editor/EntriesStep.h"

#include "label/LabelDocument.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"

#include <algorithm>
#include <wx/intl.h>

EntriesStep::EntriesStep(LabelDocument* doc, const wxString& name) : wxCommand(true, name), m_doc(doc)
{
}

// Finds the entry's change or starts one from the field's present state. Later calls keep the
// first `before`, so setting A to B and then to C undoes to A. The reference holds only until
// another change is added.
EntriesStep::Change& EntriesStep::ChangeOf(int entry, const wxString* presentText)
{
    auto found = std::find_if(m_changes.begin(), m_changes.end(), [&](const Change& c) { return c.entry == entry; });
    if (found != m_changes.end())
        return *found;
    Value now;
    if (MDIChild* frame = m_doc->GetEditorFrame())
    {
        const EntryField* field = frame->Field(entry);
        now = Value{presentText ? *presentText : field->GetValue(), field->GetFieldStyle(), field->IsModified()};
    }
    m_changes.push_back(Change{entry, now, now});
    return m_changes.back();
}

void EntriesStep::SetText(int entry, const wxString& text, bool markEdited)
{
    Change& change = ChangeOf(entry);
    change.after.text = text;
    change.after.edited = markEdited;
}

// `presentText` stands in for the field's value as the text to undo to; it is ignored if the entry
// already has a change.
void EntriesStep::SetText(int entry, const wxString& presentText, const wxString& text, bool markEdited)
{
    Change& change = ChangeOf(entry, &presentText);
    change.after.text = text;
    change.after.edited = markEdited;
}

void EntriesStep::SetStyle(int entry, const FieldStyle& style, bool markEdited)
{
    Change& change = ChangeOf(entry);
    change.after.style = style;
    change.after.edited = markEdited;
}

void EntriesStep::Apply(bool after)
{
    MDIChild* frame = m_doc->GetEditorFrame();
    if (!frame)
        return;
    for (const Change& change : m_changes)
    {
        const Value& from = after ? change.before : change.after;
        const Value& value = after ? change.after : change.before;
        EntryField* field = frame->Field(change.entry);
        // Only what the step changes: other fields keep their caret and are not redrawn.
        if (from.text != value.text)
            field->SetEntryText(value.text);
        if (from.style != value.style)
            field->SetFieldStyle(value.style);
        // Set last, so the recorded flag wins over whatever setting the text or style did to it.
        if (value.edited)
            field->MarkDirty();
        else
            field->DiscardEdits();
    }
}

bool EntriesStep::Do()
{
    Apply(true);
    // A change of the edited flag alone does not count; wxCommandProcessor drops a command whose
    // Do() returns false.
    return std::any_of(m_changes.begin(), m_changes.end(), [](const Change& c) {
        return c.before.text != c.after.text || c.before.style != c.after.style;
    });
}

bool EntriesStep::Undo()
{
    Apply(false);
    return true;
}

bool StepGroup::Do()
{
    bool changed = false;
    // Do() stands left of `||` so that each step runs even after one has reported a change.
    for (const auto& step : m_steps)
        changed = step->Do() || changed;
    return changed;
}

bool StepGroup::Undo()
{
    // Backwards, since a later step may have started from what an earlier one left in the same
    // field.
    for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
        (*step)->Undo();
    return true;
}

TypingStep::TypingStep(LabelDocument* doc, int entry, const wxString& before, const wxString& after)
    : BurstStep(_("Typing")), m_doc(doc), m_entry(entry), m_before(before), m_after(after)
{
}

void TypingStep::Show(const wxString& text)
{
    MDIChild* frame = m_doc->GetEditorFrame();
    if (!frame)
        return;
    EntryField* field = frame->Field(m_entry);
    // A field that already shows the text keeps its caret and edited state.
    if (field->GetValue() == text)
        return;
    field->SetEntryText(text);
    field->MarkDirty();
    field->SetInsertionPointEnd();
}

bool TypingStep::Do()
{
    Show(m_after);
    return true;
}

bool TypingStep::Undo()
{
    Show(m_before);
    return true;
}

// Takes over only the newer end text: "" to "a" followed by "a" to "ab" becomes one step from ""
// to "ab". Typing in another entry or label is refused.
bool TypingStep::Continue(const BurstStep& next)
{
    const auto* typed = dynamic_cast<const TypingStep*>(&next);
    if (!typed || typed->m_doc != m_doc || typed->m_entry != m_entry)
        return false;
    m_after = typed->m_after;
    return true;
}

LabelDocument* LabelOfField(const EntryField* field, int* entry)
{
    if (!field)
        return nullptr;
    const MDIChild* frame = nullptr;
    for (wxWindow* w = field->GetParent(); w && !frame; w = w->GetParent())
        frame = wxDynamicCast(w, MDIChild);
    auto* doc = frame ? wxDynamicCast(frame->GetDocument(), LabelDocument) : nullptr;
    const int e = Entry::FromId(field->GetId());
    // The frame must hold this very field under that entry, as an id alone could belong to another
    // window. `entry` is written only on success.
    if (!doc || e < 0 || e >= Entry::Count || frame->Field(e) != field)
        return nullptr;
    *entry = e;
    return doc;
}

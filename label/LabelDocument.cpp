#include "label/LabelDocument.h"

#include "label/LabelHistory.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"

wxIMPLEMENT_DYNAMIC_CLASS(LabelDocument, wxDocument);

MDIChild* LabelDocument::GetEditorFrame() const
{
    wxView* view = GetFirstView();
    return view ? wxDynamicCast(view->GetFrame(), MDIChild) : nullptr;
}

wxCommandProcessor* LabelDocument::OnCreateCommandProcessor()
{
    auto* history = new LabelHistory(LabelHistory::DefaultLimit);
    history->SetChangeHandler([this] { FollowHistory(); });
    return history;
}

LabelHistory* LabelDocument::GetHistory() const
{
    return dynamic_cast<LabelHistory*>(GetCommandProcessor());
}

// The modified state in one place: a label counts as modified while its own flag is set
// or a field holds an edit; the flag follows the undo history, and a label taken back
// to where it was saved is unmodified again.
bool LabelDocument::IsModified() const
{
    if (wxDocument::IsModified())
        return true;
    const MDIChild* frame = GetEditorFrame();
    if (!frame)
        return false;
    for (const EntryField* field : frame->Fields())
        if (field && field->IsModified())
            return true;
    return false;
}

void LabelDocument::Modify(bool modified)
{
    // Unmodified means: as saved. Undo and redo find that state again through the history.
    if (!modified)
        if (LabelHistory* history = GetHistory())
            history->MarkSaved();
    wxDocument::Modify(modified);
    MDIChild* frame = GetEditorFrame();
    if (!frame)
        return;
    for (EntryField* field : frame->Fields())
    {
        if (!field)
            continue;
        if (modified)
            field->MarkDirty();
        else
            field->DiscardEdits();
    }
    // The fields count too, so the title's "*" is only right once they are done.
    if (auto* view = wxDynamicCast(GetFirstView(), TextEditView))
        view->ShowModifiedState();
}

void LabelDocument::FollowHistory()
{
    if (GetHistory()->IsAtSavedState())
        Modify(false);
    else
        wxDocument::Modify(true); // the flag only: each field keeps the edit mark its step left
}

/*
 * Treats the document as modified when either its own flag or an entry field of the first view's
 * frame is, and sets or clears both together.
 */
#include "document/LabelDocument.h"

#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"

wxIMPLEMENT_DYNAMIC_CLASS(LabelDocument, wxDocument);

MDIChild* LabelDocument::GetEditorFrame() const
{
    wxView* view = GetFirstView();
    return view ? wxDynamicCast(view->GetFrame(), MDIChild) : nullptr;
}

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
    wxDocument::Modify(modified);
    MDIChild* frame = GetEditorFrame();
    if (!frame)
        return;
    for (EntryField* field : frame->Fields())
    {
        // The frame's list can hold null entries, so they are skipped here as in IsModified.
        if (!field)
            continue;
        // Clearing has to reach every field, since a single one still modified would keep
        // IsModified true.
        if (modified)
            field->MarkDirty();
        else
            field->DiscardEdits();
    }
    // The fields count too, so the title's "*" is only right once they are done.
    if (auto* view = wxDynamicCast(GetFirstView(), TextEditView))
        view->ShowModifiedState();
}

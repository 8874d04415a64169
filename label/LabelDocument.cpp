#include "label/LabelDocument.h"

#include "editor/LabelFields.h"
#include "label/LabelHistory.h"

#include <wx/time.h>

wxIMPLEMENT_DYNAMIC_CLASS(LabelDocument, wxDocument);

namespace
{
// One change of the layout options as an undo step; the view brings the fields and
// check marks in line. Done even when nothing changed, as the menu has toggled its
// item already.
class LayoutStep : public SettingsStep<LabelDocument, LayoutOptions>
{
public:
    using SettingsStep::SettingsStep;

private:
    void Apply(const LayoutOptions& layout) override
    {
        const bool wasCropping = m_doc->GetLayout().cropPictures;
        m_doc->SetLayout(layout, StepKey());
        // Without the option the pictures are drawn whole again.
        if (wasCropping && !layout.cropPictures)
            m_doc->LoadWholePictures(StepKey());
        if (wxView* view = m_doc->GetFirstView())
            view->OnUpdate(nullptr, nullptr);
    }
};
} // namespace

LabelFields* LabelDocument::GetFields() const
{
    wxView* view = GetFirstView();
    return view ? dynamic_cast<LabelFields*>(view->GetFrame()) : nullptr;
}

MDIChild* LabelDocument::GetEditorFrame() const
{
    LabelFields* fields = GetFields();
    return fields ? fields->GetFieldsFrame() : nullptr;
}

wxWindow* LabelDocument::GetEditorWindow() const
{
    return GetFields() ? GetFirstView()->GetFrame() : nullptr;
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
    const LabelFields* fields = GetFields();
    return fields && fields->IsAnyFieldEdited();
}

void LabelDocument::NoteChange()
{
    ++m_changeCount;
    m_lastChangeMs = wxGetUTCTimeMillis().GetValue();
}

void LabelDocument::Modify(bool modified)
{
    if (modified)
        NoteChange();
    // Unmodified means: as saved. Undo and redo find that state again through the history.
    if (!modified)
        if (LabelHistory* history = GetHistory())
            history->MarkSaved();
    wxDocument::Modify(modified);
    LabelFields* fields = GetFields();
    if (!fields)
        return;
    fields->MarkFieldsEdited(modified);
    // The fields count too, so the title's "*" is only right once they are done.
    fields->ShowModifiedState();
}

LabelWatcher* LabelDocument::s_watcher = nullptr;

void LabelDocument::SetWatcher(LabelWatcher* watcher)
{
    s_watcher = watcher;
}

bool LabelDocument::OnSaveModified()
{
    // The save that the question asks for knows it is on the way to a close.
    m_closing = true;
    const bool closing = wxDocument::OnSaveModified();
    m_closing = false;
    // Yes with a save that did not happen, as much as Cancel, keeps the label open; a close
    // that cannot be refused goes on all the same (and marks the label unmodified first).
    m_closeRefused = !closing || IsModified();
    return !m_closeRefused;
}

bool LabelDocument::OnCloseDocument()
{
    TellClosing();
    return wxDocument::OnCloseDocument();
}

bool LabelDocument::DeleteAllViews()
{
    // A close that cannot be refused comes here without OnCloseDocument.
    TellClosing();
    return wxDocument::DeleteAllViews();
}

void LabelDocument::TellClosing()
{
    if (m_closingTold)
        return;
    m_closingTold = true;
    if (s_watcher)
        s_watcher->LabelClosing(*this, IsModified() || m_closeRefused);
}

void LabelDocument::FollowHistory()
{
    NoteChange();
    if (GetHistory()->IsAtSavedState())
        Modify(false);
    else
        wxDocument::Modify(true); // the flag only: each field keeps the edit mark its step left
}

void LabelDocument::ChangeLayout(const LayoutOptions& after, const wxString& name)
{
    auto* step = new LayoutStep(this, name, m_layout, after);
    if (LabelHistory* history = GetHistory())
    {
        history->Submit(step);
        return;
    }
    step->Do();
    delete step;
    Modify(true);
}

void LabelDocument::SetPicture(ImageSlot slot, const wxString& path, const wxImage& image, const UndoStepKey&)
{
    if (!image.IsSameAs(m_content.image[slot]))
        m_pictureCropped[slot] = false;
    m_content.imagePath[slot] = path;
    m_content.image[slot] = image;
}

LabelRecord LabelDocument::CurrentRecord() const
{
    const LabelFields* fields = GetFields();
    return RecordWithTexts(
        [&](int entry) { return fields ? fields->GetEntryValue(entry) : m_content.EntryText(entry); });
}

LabelRecord LabelDocument::RecordWithTexts(const std::function<wxString(int entry)>& text) const
{
    LabelRecord record;
    const LabelFields* fields = GetFields();
    for (int entry = 0; entry < Entry::Count; ++entry)
    {
        record.text[entry] = text(entry);
        if (fields)
            record.style[entry] = fields->GetEntryStyle(entry);
    }
    record.imagePath = m_content.imagePath;
    record.layout = m_layout;
    return record;
}

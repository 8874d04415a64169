#pragma once

#include "label/LabelContent.h"

#include <memory>
#include <wx/docview.h>

class LabelFields;
class LabelHistory;
class MDIChild;

class LabelDocument : public wxDocument
{
public:
    LabelDocument();
    ~LabelDocument() override;

    bool IsModified() const override;
    void Modify(bool modified) override;
    bool OnSaveDocument(const wxString& filename) override;
    bool OnCreate(const wxString& path, long flags) override;
    bool OnOpenDocument(const wxString& filename) override;
    wxCommandProcessor* OnCreateCommandProcessor() override;

    // The label's undo history (the document's command processor), or null.
    LabelHistory* GetHistory() const;

    // The editor frame of the first view, or null.
    MDIChild* GetEditorFrame() const;
    // The entry fields of that frame, or null.
    LabelFields* GetFields() const;

    LabelContent content;
    bool frontHideLine = false;
    bool backHideLine = false;
    bool fullSheet = false;
    bool datLabel = false;
    bool topLeft = false;
    bool topRight = false;
    bool bottomLeft = false;
    bool bottomRight = false;

private:
    void FollowHistory();
    // The editor frame as a parent for messages, or null.
    wxWindow* GetEditorWindow() const;

    // A label file read, and its pictures loading, while the editor frame is made.
    struct OpeningLabel;
    std::unique_ptr<OpeningLabel> m_opening;

    wxDECLARE_DYNAMIC_CLASS(LabelDocument);
};

/*
 * Holds a label's content and its flags, all off at first, as a wxDocument whose modified state
 * also covers the editor frame's entry fields.
 */
#pragma once

#include "document/LabelContent.h"

#include <wx/docview.h>

class MDIChild;

class LabelDocument : public wxDocument
{
public:
    // The dynamic class macros create documents through this constructor, so it must stay callable
    // without arguments.
    LabelDocument() = default;

    bool IsModified() const override;
    void Modify(bool modified) override;
    bool OnSaveDocument(const wxString& filename) override;
    bool OnOpenDocument(const wxString& filename) override;

    // The editor frame of the first view, or null.
    MDIChild* GetEditorFrame() const;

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
    wxDECLARE_DYNAMIC_CLASS(LabelDocument);
};

#pragma once

#include <wx/string.h>

class MDIChild;
class wxDocument;
class wxView;

// What the editor asks of the application that hosts it: a frame for each new view
// and the whole-entry clipboard that all open labels share. The application object
// implements it, so the editor includes nothing of the application.
class EditorHost
{
public:
    // The host, or null before the application object exists.
    static EditorHost* Get() { return s_current; }

    // Builds and shows the editor frame of a new view.
    virtual MDIChild* CreateEditorFrame(wxDocument* doc, wxView* view) = 0;

    // The whole-entry clipboard shared by all open labels (not the system clipboard).
    virtual void SetEntryClipboard(const wxString& text) = 0;
    virtual wxString GetEntryClipboard() const = 0;

protected:
    EditorHost() { s_current = this; }
    ~EditorHost()
    {
        if (s_current == this)
            s_current = nullptr;
    }

private:
    static inline EditorHost* s_current = nullptr;
};

#pragma once

#include <wx/dnd.h>

#include <wx/arrstr.h>

class wxDocManager;

// Opens label files as File > Open does, through the document manager (the reader, its
// messages, the recent-file list; a label already open is brought forward). Files that
// are not labels are named together in the reader's message.
void OpenLabelFiles(wxDocManager* manager, const wxArrayString& paths);

// Label files dropped from a file manager on the main frame (the editor frames and their
// fields pass such drops on to it) or on the Card View open as if chosen in File > Open:
// through the document manager, so the reader, its messages and the recent-file list are
// the same. Files that are not labels are named in the reader's message.
class LabelDropTarget : public wxFileDropTarget
{
public:
    explicit LabelDropTarget(wxDocManager* manager) : m_manager(manager) {}

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& filenames) override;

    // True for the extensions the document template reads (.lbl, .xml, any case).
    static bool IsLabelFile(const wxString& path);

private:
    wxDocManager* m_manager;
};

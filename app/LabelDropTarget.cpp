#include "app/LabelDropTarget.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

void OpenLabelFiles(wxDocManager* manager, const wxArrayString& paths)
{
    wxString others;
    for (const wxString& path : paths)
    {
        if (LabelDropTarget::IsLabelFile(path))
        {
            // What File > Open does once its dialog has a path: a file that fails to read
            // gets the reader's message and opens nothing; one already open is brought forward.
            manager->CreateDocument(path, wxDOC_SILENT);
        }
        else
            others += wxFileName(path).GetFullName() + "\n";
    }
    // The reader's message for the rest, naming them: several at once would otherwise
    // leave the user guessing which one it meant.
    if (!others.empty())
        wxMessageBox(others + "\n" + _("This is not a correct Cassette Label."), _("Load Error"),
                     wxOK | wxICON_ERROR, wxTheApp->GetTopWindow());
}

bool LabelDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames)
{
    if (filenames.empty())
        return false;
    // Opened once the drop is over: the reader may ask a question, and a modal dialog
    // inside the drop would hold the file manager's drag until it is answered.
    wxDocManager* manager = m_manager;
    wxTheApp->CallAfter([manager, filenames] { OpenLabelFiles(manager, filenames); });
    return true;
}

bool LabelDropTarget::IsLabelFile(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt();
    return ext.IsSameAs("lbl", false) || ext.IsSameAs("xml", false);
}

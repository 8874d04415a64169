#pragma once

#include <wx/docview.h>

// The program's document manager. A recent file that can no longer be found stays in
// the list when it is picked (it may be on a drive that is not mounted yet), and the
// label reader tells why it cannot be opened. Print Preview shows the page of the
// printer the label would print on.
class LabelDocManager : public wxDocManager
{
public:
    using wxDocManager::wxDocManager;

    // Says so when another running Quillbox has the label just opened open too.
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    // File > Open as the framework's, but a file whose name is not UTF-8 is opened too:
    // its name is taken from the dialog as the file system spells it.
    wxDocTemplate* SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long flags,
                                      bool save = false) override;

protected:
    void OnMRUFileNotExist(unsigned n, const wxString& filename) override;

private:
    void OnPreviewLabel(wxCommandEvent& event);
    void OnPrintLabel(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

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

protected:
    void OnMRUFileNotExist(unsigned n, const wxString& filename) override;

private:
    void OnPreviewLabel(wxCommandEvent& event);
    void OnPrintLabel(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

/*
 * Asks for a yes or no through a modal message box and hands the answer back as a bool.
 */
#include "print/CutCardWarning.h"

#include <wx/intl.h>

// Cancel is the default button, so pressing Enter does not print or export a cut card.
CutCardWarning::CutCardWarning(wxWindow* parent, const wxString& message, bool exporting)
    : wxMessageDialog(parent, message, exporting ? _("Export as PDF") : _("Print"),
                      wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING)
{
    SetOKCancelLabels(exporting ? _("Export Anyway") : _("Print Anyway"), wxID_CANCEL);
}

bool CutCardWarning::Confirm(wxWindow* parent, const wxString& message, bool exporting)
{
    if (message.empty())
        return true;
    CutCardWarning warning(parent, message, exporting);
    return warning.ShowModal() == wxID_OK;
}

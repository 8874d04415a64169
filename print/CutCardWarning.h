#pragma once

// The warning before a card that would be cut is printed or exported: which card,
// which edge and by how much, with "Print Anyway" (or "Export Anyway") and Cancel.

#include <wx/msgdlg.h>

class CutCardWarning : public wxMessageDialog
{
public:
    CutCardWarning(wxWindow* parent, const wxString& message, bool exporting);

    // Shows it when `message` is not empty; true to go on.
    static bool Confirm(wxWindow* parent, const wxString& message, bool exporting);
};

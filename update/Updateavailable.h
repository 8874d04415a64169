#pragma once

#include <wx/dialog.h>

class wxHyperlinkEvent;

// Tells the user that a newer version exists and links to the download page.
class Updateavailable : public wxDialog
{
public:
    // Outside the entry fields' 10000 to 10073, so that a look-up by identifier finds the field.
    static constexpr int DialogId = 10310;
    static constexpr int LinkId = 10311;

    Updateavailable(wxWindow* parent, wxWindowID id = DialogId, const wxString& caption = _("Update available"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                    long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // The download page: the "DownloadURL" setting when it is an https address, else the default.
    static wxString DownloadPage();

private:
    void OnLinkClicked(wxHyperlinkEvent& event);
};

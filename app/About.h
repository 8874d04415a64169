#pragma once

#include <wx/dialog.h>

class wxStaticText;

// The About box: picture, icon, author, version and copyright.
class About : public wxDialog
{
public:
    About(wxWindow* parent, wxWindowID id = 10076, const wxString& caption = _("About"),
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // Shows "Version: " + productVersion and the copyright line, and fits the dialog to them.
    void SetVersionLines(const wxString& productVersion, const wxString& copyright);

    const wxStaticText* GetVersionText() const { return m_versionText; }
    const wxStaticText* GetCopyrightText() const { return m_copyrightText; }

private:
    wxStaticText* m_versionText = nullptr;
    wxStaticText* m_copyrightText = nullptr;
};

#include "app/About.h"

#include "app/MainWindow.h"
#include "app/QuillboxApp.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

About::About(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
             long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool About::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                   long style)
{
    // Cleared first, so the getters return null if the window cannot be created.
    m_versionText = nullptr;
    m_copyrightText = nullptr;
    // Command events from the controls stop at the dialog instead of travelling on to the parent
    // window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    SetIcon(MainWindow::IconByName("INLAY.ICO"));
    // Fits the window to its contents and makes that its minimum, so the size passed in does not
    // last. Centring comes afterwards because it needs the final size.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void About::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* picture = new wxStaticBitmap(this, wxID_STATIC, MainWindow::BitmapByName("Splash.jpg"), wxDefaultPosition,
                                       wxSize(452, 191), 0);
    top->Add(picture, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_RIGHT | wxALL, 5);

    auto* icon = new wxStaticBitmap(this, wxID_STATIC, MainWindow::BitmapByName("INLAY.ICO"), wxDefaultPosition,
                                    wxSize(32, 32), wxSTATIC_BORDER);
    row->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);

    auto* texts = new wxBoxSizer(wxVERTICAL);
    row->Add(texts, 0, wxALL, 5);
    texts->Add(new wxStaticText(this, wxID_STATIC, _("Author: Corvantis")), 0, wxALL, 0);
    auto* versionRow = new wxBoxSizer(wxHORIZONTAL);
    texts->Add(versionRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 3);
    // Placeholders: the real lines are set below, before the dialog is fitted.
    m_versionText = new wxStaticText(this, wxID_STATIC, "Version");
    versionRow->Add(m_versionText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_copyrightText = new wxStaticText(this, wxID_STATIC, "Copyright");
    texts->Add(m_copyrightText, 0, wxALL, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    row->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // An empty 100 by 5 spacer that holds the button away from the texts.
    buttons->Add(100, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // wxID_OK needs no handler here: wxDialog itself closes on it.
    buttons->Add(new wxButton(this, wxID_OK, _("&OK")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    const VVersionInfo& info = wxGetApp().GetVersionInfo();
    SetVersionLines(info.GetProductVersion(), info.GetLegalCopyright());
}

// Needs CreateControls to have run, since the labels and the sizer are used unchecked. Refitting
// lets a longer text widen the dialog.
void About::SetVersionLines(const wxString& productVersion, const wxString& copyright)
{
    m_versionText->SetLabel(_("Version: ") + productVersion);
    m_copyrightText->SetLabel(copyright);
    GetSizer()->SetSizeHints(this);
}

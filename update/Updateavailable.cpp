#include "update/Updateavailable.h"

#include "update/UpdateChecker.h"
#include "version/RunningProgram.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

Updateavailable::Updateavailable(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool Updateavailable::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                             const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void Updateavailable::CreateControls()
{
    const int flags = wxALIGN_CENTER_HORIZONTAL | wxALL;

    auto* outer = new wxBoxSizer(wxVERTICAL);
    SetSizer(outer);
    auto* column = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, 0, flags, 5);

    auto* text = new wxStaticText(
        this, wxID_STATIC, _("An new version is available. Click the link to download the new setup program."));
    text->Wrap(200);
    column->Add(text, 0, flags, 5);

    const wxString page = DownloadPage();
    auto* link = new wxHyperlinkCtrl(this, LinkId, wxGetTranslation(page), page, wxDefaultPosition, wxDefaultSize,
                                     wxHL_DEFAULT_STYLE);
    column->Add(link, 0, flags, 5);
    // Heard at the link itself, before the click goes on to anyone else.
    link->Bind(wxEVT_HYPERLINK, &Updateavailable::OnLinkClicked, this);

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    buttons->AddButton(ok);
    buttons->Realize();
    column->Add(buttons, 0, flags, 5);
    // Enter closes the dialog: the link, first in line, would otherwise take the focus
    // and open the browser.
    ok->SetDefault();
    ok->SetFocus();
}

wxString Updateavailable::DownloadPage()
{
    const RunningProgram* program = RunningProgram::Get();
    const wxString setting = program ? program->GetSetting(UpdateSettings::DownloadUrlKey, UpdateSettings::DownloadUrlDefault)
                                     : wxString(UpdateSettings::DownloadUrlDefault);
    return UpdateSettings::DownloadAddress(setting);
}

void Updateavailable::OnLinkClicked(wxHyperlinkEvent& event)
{
    // Passed on, so the control itself opens the page in the default browser.
    event.Skip();
    // The click left the focus on the link, where Enter would open the page once more:
    // it goes back to OK once the click is over, so Enter closes the dialog.
    CallAfter([this] {
        if (wxWindow* ok = FindWindow(wxID_OK))
            ok->SetFocus();
    });
}

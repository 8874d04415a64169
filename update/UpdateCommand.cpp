#include "update/UpdateCommand.h"

#include "update/UpdateChecker.h"
#include "update/Updateavailable.h"
#include "version/RunningProgram.h"
#include "version/vversioninfo.h"

#include <wx/evtloop.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
// after msgdlg.h, which it builds on
#include <wx/generic/msgdlgg.h>
#include <wx/url.h>
#include <wx/utils.h>

void CheckForUpdates(wxWindow* parent)
{
    const RunningProgram& program = *RunningProgram::Get();
    UpdateChecker checker(program.GetVersionInfo().GetProductVersion());
    checker.SetTimeout(UpdateSettings::TimeoutSeconds(program.GetSetting(UpdateSettings::TimeoutKey, wxString())));
    // The windows go on painting while the server is waited for. A wait of a few
    // milliseconds lets the lower-priority redraws through as well.
    checker.SetWaitHandler([] {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->DispatchTimeout(5);
    });
    const wxURL address(program.GetSetting(UpdateSettings::ListUrlKey, UpdateSettings::ListUrlDefault));

    bool newer = false;
    {
        // The user's commands wait until the answer is in.
        wxBusyCursor busy;
        wxWindowDisabler disabler;
        newer = checker.CheckForUpdate(address, "quillx");
    }

    if (newer)
    {
        auto* dialog = new Updateavailable(parent, Updateavailable::DialogId, _("Update available"), wxDefaultPosition, wxSize(400, 300),
                                           wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
        dialog->ShowModal();
        dialog->Destroy();
    }
    else if (checker.GetOutcome() != UpdateChecker::Outcome::Answered)
        wxMessageBox(checker.GetFailureMessage(), _("Update check"), wxOK | wxCENTRE | wxICON_WARNING, nullptr);
    else
    {
        // GTK's own message box leaves out a caption equal to the framework's default
        // ("Message"), so this one is the framework's own box, which keeps its title.
        wxGenericMessageDialog box(nullptr, _("You have the latest Version."), _("Message"), wxOK | wxCENTRE);
        box.ShowModal();
    }
}

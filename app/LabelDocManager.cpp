#include "app/LabelDocManager.h"

#include "print/PrintableArea.h"
#include "version/RunningProgram.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/utils.h>

// clang-format off
wxBEGIN_EVENT_TABLE(LabelDocManager, wxDocManager)
    EVT_MENU(wxID_PREVIEW, LabelDocManager::OnPreviewLabel)
wxEND_EVENT_TABLE()
// clang-format on

void LabelDocManager::OnMRUFileNotExist(unsigned, const wxString& filename)
{
    // The reader reports the failure; the entry keeps its place.
    CreateDocument(filename, wxDOC_SILENT);
}

void LabelDocManager::OnPreviewLabel(wxCommandEvent&)
{
    wxBusyCursor busy;
    wxView* view = GetAnyUsableView();
    if (!view)
        return;
    wxPrintout* printout = view->OnCreatePrintout();
    if (!printout)
        return;

    // The print settings name no printer after GTK's print dialog (nor before any
    // print): the preview shows the page of the printer printed to last, or else the
    // default one, on the paper a print goes on unless the settings name one.
    wxPrintDialogData data(GetPageSetupDialogData().GetPrintData());
    wxPrintData& print = data.GetPrintData();
    RunningProgram* program = RunningProgram::Get();
    print.SetPrinterName(PreviewPrinter(print.GetPrinterName(), program ? program->GetConfig() : nullptr));
    if (print.GetPaperId() == wxPAPER_NONE)
        if (const wxPaperSize paper = DefaultPrintPaper(); paper != wxPAPER_NONE)
            print.SetPaperId(paper);

    // One printout to show, one to print from the preview window.
    auto* preview = new wxPrintPreview(printout, view->OnCreatePrintout(), &data);
    if (!preview->IsOk())
    {
        delete preview;
        wxMessageBox(_("Sorry, print preview needs a printer to be installed."));
        return;
    }
    wxPreviewFrame* frame = CreatePreviewFrame(preview, wxTheApp->GetTopWindow(), _("Print Preview"));
    frame->Centre(wxBOTH);
    frame->Initialize();
    frame->Show(true);
    // Active at once, the page under the keyboard: Escape closes it, the arrows turn pages.
    frame->Raise();
    if (wxWindow* canvas = preview->GetCanvas())
        canvas->SetFocus();
}

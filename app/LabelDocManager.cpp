#include "app/LabelDocManager.h"

#include "print/MyPrintOut.h"
#include "print/PrintableArea.h"
#include "print/PrinterCalibration.h"
#include "version/RunningProgram.h"

#include <cmath>
#include <memory>
#include <wx/app.h>
#include <wx/paper.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/utils.h>

// clang-format off
wxBEGIN_EVENT_TABLE(LabelDocManager, wxDocManager)
    EVT_MENU(wxID_PREVIEW, LabelDocManager::OnPreviewLabel)
    EVT_MENU(wxID_PRINT, LabelDocManager::OnPrintLabel)
wxEND_EVENT_TABLE()
// clang-format on

void LabelDocManager::OnMRUFileNotExist(unsigned, const wxString& filename)
{
    // The reader reports the failure; the entry keeps its place.
    CreateDocument(filename, wxDOC_SILENT);
}

void LabelDocManager::OnPrintLabel(wxCommandEvent&)
{
    // wx's own Print command, with the job named after the label.
    wxView* view = GetAnyUsableView();
    if (!view)
        return;
    std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
    if (!printout)
        return;
    wxPrintDialogData data(GetPageSetupDialogData().GetPrintData());
    wxPrinter printer(&data);
    const PrintJobName name(printout->GetTitle());
    if (!printer.Print(view->GetFrame(), printout.get(), true))
        return;
    // The next print, the preview and the exports start from the paper just printed on.
    auto* mine = wxDynamicCast(printout.get(), MyPrintOut);
    if (const std::optional<PaperArea> paper = mine && !mine->WasCancelled() ? mine->PrintedPaper() : std::nullopt)
        if (const wxPaperSize id = wxThePrintPaperDatabase->GetSize(
                wxSize(int(std::lround(paper->width * 254 / 72)), int(std::lround(paper->height * 254 / 72))));
            id != wxPAPER_NONE)
            GetPageSetupDialogData().GetPrintData().SetPaperId(id);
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
    // default one, on the paper printed on last, or else the one a print goes on
    // unless the settings name one.
    wxPrintDialogData data(GetPageSetupDialogData().GetPrintData());
    wxPrintData& print = data.GetPrintData();
    RunningProgram* program = RunningProgram::Get();
    print.SetPrinterName(PreviewPrinter(print.GetPrinterName(), program ? program->GetConfig() : nullptr));
    if (print.GetPaperId() == wxPAPER_NONE && program)
        if (const CalibrationStore::PaperTenthsMM last = CalibrationStore::LastPaper(*program->GetConfig()); last.width > 0)
            if (const wxPaperSize paper = wxThePrintPaperDatabase->GetSize(wxSize(last.width, last.height));
                paper != wxPAPER_NONE)
                print.SetPaperId(paper);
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
}

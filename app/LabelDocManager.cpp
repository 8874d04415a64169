#include "app/LabelDocManager.h"

#include "app/QuillboxApp.h"
#include "app/RecoveryKeeper.h"
#include "print/MyPrintOut.h"
#include "print/PrintableArea.h"
#include "print/PrinterCalibration.h"
#include "version/RunningProgram.h"

#include <cmath>
#include <gtk/gtk.h>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/utils.h>

// clang-format off
wxBEGIN_EVENT_TABLE(LabelDocManager, wxDocManager)
    EVT_MENU(wxID_PREVIEW, LabelDocManager::OnPreviewLabel)
    EVT_MENU(wxID_PRINT, LabelDocManager::OnPrintLabel)
wxEND_EVENT_TABLE()
// clang-format on

wxDocument* LabelDocManager::CreateDocument(const wxString& path, long flags)
{
    wxDocument* doc = wxDocManager::CreateDocument(path, flags);
    RecoveryKeeper* keeper = wxGetApp().GetRecovery();
    if (!doc || !keeper || (flags & wxDOC_NEW) || !doc->GetDocumentSaved() || doc->GetFilename().empty())
        return doc;
    // Both would save it: what one saves the other does not show, and it asks before saving over it.
    if (keeper->IsOpenElsewhere(doc->GetFilename()))
        wxMessageBox(wxString::Format(_("%s is already open in another Quillbox window.\nChanges saved in one are "
                                        "not shown in the other, which asks before it saves over them."),
                                      wxFileName(doc->GetFilename()).GetFullName()),
                     _("Quillbox"), wxOK | wxICON_INFORMATION, doc->GetDocumentWindow());
    keeper->ListOpenFiles();
    return doc;
}

wxDocTemplate* LabelDocManager::SelectDocumentPath(wxDocTemplate** templates, int noTemplates, wxString& path, long,
                                                   bool)
{
    wxString filter;
    std::vector<wxDocTemplate*> shown;
    for (int i = 0; i < noTemplates; ++i)
    {
        if (!templates[i]->IsVisible())
            continue;
        if (!filter.empty())
            filter << "|";
        filter << templates[i]->GetDescription() << " (" << templates[i]->GetFileFilter() << ") |"
               << templates[i]->GetFileFilter();
        shown.push_back(templates[i]);
    }
    wxFileDialog dialog(wxTheApp->GetTopWindow(), _("Open File"), GetLastDirectory(), wxString(), filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return nullptr;
    wxString chosen = dialog.GetPath();
    // The framework gives no path for a name that is not UTF-8; GTK has it as bytes.
    if (chosen.empty())
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.GetHandle())))
        {
            chosen = wxString(name, *wxConvFileName);
            g_free(name);
        }
    if (chosen.empty() || !wxFileExists(chosen))
    {
        wxMessageBox(_("The chosen file's name cannot be read, so it cannot be opened."), _("Open File"),
                     wxOK | wxICON_ERROR, wxTheApp->GetTopWindow());
        return nullptr;
    }
    SetLastDirectory(wxPathOnly(chosen));
    path = chosen;
    const int index = dialog.GetFilterIndex();
    if (index >= 0 && static_cast<size_t>(index) < shown.size())
        return shown[index];
    return FindTemplateForPath(path);
}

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
    RunningProgram* program = RunningProgram::Get();
    wxPrintDialogData data(
        PreviewPrintData(GetPageSetupDialogData().GetPrintData(), program ? program->GetConfig() : nullptr));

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

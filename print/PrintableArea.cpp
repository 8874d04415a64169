/*
 * Finds the printer, paper and margins of a page, either for a running GTK print job or for a
 * preview. The job functions reach GTK's objects through JobData, which gives null for other
 * contexts, and they then do nothing or return an empty result. For a preview, PreviewPrintData
 * first settles printer and paper, and PreviewPaper then measures them. Both paths pass page-setup
 * margins and the printer's own, where known, to PrintableCorner. Margins are in points, while
 * paper sizes also come in millimetres, tenths for wx and hundredths for CUPS.
 */
#include "print/PrintableArea.h"

#include "print/PrinterCalibration.h"

#include <cmath>
#include <cups/cups.h>
#include <gtk/gtk.h>
#include <utility>
#include <wx/dc.h>
#include <wx/gtk/print.h>
#include <wx/cmndata.h>
#include <wx/paper.h>

namespace
{
// wx keeps the GTK print context of a printer context's job in its print data,
// which it does not hand out.
struct PrinterDCData : wxGtkPrinterDCImpl
{
    // A derived class may name the inherited protected member, and the resulting pointer has the
    // base's type, so it works on any wxGtkPrinterDCImpl. No PrinterDCData object is ever created.
    static wxPrintData& Of(wxGtkPrinterDCImpl& impl) { return (impl.*(&PrinterDCData::GetPrintData))(); }
};

// An inch is 72 points and 2540 hundredths of a millimetre, so a margin of 635 becomes 18 points.
constexpr double PointsPerHundredthMM = 72.0 / 2540.0;

// The printer the job goes to: the print operation's settings once the dialog
// has run, else the settings wx passed in.
const char* JobPrinter(wxGtkPrintNativeData& native)
{
    // The settings are borrowed and not freed here. The returned name belongs to them, so it must
    // be used or copied while they live.
    GtkPrintSettings* settings = nullptr;
    if (GtkPrintOperation* job = native.GetPrintJob())
        settings = gtk_print_operation_get_print_settings(job);
    if (!settings)
        settings = native.GetPrintConfig();
    return settings ? gtk_print_settings_get_printer(settings) : nullptr;
}
} // namespace

std::optional<PageMargins> QueueMargins(const char* printer, double widthMM, double heightMM)
{
    std::optional<PageMargins> margins;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer, nullptr);
    if (!dest)
        return margins;
    // This asks the print system about the queue and can take a while. If it fails, the margins
    // stay empty, but dest still has to be freed.
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest))
    {
        cups_size_t size;
        // CUPS takes hundredths of a millimetre, so 210 mm is passed as 21000. The size is read
        // only after a match, as it is not initialised before.
        if (cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest, info, int(std::lround(widthMM * 100)),
                                   int(std::lround(heightMM * 100)), CUPS_MEDIA_FLAGS_DEFAULT, &size))
            margins = PageMargins{size.left * PointsPerHundredthMM, size.top * PointsPerHundredthMM,
                                  size.right * PointsPerHundredthMM, size.bottom * PointsPerHundredthMM};
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return margins;
}

namespace
{
wxGtkPrintNativeData* JobData(wxDC& dc)
{
    auto* impl = dynamic_cast<wxGtkPrinterDCImpl*>(dc.GetImpl());
    // The unchecked cast to GTK's native data holds only because the context was just found to be
    // wx's GTK printer context.
    return impl ? static_cast<wxGtkPrintNativeData*>(PrinterDCData::Of(*impl).GetNativeData()) : nullptr;
}
} // namespace

void CancelPrintJob(wxDC& dc)
{
    if (wxGtkPrintNativeData* native = JobData(dc))
        if (GtkPrintOperation* job = native->GetPrintJob())
            gtk_print_operation_cancel(job);
}

namespace
{
// wx makes the print operation and runs it at once; its dialog asks for the custom
// widget before the job is made, which is the moment to name it.
gboolean NameJob(GSignalInvocationHint*, guint count, const GValue* values, gpointer name)
{
    // The first value of an emission is the object that sent the signal, here the print operation
    // to be named.
    if (count > 0)
        if (GObject* object = static_cast<GObject*>(g_value_get_object(&values[0])); GTK_IS_PRINT_OPERATION(object))
            gtk_print_operation_set_job_name(GTK_PRINT_OPERATION(object), static_cast<const char*>(name));
    // True keeps the hook, so further jobs are named too. False would remove it, and the
    // destructor would then try to remove it a second time.
    return TRUE;
}
} // namespace

PrintJobName::PrintJobName(const wxString& name)
{
    // A class's signals are registered when the class is first initialised, so without this
    // reference the lookup could find nothing before the first print job.
    gpointer type = g_type_class_ref(GTK_TYPE_PRINT_OPERATION);
    m_signal = g_signal_lookup("create-custom-widget", GTK_TYPE_PRINT_OPERATION);
    // The hook owns its copy of the name and frees it with g_free when removed, so the caller's
    // string need not live on.
    if (m_signal)
        m_hook = g_signal_add_emission_hook(m_signal, 0, NameJob, g_strdup(name.utf8_str()), g_free);
    g_type_class_unref(type);
}

PrintJobName::~PrintJobName()
{
    if (m_hook)
        g_signal_remove_emission_hook(m_signal, m_hook);
}

wxString PrintJobPrinter(wxDC& dc)
{
    wxGtkPrintNativeData* native = JobData(dc);
    const char* name = native && native->GetPrintContext() ? JobPrinter(*native) : nullptr;
    return name ? wxString::FromUTF8(name) : wxString();
}

wxString DefaultPrinterName()
{
    wxString name;
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr))
    {
        // Copied before the destination, which owns the text, is freed.
        name = wxString::FromUTF8(dest->name);
        cupsFreeDests(1, dest);
    }
    return name;
}

wxString PreviewPrinter(const wxString& named, wxConfigBase* calibrations)
{
    if (!named.empty())
        return named;
    if (calibrations)
        if (const wxString last = CalibrationStore::LastPrinter(*calibrations); !last.empty())
            return last;
    return DefaultPrinterName();
}

wxPaperSize DefaultPrintPaper()
{
    // A null name asks GTK for the locale's default paper. A4, 210 x 297 mm, is then looked up as
    // 2100 x 2970.
    GtkPaperSize* paper = gtk_paper_size_new(nullptr);
    // wx's paper table counts tenths of a millimetre.
    const wxSize size(int(std::lround(gtk_paper_size_get_width(paper, GTK_UNIT_MM) * 10)),
                      int(std::lround(gtk_paper_size_get_height(paper, GTK_UNIT_MM) * 10)));
    gtk_paper_size_free(paper);
    return wxThePrintPaperDatabase ? wxThePrintPaperDatabase->GetSize(size) : wxPAPER_NONE;
}

wxPrintData PreviewPrintData(const wxPrintData& settings, wxConfigBase* calibrations)
{
    wxPrintData print(settings);
    print.SetPrinterName(PreviewPrinter(print.GetPrinterName(), calibrations));
    if (print.GetPaperId() == wxPAPER_NONE && calibrations)
        if (const CalibrationStore::PaperTenthsMM last = CalibrationStore::LastPaper(*calibrations); last.width > 0)
            if (const wxPaperSize paper = wxThePrintPaperDatabase->GetSize(wxSize(last.width, last.height));
                paper != wxPAPER_NONE)
                print.SetPaperId(paper);
    // Tests the id again, so this also catches a last paper whose size wx has no name for.
    if (print.GetPaperId() == wxPAPER_NONE)
        if (const wxPaperSize paper = DefaultPrintPaper(); paper != wxPAPER_NONE)
            print.SetPaperId(paper);
    return print;
}

std::optional<PaperArea> PreviewPaper(const wxPrintData& preview)
{
    const wxPrintPaperType* type =
        wxThePrintPaperDatabase ? wxThePrintPaperDatabase->FindPaperType(preview.GetPaperId()) : nullptr;
    if (preview.GetPrinterName().empty() || !type)
        return std::nullopt;
    // wx's paper table counts tenths of a millimetre.
    double widthMM = type->GetWidth() / 10.0, heightMM = type->GetHeight() / 10.0;
    // The table lists paper upright. Landscape A4 becomes 297 x 210 mm here, and so 841.9 points
    // wide; the margins below are asked for the turned size too.
    if (preview.GetOrientation() == wxLANDSCAPE)
        std::swap(widthMM, heightMM);
    PaperArea paper;
    paper.width = widthMM * 72 / 25.4;
    paper.height = heightMM * 72 / 25.4;
    paper.margins = PreviewCorner(widthMM, heightMM, preview.GetPrinterName());
    return paper;
}

std::vector<wxString> KnownPrinters()
{
    std::vector<wxString> names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // One queue can be listed several times, as instances with saved options under the same name.
    // Only the plain entry is taken, so the name appears once.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names.push_back(wxString::FromUTF8(dests[i].name));
    cupsFreeDests(count, dests);
    return names;
}

std::optional<PaperArea> PrintJobPaper(wxDC& dc)
{
    wxGtkPrintNativeData* native = JobData(dc);
    GtkPrintContext* context = native ? native->GetPrintContext() : nullptr;
    if (!context)
        return std::nullopt;
    // Belongs to the context and must not be freed.
    GtkPageSetup* setup = gtk_print_context_get_page_setup(context);
    const PageMargins pageSetup{gtk_page_setup_get_left_margin(setup, GTK_UNIT_POINTS),
                                gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS),
                                gtk_page_setup_get_right_margin(setup, GTK_UNIT_POINTS),
                                gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_POINTS)};

    // GTK knows the printer's margins once its dialog has read the printer's
    // details; printing without the dialog, ask CUPS for the queue's.
    std::optional<PageMargins> printer;
    double top = 0, bottom = 0, left = 0, right = 0;
    // GTK fills top, bottom, left, right, whereas PageMargins is ordered left, top, right, bottom.
    if (gtk_print_context_get_hard_margins(context, &top, &bottom, &left, &right))
        printer = PageMargins{left, top, right, bottom};
    else if (const char* name = JobPrinter(*native); name && *name)
        printer = QueueMargins(name, gtk_page_setup_get_paper_width(setup, GTK_UNIT_MM),
                               gtk_page_setup_get_paper_height(setup, GTK_UNIT_MM));
    PaperArea paper;
    paper.width = gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS);
    paper.height = gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS);
    paper.margins = PrintableCorner(pageSetup, printer);
    return paper;
}

std::optional<PageMargins> PrintJobCorner(wxDC& dc)
{
    if (const std::optional<PaperArea> paper = PrintJobPaper(dc))
        return paper->margins;
    return std::nullopt;
}

PageMargins PreviewCorner(double widthMM, double heightMM, const wxString& printer)
{
    // The page setup wx gives a GTK print job: the paper with GTK's default margins.
    GtkPaperSize* paper = gtk_paper_size_new_custom("preview", "preview", widthMM, heightMM, GTK_UNIT_MM);
    const PageMargins pageSetup{gtk_paper_size_get_default_left_margin(paper, GTK_UNIT_POINTS),
                                gtk_paper_size_get_default_top_margin(paper, GTK_UNIT_POINTS),
                                gtk_paper_size_get_default_right_margin(paper, GTK_UNIT_POINTS),
                                gtk_paper_size_get_default_bottom_margin(paper, GTK_UNIT_POINTS)};
    gtk_paper_size_free(paper);
    // QueueMargins gets a bare pointer into this buffer, so the buffer is kept in a variable until
    // the call is over.
    const wxScopedCharBuffer name = printer.utf8_str();
    // An empty name is passed as null, which makes CUPS pick the default queue.
    return PrintableCorner(pageSetup, QueueMargins(printer.empty() ? nullptr : name.data(), widthMM, heightMM));
}

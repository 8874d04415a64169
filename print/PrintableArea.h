#pragma once

// Where the printable area of a page lies, as GTK and CUPS report it.

#include "print/CardCut.h"
#include "print/PageMapping.h"

#include <optional>
#include <vector>
#include <wx/defs.h>
#include <wx/string.h>

class wxConfigBase;
class wxDC;
class wxPrintData;

// On a page of a GTK print job (`dc` is its printer context, whose origin is the
// paper's corner): the printable area's corner, from the hard margins of the printer
// the job goes to (GTK's page setup where the printer tells none). Nothing for any
// other context.
std::optional<PageMargins> PrintJobCorner(wxDC& dc);
// The same job's paper in points with its printable margins on all four sides.
std::optional<PaperArea> PrintJobPaper(wxDC& dc);

// For a preview of a `widthMM` x `heightMM` page meant for `printer` (empty: the
// default printer): GTK's default page-setup margins and that printer's margins.
PageMargins PreviewCorner(double widthMM, double heightMM, const wxString& printer);

// The margins CUPS reports for that paper on the queue `printer` (null: the default
// queue); nothing when there is no such queue, paper or scheduler.
std::optional<PageMargins> QueueMargins(const char* printer, double widthMM, double heightMM);

// Stops the GTK print job `dc` draws for, before anything is sent to the printer.
void CancelPrintJob(wxDC& dc);

// While it lives, GTK print jobs that show the print dialog are named `name` in the
// print queue (GTK's default is "<program> job #N").
class PrintJobName
{
public:
    explicit PrintJobName(const wxString& name);
    ~PrintJobName();
    PrintJobName(const PrintJobName&) = delete;
    PrintJobName& operator=(const PrintJobName&) = delete;

private:
    unsigned m_signal = 0;
    unsigned long m_hook = 0;
};

// The name of the printer a GTK print job (`dc` its printer context) goes to;
// empty for any other context.
wxString PrintJobPrinter(wxDC& dc);

// The print system's default queue; empty when there is none.
wxString DefaultPrinterName();

// The printer a preview shows the page of: the one its print settings name, else the
// one printed to last (as `calibrations` records it; may be null), else the default
// queue. Empty when none of them is known.
wxString PreviewPrinter(const wxString& named, wxConfigBase* calibrations);

// The print settings a preview starts from, given the program's `settings`: the
// printer PreviewPrinter names, on the paper printed on last (as `calibrations`
// records it), or else the one a print goes on, unless `settings` name a paper.
wxPrintData PreviewPrintData(const wxPrintData& settings, wxConfigBase* calibrations);

// The paper of the preview settings `preview` in points, with the printable area of
// their printer as the preview shows it; nothing when they name no printer or a
// paper wx has no size for.
std::optional<PaperArea> PreviewPaper(const wxPrintData& preview);

// The paper a GTK print job goes on when the print settings name none (the locale's
// paper, whatever the printer's own default), as wx names it; wxPAPER_NONE when wx
// has no name for it.
wxPaperSize DefaultPrintPaper();

// The queues the print system knows, by name.
std::vector<wxString> KnownPrinters();

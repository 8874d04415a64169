#pragma once

// Where the printable area of a page lies, as GTK and CUPS report it.

#include "print/PageMapping.h"

#include <optional>
#include <vector>
#include <wx/defs.h>
#include <wx/string.h>

class wxConfigBase;
class wxDC;

// On a page of a GTK print job (`dc` is its printer context, whose origin is the
// paper's corner): the printable area's corner from GTK's page setup and the hard
// margins of the printer the job goes to. Nothing for any other context.
std::optional<PageMargins> PrintJobCorner(wxDC& dc);

// For a preview of a `widthMM` x `heightMM` page meant for `printer` (empty: the
// default printer): GTK's default page-setup margins and that printer's margins.
PageMargins PreviewCorner(double widthMM, double heightMM, const wxString& printer);

// The margins CUPS reports for that paper on the queue `printer` (null: the default
// queue); zero when there is no such queue or no scheduler.
PageMargins QueueMargins(const char* printer, double widthMM, double heightMM);

// The name of the printer a GTK print job (`dc` its printer context) goes to;
// empty for any other context.
wxString PrintJobPrinter(wxDC& dc);

// The print system's default queue; empty when there is none.
wxString DefaultPrinterName();

// The printer a preview shows the page of: the one its print settings name, else the
// one printed to last (as `calibrations` records it; may be null), else the default
// queue. Empty when none of them is known.
wxString PreviewPrinter(const wxString& named, wxConfigBase* calibrations);

// The paper a GTK print job goes on when the print settings name none (the locale's
// paper, whatever the printer's own default), as wx names it; wxPAPER_NONE when wx
// has no name for it.
wxPaperSize DefaultPrintPaper();

// The queues the print system knows, by name.
std::vector<wxString> KnownPrinters();

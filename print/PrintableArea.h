#pragma once

// Where the printable area of a page lies, as GTK and CUPS report it.

#include "print/PageMapping.h"

#include <optional>
#include <vector>
#include <wx/string.h>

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

// The queues the print system knows, by name.
std::vector<wxString> KnownPrinters();

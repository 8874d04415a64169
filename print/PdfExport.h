#pragma once

// A label's page as a vector PDF: the printout drawn by wx's GTK printer into
// GTK's PDF export, so it is the very page a printer gets, with text as text,
// embedded fonts and pictures resampled at ExportDpi.

#include <wx/string.h>

class wxPrintout;

enum class PdfPaper
{
    A4,
    Letter
};

constexpr int ExportDpi = 300;

// The page GTK's export draws on: borderless, or with GTK's default margins for the
// paper, as its "Print to File" printer has them.
enum class PdfMargins
{
    None,
    GtkDefault
};

// GTK's export of `printout`'s first page straight into `file` at `dpi` (not atomic;
// ExportPdf below is). False with *error saying why otherwise.
bool ExportPdfWithGtk(wxPrintout& printout, const wxString& file, PdfPaper paper, int dpi, PdfMargins margins,
                      wxString* error);

// Writes `printout`'s first page on a borderless page of `paper` to `path`, all
// or nothing: the file is replaced only once the whole PDF was made. False with
// *error saying why otherwise.
bool ExportPdf(wxPrintout& printout, const wxString& path, PdfPaper paper, wxString* error);

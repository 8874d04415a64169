#pragma once

// A label's page as a vector PDF: the printout drawn by wx's GTK printer into
// GTK's PDF export, so it is the very page a printer gets, with text as text,
// embedded fonts and pictures resampled at ExportDpi.

#include "print/CardCut.h"

#include <string>
#include <wx/defs.h>
#include <wx/string.h>

class wxConfigBase;
class wxPrintout;
class QPDF;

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

// The same on a borderless page of `widthPt` x `heightPt` points.
// The whole file of a document qpdf has read and changed.
std::string PdfBytes(QPDF& pdf);

bool ExportPageWithGtk(wxPrintout& printout, const wxString& file, double widthPt, double heightPt, int dpi,
                       wxString* error);

// Writes `printout`'s first page on a borderless page of `paper` to `path`, all
// or nothing: the file is replaced only once the whole PDF was made. False with
// *error saying why otherwise.
// `sharePictures`: pictures drawn more than once with the same pixels (one picture
// on two cards of a sheet) are kept once in the file.
bool ExportPdf(wxPrintout& printout, const wxString& path, PdfPaper paper, wxString* error,
               bool sharePictures = false);

// Makes identical pictures of the PDF in `bytes` one, each user pointing at it; false
// with *error when the PDF cannot be read.
bool ShareIdenticalPictures(std::string& bytes, wxString* error);

// The paper an export starts from: the print setup's `setUp` when it names A4 or US
// Letter, else the one chosen for the last export (kept in `config`, may be null),
// else the locale's paper for printing.
PdfPaper StartingExportPaper(wxPaperSize setUp, wxConfigBase* config);
void RememberExportPaper(wxConfigBase* config, PdfPaper paper);

// The paper as a borderless page: its size in points, no margins.
PaperArea PdfPage(PdfPaper paper);

// The document title a PDF of `printout` gets: its title without a label's ".lbl".
wxString PdfTitle(const wxString& printoutTitle);

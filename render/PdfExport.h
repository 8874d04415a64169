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

// Writes `printout`'s first page on a borderless page of `paper` to `path`, all
// or nothing: the file is replaced only once the whole PDF was made. False with
// *error saying why otherwise.
bool ExportPdf(wxPrintout& printout, const wxString& path, PdfPaper paper, wxString* error);

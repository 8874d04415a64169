#pragma once

// File > Export for Print Shop: the card alone on a page of its trim size plus bleed
// and marks, drawn by the label's renderer without outline, fold lines or footer,
// with TrimBox, BleedBox and the label's name as title; optionally converted to
// CMYK by Ghostscript's pdfwrite.

#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/PrintShop.h"

#include <vector>
#include <wx/image.h>
#include <wx/string.h>

class LabelDocument;

// The print-shop page of one label, for GTK's PDF export.
class PrintShopPrintout : public MyPrintOut
{
public:
    PrintShopPrintout(const LabelDocument& doc, EntryStyles styles, const PrintShopOptions& options,
                      const wxString& title);

    bool OnPrintPage(int page) override;
    std::vector<PlacedCard> CardsOnPage() const override { return {}; }

    const PrintShopPage& Page() const { return m_page; }

private:
    const LabelDocument& m_doc;
    EntryStyles m_styles;
    PrintShopPage m_page;
};

// Draws the card as the print shop gets it (no outline, folds or footer; pictures into
// the bleed) on `page` on `dc`, which maps one logical unit to one point from the
// page's corner, then the page's marks.
void DrawPrintShopCard(wxDC& dc, const LabelDocument& doc, const EntryStyles& styles, const PrintShopPage& page);

// The texts of the card as drawn, measured on a scratch context at 72 points an inch.
std::vector<DrawnText> MeasureTexts(const LabelDocument& doc, const EntryStyles& styles);

// What a print shop would object to in this label exported with `options`.
std::vector<wxString> CheckForPrintShop(const LabelDocument& doc, const EntryStyles& styles,
                                        const PrintShopOptions& options);

// Ghostscript's program on the PATH; empty when it is not installed.
wxString GhostscriptProgram();

// Writes the print-shop PDF of `doc` to `path`, all or nothing; `title` is the PDF's
// document title. False with *error saying why.
bool ExportForPrintShop(const LabelDocument& doc, const EntryStyles& styles, const PrintShopOptions& options,
                        const wxString& path, const wxString& title, wxString* error);

// The steps after drawing, on their own (for the benchmark): the boxes and title set
// on the PDF `file` whose page is `page`, into `bytes`.
bool SetPrintShopBoxes(const wxString& file, const PrintShopPage& page, const wxString& title, std::string& bytes,
                       wxString* error);
// Ghostscript's pdfwrite from `in` to `out` in CMYK.
bool ConvertToCmyk(const wxString& in, const wxString& out, wxString* error);

// The card drawn as the print shop gets it, without marks, on white at `dpi`, with
// `bleedMM` of bleed around the trim (0: the trim alone).
wxImage CardImage(const LabelDocument& doc, const EntryStyles& styles, int dpi, double bleedMM);
// That picture as a PNG with its resolution written in (pHYs), all or nothing.
bool ExportCardImage(const LabelDocument& doc, const EntryStyles& styles, int dpi, double bleedMM,
                     const wxString& path, wxString* error);

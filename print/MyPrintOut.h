#pragma once

#include "print/CardCut.h"
#include "print/PageMapping.h"

#include <optional>
#include <vector>
#include <wx/docview.h>

class wxConfigBase;

// The one page of a label, for printing and print preview.
class MyPrintOut : public wxDocPrintout
{
public:
    // For creation by class name: title "Printout", nothing to draw.
    MyPrintOut();
    MyPrintOut(wxView* view, const wxString& title);

    bool OnPrintPage(int page) override;

    // Printing (not the preview): once the printer is chosen, a card that its
    // printable area would cut is printed only after the user says so; otherwise
    // the job is cancelled before anything reaches the printer.
    void OnPreparePrinting() override;
    // The user cancelled the job at the cut-card warning.
    bool WasCancelled() const { return m_cancelled; }
    // The paper a print job went on, once it has begun.
    std::optional<PaperArea> PrintedPaper() const { return m_printedPaper; }

    // The cards the page holds, by name, in points from the printable corner.
    struct PlacedCard
    {
        wxString name;
        LayoutRect card;
    };
    virtual std::vector<PlacedCard> CardsOnPage() const;

    // The label's view (a TextEditView) whose drawing is the page.
    wxView* GetTextEditView() const { return view; }

    // Sets the context up so that one logical unit is one point on the output,
    // point 0, 0 at the printable area's top-left corner: on paper, and on the
    // preview's page image at its zoom.
    // Then applies the calibration `calibrations` holds for the printer the page
    // goes to (the preview: the printer its print settings name, else the one
    // printed to last, else the default). Printing records that printer as the
    // last one printed to.
    void MapPointsToPage(wxDC& dc);

    // Where printer calibrations are kept; none (the default): printed uncalibrated.
    void SetCalibrations(wxConfigBase* calibrations) { m_calibrations = calibrations; }

private:
    // The printable area's corner seen from the context's origin, in points.
    PageMargins PrintableCorner(wxDC& dc, const PageGeometry& page);

    wxView* view = nullptr;
    // The printer the page goes to, for its calibration.
    wxString TargetPrinter(wxDC& dc);

    bool m_cancelled = false;
    std::optional<PaperArea> m_printedPaper;
    std::optional<PageMargins> m_previewCorner;
    std::optional<wxString> m_previewPrinter;
    wxConfigBase* m_calibrations = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MyPrintOut);
    wxDECLARE_NO_COPY_CLASS(MyPrintOut);
};

#include "print/MyPrintOut.h"

#include "label/LabelDocument.h"
#include "print/CutCardWarning.h"
#include "print/LabelRenderer.h"
#include "print/PrintableArea.h"
#include "print/PrinterCalibration.h"

#include <cmath>
#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/print.h>

wxIMPLEMENT_DYNAMIC_CLASS(MyPrintOut, wxDocPrintout);

MyPrintOut::MyPrintOut() : wxDocPrintout(nullptr, "Printout") {}

MyPrintOut::MyPrintOut(wxView* printView, const wxString& title)
    : wxDocPrintout(printView, title), view(printView)
{
}

void MyPrintOut::MapPointsToPage(wxDC& dc)
{
    // wxMM_POINTS would convert with the screen's resolution on GTK printer
    // contexts and shrink the card to a fraction of its size. Instead: device
    // pixels per point from the printer's resolution, times the ratio of the
    // context to the page (1 when printing, the zoom in the preview).
    PageGeometry page;
    int ppiX = 0;
    int ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    if (ppiX <= 0 || ppiY <= 0)
    {
        ppiX = dc.GetPPI().x;
        ppiY = dc.GetPPI().y;
    }
    page.ppiX = ppiX;
    page.ppiY = ppiY;
    GetPageSizePixels(&page.pageWidth, &page.pageHeight);
    dc.GetSize(&page.dcWidth, &page.dcHeight);
    page.printable = PrintableCorner(dc, page);

    PageMapping mapping = MapPointsToPrintableArea(page);
    if (m_calibrations)
    {
        const wxString printer = TargetPrinter(dc);
        if (!printer.empty())
        {
            mapping = Calibrate(mapping, CalibrationStore::Load(*m_calibrations, printer));
            if (!IsPreview())
                CalibrationStore::SetLastPrinter(*m_calibrations, printer);
        }
        // The preview shows the paper of the last print too.
        if (!IsPreview())
            if (const std::optional<PaperArea> paper = PrintJobPaper(dc))
                CalibrationStore::SetLastPaper(*m_calibrations, {int(std::lround(paper->width * 254 / 72)),
                                                                 int(std::lround(paper->height * 254 / 72))});
    }
    dc.SetMapMode(wxMM_TEXT);
    dc.SetUserScale(mapping.scaleX, mapping.scaleY);
    dc.SetDeviceOrigin(mapping.deviceOriginX, mapping.deviceOriginY);
}

PageMargins MyPrintOut::PrintableCorner(wxDC& dc, const PageGeometry& page)
{
    // GTK's printer context starts at the paper's corner.
    if (const std::optional<PageMargins> corner = PrintJobCorner(dc))
        return *corner;
    if (IsPreview())
    {
        // The preview's page is the whole paper too; it shows the printable area of
        // the printer the page would go to. Asked once: the preview redraws often.
        if (!m_previewCorner)
            m_previewCorner = PreviewCorner(page.pageWidth * 25.4 / page.ppiX, page.pageHeight * 25.4 / page.ppiY,
                                            TargetPrinter(dc));
        return *m_previewCorner;
    }
    // Elsewhere wx's own convention: the paper relative to the printable area.
    const wxRect paper = GetPaperRectPixels();
    return {-paper.x * 72.0 / page.ppiX, -paper.y * 72.0 / page.ppiY};
}

wxString MyPrintOut::TargetPrinter(wxDC& dc)
{
    if (IsPreview())
    {
        // Asked once, like the corner: the print system is a round trip away. With
        // no printer named, the one printed to last, where the user's page went.
        if (!m_previewPrinter)
            m_previewPrinter =
                PreviewPrinter(GetPreview()->GetPrintDialogData().GetPrintData().GetPrinterName(), m_calibrations);
        return *m_previewPrinter;
    }
    return PrintJobPrinter(dc);
}

std::vector<MyPrintOut::PlacedCard> MyPrintOut::CardsOnPage() const
{
    auto* doc = view ? wxDynamicCast(view->GetDocument(), LabelDocument) : nullptr;
    if (!doc)
        return {};
    return {{doc->GetUserReadableName(), LabelLayout::Compute(LabelRenderer::LayoutInput(*doc)).card}};
}

void MyPrintOut::OnPreparePrinting()
{
    wxDC* dc = GetDC();
    if (IsPreview() || !dc)
        return;
    // GTK's export to a PDF names no printer: its caller checks the paper itself.
    const wxString printer = PrintJobPrinter(*dc);
    const std::optional<PaperArea> paper = PrintJobPaper(*dc);
    if (!paper || printer.empty())
        return;
    m_printedPaper = paper;
    PrinterCalibration calibration;
    if (m_calibrations)
        calibration = CalibrationStore::Load(*m_calibrations, printer);
    std::vector<NamedCardCuts> cards;
    for (const PlacedCard& placed : CardsOnPage())
        cards.push_back({placed.name, CardCuts(placed.card, *paper, calibration)});
    if (!CutCardWarning::Confirm(wxTheApp->GetTopWindow(), CutCardsMessage(cards, false), false))
    {
        m_cancelled = true;
        CancelPrintJob(*dc);
    }
}

bool MyPrintOut::OnPrintPage(int)
{
    wxDC* dc = GetDC();
    if (!dc || m_cancelled)
        return true;
    MapPointsToPage(*dc);
    if (view)
        view->OnDraw(dc);
    return true;
}

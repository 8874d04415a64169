/*
 * Draws a page of rulers, a cross and a card outline whose printed distances can be compared with
 * the figures beside them. Positions come in millimetres from CalibrationPage and are turned into
 * points. Lines go first, through TenthPoints, which shrinks the scale for finer placement; the
 * text follows in whole points once that object has put the scale back.
 */
#include "print/CalibrationPrintout.h"

#include "print/PrinterCalibration.h"

#include <cmath>
#include <wx/dc.h>
#include <wx/intl.h>

namespace
{
// 72 points to the inch over 25.4 mm to the inch, about 2.835 points per millimetre.
constexpr double PointsPerMM = 72 / 25.4;

// Rounds to a whole point, which is fine for text but too coarse for the ruler: ticks at 1, 2, 3
// and 4 mm would land on 3, 6, 9 and 11.
int Pt(double mm)
{
    return int(std::lround(mm * PointsPerMM));
}

// Lines in logical points but at a fraction of a point: in tenths, scaled down.
class TenthPoints
{
public:
    explicit TenthPoints(wxDC& dc) : m_dc(dc)
    {
        // The scale in force is saved first, so the object must be made after the page mapping is
        // set. The pen is not restored later, the scale is.
        dc.GetUserScale(&m_x, &m_y);
        dc.SetUserScale(m_x / 10, m_y / 10);
        dc.SetPen(wxPen(*wxBLACK, 3)); // 0.3 pt: fine enough to measure against
    }
    ~TenthPoints() { m_dc.SetUserScale(m_x, m_y); }
    TenthPoints(const TenthPoints&) = delete;
    TenthPoints& operator=(const TenthPoints&) = delete;

    void Line(double x1mm, double y1mm, double x2mm, double y2mm)
    {
        m_dc.DrawLine(T(x1mm), T(y1mm), T(x2mm), T(y2mm));
    }

private:
    // Works to a tenth of a point: 1 mm becomes 28 units, or 2.8 points.
    static int T(double mm) { return int(std::lround(mm * PointsPerMM * 10)); }
    wxDC& m_dc;
    double m_x = 1, m_y = 1;
};
} // namespace

CalibrationPrintout::CalibrationPrintout() : MyPrintOut(nullptr, _("Calibration page")) {}

bool CalibrationPrintout::OnPrintPage(int)
{
    // Returning true without a context lets the job go on; false would make wxWidgets cancel it.
    wxDC* dc = GetDC();
    if (!dc)
        return true;
    // Comes before the scale and origin are read and before any drawing, since all of that counts
    // in points.
    MapPointsToPage(*dc);
    namespace P = CalibrationPage;
    // The printable corner seen from the paper's, for the annotations.
    double scaleX = 1, scaleY = 1;
    dc->GetUserScale(&scaleX, &scaleY);
    // Device pixels over the scale give points, then millimetres: an origin of 100 pixels at 600
    // dpi (scale 8.333) is 12 points, or 4.23 mm.
    const double cornerX = dc->GetDeviceOrigin().x / scaleX / PointsPerMM;
    const double cornerY = dc->GetDeviceOrigin().y / scaleY / PointsPerMM;

    {
        TenthPoints lines(*dc);
        // Horizontal ruler: a tick every millimetre, longer every 5 and 10.
        lines.Line(P::RulerX, P::RulerY, P::RulerX + P::RulerLength, P::RulerY);
        lines.Line(P::VerticalRulerX, P::VerticalRulerTop, P::VerticalRulerX, P::VerticalRulerTop + P::RulerLength);
        // Inclusive bound, so the end of the ruler gets its tick too.
        for (int mm = 0; mm <= int(P::RulerLength); ++mm)
        {
            // Tens are tested first because they are multiples of 5 as well: 20 gives 5 mm, 15
            // gives 3.5 and 7 gives 2.
            const double tick = mm % 10 == 0 ? 5 : mm % 5 == 0 ? 3.5 : 2;
            lines.Line(P::RulerX + mm, P::RulerY, P::RulerX + mm, P::RulerY - tick);
            lines.Line(P::VerticalRulerX, P::VerticalRulerTop + mm, P::VerticalRulerX + tick,
                       P::VerticalRulerTop + mm);
        }
        // The cross.
        lines.Line(P::CrossX - P::CrossArm, P::CrossY, P::CrossX + P::CrossArm, P::CrossY);
        lines.Line(P::CrossX, P::CrossY - P::CrossArm, P::CrossX, P::CrossY + P::CrossArm);
        // The card's outline and its 10 mm grid.
        const double right = P::CardX + P::CardWidth, bottom = P::CardY + P::CardHeight;
        lines.Line(P::CardX, P::CardY, right, P::CardY);
        lines.Line(right, P::CardY, right, bottom);
        lines.Line(right, bottom, P::CardX, bottom);
        lines.Line(P::CardX, bottom, P::CardX, P::CardY);
        // Starts one step in and stops short of the edge, so the outline is not drawn twice.
        for (double x = P::CardX + P::Grid; x < right; x += P::Grid)
            lines.Line(x, P::CardY, x, bottom);
        for (double y = P::CardY + P::Grid; y < bottom; y += P::Grid)
            lines.Line(P::CardX, y, right, y);
    }

    // Selected after the block above has closed; at the tenth scale the text would come out ten
    // times too small.
    dc->SetFont(wxFont(wxFontInfo(7).FaceName("Liberation Sans")));
    dc->SetTextForeground(*wxBLACK);
    for (int cm = 0; cm <= int(P::RulerLength) / 10; ++cm)
    {
        dc->DrawText(wxString::Format("%d", cm * 10), Pt(P::RulerX + cm * 10) - 3, Pt(P::RulerY) + 2);
        // The 6 mm offset clears the longest tick, 5 mm.
        dc->DrawText(wxString::Format("%d", cm * 10), Pt(P::VerticalRulerX + 6), Pt(P::VerticalRulerTop + cm * 10) - 4);
    }
    dc->DrawText(wxString::Format(_("This ruler should measure %.1f mm."), P::RulerLength), Pt(P::RulerX),
                 Pt(P::RulerY + 6));
    dc->DrawText(wxString::Format(_("This ruler should measure %.1f mm."), P::RulerLength),
                 Pt(P::VerticalRulerX - 20), Pt(P::VerticalRulerTop + P::RulerLength + 4));
    // Drawing positions count from the printable corner, so the corner's own offset is added to
    // give distances from the paper's edge.
    dc->DrawText(wxString::Format(_("Cross: %.1f mm from the paper's left edge, %.1f mm from its top edge."),
                                  cornerX + P::CrossX, cornerY + P::CrossY),
                 Pt(P::CrossX + P::CrossArm + 2), Pt(P::CrossY - P::CrossArm - 4));
    dc->DrawText(wxString::Format(_("Card: %.1f x %.1f mm, grid %.0f mm;"), P::CardWidth, P::CardHeight, P::Grid),
                 Pt(P::CardX + 2), Pt(P::CardY + P::CardHeight + 1));
    dc->DrawText(wxString::Format(_("left edge %.1f mm from the paper's left edge, top edge %.1f mm from its top edge."),
                                  cornerX + P::CardX, cornerY + P::CardY),
                 Pt(P::CardX + 2), Pt(P::CardY + P::CardHeight + 4.5));
    dc->DrawText(_("Measure with a ruler and type the distances into the Printer calibration dialog."), Pt(P::RulerX),
                 Pt(P::RulerY + 14));
    return true;
}

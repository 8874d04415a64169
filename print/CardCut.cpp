/*
 * Maps a laid-out card onto the paper in points, measures how far each side sticks out, and puts
 * the result into words. CardCuts gives a list that stays empty when the card fits. DescribeCuts
 * and CutCardsMessage both pass such lists through Describe, so they share one wording, and empty
 * lists end as an empty text.
 */
#include "print/CardCut.h"

#include <cmath>
#include <wx/intl.h>

namespace
{
constexpr double PointsPerMM = 72 / 25.4;
constexpr double Tolerance = 0.01;

wxString EdgeName(CardEdge edge)
{
    switch (edge)
    {
    case CardEdge::Left:
        return _("left edge");
    case CardEdge::Top:
        return _("top edge");
    case CardEdge::Right:
        return _("right edge");
    case CardEdge::Bottom:
        return _("bottom edge");
    }
    return wxString();
}
} // namespace

std::vector<CardCut> CardCuts(const LayoutRect& card, const PaperArea& paper, const PrinterCalibration& calibration)
{
    // Where the printer puts a point p of the page, seen from the paper's corner: the
    // calibration scales about the printable corner, then shifts.
    const PageMargins& m = paper.margins;
    // scaleX is a percentage, so 100 keeps p, and offsetX is in millimetres: an offset of 1 moves
    // the card right by about 2.83 points.
    auto onPaperX = [&](double p) { return m.left + calibration.offsetX * PointsPerMM + p * calibration.scaleX / 100; };
    auto onPaperY = [&](double p) { return m.top + calibration.offsetY * PointsPerMM + p * calibration.scaleY / 100; };
    const double left = onPaperX(card.x), right = onPaperX(card.x + card.width);
    const double top = onPaperY(card.y), bottom = onPaperY(card.y + card.height);

    std::vector<CardCut> cuts;
    auto check = [&](CardEdge edge, double beyondPrintable, double beyondPaper) {
        if (beyondPrintable > Tolerance)
            cuts.push_back({edge, beyondPrintable, beyondPaper > Tolerance});
    };
    check(CardEdge::Left, m.left - left, -left);
    check(CardEdge::Top, m.top - top, -top);
    // On a paper 595 wide with a right margin of 12, a card ending at 588 gives 588 - 583 = 5, a
    // cut, and 588 - 595 = -7, so it is still on the paper.
    check(CardEdge::Right, right - (paper.width - m.right), right - paper.width);
    check(CardEdge::Bottom, bottom - (paper.height - m.bottom), bottom - paper.height);
    return cuts;
}

namespace
{
wxString Describe(const std::vector<CardCut>& cuts, bool paperOnly)
{
    wxString text;
    for (const CardCut& cut : cuts)
    {
        if (!text.empty())
            text += "\n";
        // cut.points is measured from the printable area, so the paper-only wording gives the
        // distance off the paper for cuts found with zero margins.
        const wxString format = paperOnly      ? _("%s: %.1f mm (%.0f pt) off the paper")
                                : cut.offPaper ? _("%s: %.1f mm (%.0f pt) beyond the printable area, off the paper")
                                               : _("%s: %.1f mm (%.0f pt) beyond the printable area");
        // Points round up, so 4.2 reads as 5; the 1e-9 keeps a 5 with floating-point noise from
        // reading as 6.
        text += wxString::Format(format, EdgeName(cut.edge), cut.points / PointsPerMM, std::ceil(cut.points - 1e-9));
    }
    return text;
}
} // namespace

wxString DescribeCuts(const std::vector<CardCut>& cuts)
{
    return Describe(cuts, false);
}

wxString CutCardsMessage(const std::vector<NamedCardCuts>& cards, bool paperOnly)
{
    wxString text;
    int cut = 0;
    // Counted before any text is built, because the heading's singular or plural and the card
    // names depend on it.
    for (const NamedCardCuts& card : cards)
        cut += card.cuts.empty() ? 0 : 1;
    if (cut == 0)
        return text;
    text = cut == 1 ? (paperOnly ? _("The card does not fit on the paper:") : _("The printer would cut the card:"))
                    : (paperOnly ? _("Some cards do not fit on the paper:") : _("The printer would cut some cards:"));
    for (const NamedCardCuts& card : cards)
    {
        if (card.cuts.empty())
            continue;
        text += "\n\n";
        if (cut > 1)
            text += card.name + "\n";
        text += Describe(card.cuts, paperOnly);
    }
    return text;
}

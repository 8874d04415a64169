#pragma once

// Whether a card fits where it goes: inside what a printer can print on its paper,
// or inside a PDF's page. Display-free, so the warning before printing or exporting
// and the label check can share it.

#include "print/LabelLayout.h"
#include "print/PageMapping.h"
#include "print/PrinterCalibration.h"

#include <vector>
#include <wx/string.h>

// A paper in points and the margins of its printable area.
struct PaperArea
{
    double width = 0;
    double height = 0;
    PageMargins margins;
};

enum class CardEdge
{
    Left,
    Top,
    Right,
    Bottom
};

// One edge of a card beyond the printable area: by how many points, and whether
// it leaves the paper itself.
struct CardCut
{
    CardEdge edge = CardEdge::Left;
    double points = 0;
    bool offPaper = false;

    bool operator==(const CardCut& o) const
    {
        return edge == o.edge && points == o.points && offPaper == o.offPaper;
    }
};

// The card `card` (points from the printable corner, as the layout places it)
// printed on `paper` with `calibration`: the edges that would be cut, left, top,
// right, bottom. Less than a hundredth of a point is no cut.
std::vector<CardCut> CardCuts(const LayoutRect& card, const PaperArea& paper,
                              const PrinterCalibration& calibration = PrinterCalibration{});

// One line per cut, e.g. "right edge: 1.8 mm (5 pt) beyond the printable area".
wxString DescribeCuts(const std::vector<CardCut>& cuts);

// A card that would be cut: whose it is and which edges.
struct NamedCardCuts
{
    wxString name;
    std::vector<CardCut> cuts;
};

// The warning's text for the cards that would be cut, one paragraph per card (its
// name first when there are several); empty when none would. `paper` says whether
// only the paper's edges count (a PDF) or the printer's reach.
wxString CutCardsMessage(const std::vector<NamedCardCuts>& cards, bool paperOnly);

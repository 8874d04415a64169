/*
 * Finds which placed text lies under a point, gives the box of such a text and names it for the
 * user. HitTestCard walks the layout's placements and asks CardHitBox for each box, so a hit and
 * its box cannot disagree.
 */
#include "print/CardHitTest.h"

#include <wx/intl.h>

namespace
{
// The area sets the horizontal extent, the caller the vertical one. A whole-card text is inset 3
// points a side: a card at x 9, 288 wide, gives x 12 and width 282.
LayoutRect AreaBox(const LabelLayout& layout, TextArea area, int y, int height)
{
    switch (area)
    {
    case TextArea::LeftBox:
        return {layout.leftBox.x, y, layout.leftBox.width, height};
    case TextArea::RightBox:
        return {layout.rightBox.x, y, layout.rightBox.width, height};
    case TextArea::Card:
        break;
    }
    return {layout.card.x + 3, y, layout.card.width - 6, height};
}

bool Contains(const LayoutRect& r, double x, double y)
{
    return r.width > 0 && r.height > 0 && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The details field is disabled on a DAT label, so its texts are not offered there
// even where a DAT label still draws them.
bool Offered(const LabelLayout& layout, int entry)
{
    // The layout carries no DAT flag; having fewer front rows than Entry::Rows is what tells a DAT
    // label here.
    return !(layout.frontRows < Entry::Rows && entry == Entry::Details);
}
} // namespace

LayoutRect CardHitBox(const LabelLayout& layout, const CardHit& hit)
{
    if (!Offered(layout, hit.entry))
        return {};
    // The part selects the list to search, since a title can stand both in the header and on the
    // spine with the same entry number.
    switch (hit.part)
    {
    case CardPart::Header:
        for (const TextPlacement& p : layout.header)
            if (p.entry == hit.entry)
                return AreaBox(layout, p.area, p.y, CardHeaderHeight);
        break;
    case CardPart::Row:
        for (const TextPlacement& p : layout.rows)
            if (p.entry == hit.entry)
                return AreaBox(layout, p.area, p.y, CardRowHeight);
        break;
    case CardPart::Spine:
        for (const SpinePlacement& p : layout.spine)
            if (p.entry == hit.entry)
                return {layout.card.x, p.y, layout.card.width, CardSpineHeight};
        break;
    }
    // An entry that is not placed gets a zero-sized box, which Contains rejects.
    return {};
}

std::optional<CardHit> HitTestCard(const LabelLayout& layout, double x, double y)
{
    for (const TextPlacement& p : layout.header)
    {
        const CardHit hit{p.entry, CardPart::Header};
        if (Contains(CardHitBox(layout, hit), x, y))
            return hit;
    }
    for (const TextPlacement& p : layout.rows)
    {
        const CardHit hit{p.entry, CardPart::Row};
        if (Contains(CardHitBox(layout, hit), x, y))
            return hit;
    }
    for (const SpinePlacement& p : layout.spine)
    {
        const CardHit hit{p.entry, CardPart::Spine};
        if (Contains(CardHitBox(layout, hit), x, y))
            return hit;
    }
    return std::nullopt;
}

wxString CardHitName(const CardHit& hit)
{
    const int e = hit.entry;
    if (Entry::IsHeader(e))
    {
        const wxString which = e == Entry::Title ? _("Title") : _("Details");
        if (hit.part == CardPart::Spine)
            return wxString::Format(_("Spine, %s"), which.Lower());
        return which;
    }
    const bool front = e < Entry::BackLeft(0);
    // Counts from the start of the side, where the left list's Entry::Rows entries are followed by
    // the right list's. An index of Entry::Rows + 2 is therefore right, row 3.
    const int index = e - (front ? Entry::FrontLeft(0) : Entry::BackLeft(0));
    const bool left = index < Entry::Rows;
    const int row = index % Entry::Rows + 1;
    return wxString::Format(_("%s, %s list, row %d"), front ? _("Front") : _("Back"), left ? _("left") : _("right"),
                            row);
}

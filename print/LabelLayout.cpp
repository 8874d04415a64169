/*
 * Turns a label's options, and which texts and pictures it has, into finished coordinates without
 * drawing or measuring anything. Compute places the card first and offsets everything else from
 * its corner, so moving the card moves the whole label. The alignment and fitting methods read the
 * fields Compute filled in, and take text widths measured by the caller. The picture size methods
 * run Compute on sample labels instead of keeping their own numbers, so they follow a change to
 * the picture rectangles by themselves.
 */
#include "print/LabelLayout.h"

#include <algorithm>

namespace
{
// CardRowHeight in print/CardHitTest.h holds the same 9; change both together, or hits stop
// matching the drawn rows.
constexpr int RowPitch = 9;
// Rows starting at 227 end at 227 + 5 * 9 = 272, just inside the normal card's 273 points; a sixth
// would run off it.
constexpr int NormalBackRows = 5;
// Rows starting at 191 end at 209 of the card's 216 points; a third would reach 218.
constexpr int DatBackRows = 2;

LayoutRect PlaceCard(const LabelLayoutInput& in, bool dat, bool fullSheet)
{
    if (dat)
        return {9, 9, 207, 216}; // the sheet position does not apply to DAT labels
    const int height = fullSheet ? 404 : 273;
    // A hand-edited file may set several corners: the first one in this order wins.
    if (in.layout.topLeft)
        return {0, 72, 288, height};
    if (in.layout.topRight)
        return {288, 72, 288, height};
    if (in.layout.bottomLeft)
        return {0, 432, 288, height};
    if (in.layout.bottomRight)
        return {288, 432, 288, height};
    return {9, 9, 288, height};
}
} // namespace

LabelLayout LabelLayout::Compute(const LabelLayoutInput& in)
{
    // A DAT label has no full-sheet form; DAT wins when both flags are set.
    const bool dat = in.layout.datLabel;
    const bool fullSheet = in.layout.fullSheet && !dat;

    LabelLayout l;
    l.card = PlaceCard(in, dat, fullSheet);
    const int x0 = l.card.x;
    const int y0 = l.card.y;
    const int w = l.card.width;
    const int h = l.card.height;
    // Integer division: 288 gives 144, but the DAT width of 207 gives 103 and leaves a spare point
    // on the right.
    const int hw = w / 2;
    l.halfWidth = hw;
    l.frontRows = dat ? 14 : Entry::Rows;
    l.leftBox = {x0 + 3, dat ? w - 6 : hw - 6};
    l.rightBox = {x0 + hw + 3, dat ? 0 : hw - 6};

    const int fold1 = y0 + (dat ? 153 : 188);
    const int fold2 = y0 + (dat ? 189 : 224);

    // The back rectangles reach past the outline and the spine overlaps the second
    // fold by a point; kept as they are so the printed output stays the same.
    const auto& pic = in.picture;
    if (dat)
    {
        if (pic[SlotFront])
            l.pictures.push_back({SlotFront, {x0, y0, w, 153}});
        if (pic[SlotSpine])
            l.pictures.push_back({SlotSpine, {x0, y0 + 154, w, 36}});
        if (pic[SlotBack])
            l.pictures.push_back({SlotBack, {x0, y0 + 191, w, h - 189}});
    }
    else
    {
        // The front picture gives up its right half only when a front right picture is there to
        // fill it; the back pair works the same way.
        if (pic[SlotFront])
            l.pictures.push_back({SlotFront, {x0, y0, pic[SlotFrontRight] ? hw : w, 188}});
        if (pic[SlotFrontRight])
            l.pictures.push_back({SlotFrontRight, {x0 + hw, y0, hw, 188}});
        if (pic[SlotSpine])
            l.pictures.push_back({SlotSpine, {x0, y0 + 189, w, 36}});
        if (pic[SlotBack])
            l.pictures.push_back({SlotBack, {x0, y0 + 226, pic[SlotBackRight] ? hw : w, h - 224}});
        if (pic[SlotBackRight])
            l.pictures.push_back({SlotBackRight, {x0 + hw, y0 + 225, hw, h - 224}});
    }

    l.frontFold = {x0 + w - 1, fold1, x0, fold1};
    // Starts at the first row rather than the card's top, so a single header text can run across
    // the full width above it.
    if (!dat && !in.layout.frontHideLine)
        l.frontSeparator = LayoutLine{x0 + hw, y0 + 20, x0 + hw, fold1};
    l.backFold = {x0 + w - 1, fold2, x0, fold2};
    if (!dat && !in.layout.backHideLine)
        l.backSeparator = LayoutLine{x0 + hw, fold2, x0 + hw, y0 + h - 1};

    // Details never count on a DAT label, so an empty DAT title falls back to the
    // two-box layout and its details are still drawn there.
    const bool title = in.hasTitle;
    const bool details = in.hasDetails && !dat;
    // Both also stands for a label with neither text: the two entries are then still placed, each
    // in its own box.
    if (title && !details)
        l.headerMode = HeaderMode::TitleOnly;
    else if (details && !title)
        l.headerMode = HeaderMode::DetailsOnly;
    else
        l.headerMode = HeaderMode::Both;

    l.headerY = y0 + 2;
    const int n = l.frontRows;
    switch (l.headerMode)
    {
    case HeaderMode::Both:
        l.header.push_back({Entry::Title, TextArea::LeftBox, l.headerY});
        l.header.push_back({Entry::Details, TextArea::RightBox, l.headerY});
        // On a DAT label n is 14, so the two lines start at 153 and 171, between the folds at 153
        // and 189. A single text uses n + 4 and starts midway, at 162.
        l.spine.push_back({Entry::Title, y0 + RowPitch * (n + 3)});
        l.spine.push_back({Entry::Details, y0 + RowPitch * (n + 5)});
        break;
    case HeaderMode::TitleOnly:
        l.header.push_back({Entry::Title, TextArea::Card, l.headerY});
        l.spine.push_back({Entry::Title, y0 + RowPitch * (n + 4)});
        break;
    case HeaderMode::DetailsOnly:
        l.header.push_back({Entry::Details, TextArea::Card, l.headerY});
        l.spine.push_back({Entry::Details, y0 + RowPitch * (n + 4)});
        break;
    }

    // Left and right entries alternate row by row. The 14 DAT rows end at 20 + 14 * 9 = 146, above
    // the fold at 153.
    for (int r = 0; r < n; ++r)
    {
        const int y = y0 + 20 + RowPitch * r;
        l.rows.push_back({Entry::FrontLeft(r), TextArea::LeftBox, y});
        if (!dat)
            l.rows.push_back({Entry::FrontRight(r), TextArea::RightBox, y});
    }
    const int backTop = y0 + (dat ? 191 : 227);
    const int backRows = dat ? DatBackRows : (fullSheet ? Entry::Rows : NormalBackRows);
    for (int r = 0; r < backRows; ++r)
    {
        const int y = backTop + RowPitch * r;
        l.rows.push_back({Entry::BackLeft(r), TextArea::LeftBox, y});
        if (!dat)
            l.rows.push_back({Entry::BackRight(r), TextArea::RightBox, y});
    }

    l.footerY = y0 + h;
    l.footerLeftX = x0 + 3;
    l.footerRightEdge = x0 + w - 1;
    return l;
}

namespace
{
// Each rectangle a slot's picture takes: normal, full sheet and DAT, each with and
// without the right-hand pictures.
std::vector<LayoutRect> PictureRects(ImageSlot slot)
{
    std::vector<LayoutRect> rects;
    for (int size = 0; size < 3; ++size)
        for (bool rightPictures : {false, true})
        {
            LabelLayoutInput in;
            in.layout.fullSheet = size == 1;
            in.layout.datLabel = size == 2;
            in.picture.fill(true);
            // Overrides the fill above, so each size is computed once with and once without the
            // right-hand pictures. A right-hand slot has no rectangle in some of these layouts and
            // simply adds none.
            in.picture[SlotFrontRight] = in.picture[SlotBackRight] = rightPictures;
            for (const PicturePlacement& placed : LabelLayout::Compute(in).pictures)
                if (placed.slot == slot)
                    rects.push_back(placed.rect);
        }
    return rects;
}
} // namespace

LayoutRect LabelLayout::LargestPictureRect(ImageSlot slot)
{
    LayoutRect largest;
    for (const LayoutRect& rect : PictureRects(slot))
    {
        // Width and height are maximised separately and may come from different layouts, so the
        // result need not be a rectangle that is really drawn. x and y stay 0.
        largest.width = std::max(largest.width, rect.width);
        largest.height = std::max(largest.height, rect.height);
    }
    return largest;
}

PictureCrop LabelLayout::KeptProportions(ImageSlot slot)
{
    PictureCrop crop;
    for (const LayoutRect& rect : PictureRects(slot))
    {
        if (rect.width <= 0 || rect.height <= 0)
            continue;
        const wxSize size(rect.width, rect.height);
        // Proportions are compared by cross-multiplying, which avoids rounding; the wide type
        // keeps the products from overflowing. For the front slot, 144 x 188 ends up narrowest and
        // 288 x 188 widest.
        const long long w = size.x, h = size.y;
        // The first rectangle seeds both ends, so the comparisons below start from a real size.
        if (crop.IsEmpty())
            crop = {size, size};
        if (w * crop.narrowest.y < h * crop.narrowest.x)
            crop.narrowest = size;
        if (w * crop.widest.y > h * crop.widest.x)
            crop.widest = size;
    }
    return crop;
}

wxSize LabelLayout::PictureTarget(ImageSlot slot)
{
    const LayoutRect rect = LargestPictureRect(slot);
    // Adding 71 before dividing rounds up: 188 points need 1566.67 pixels and get 1567, while 288
    // points come out at exactly 2400.
    auto pixels = [](int points) { return (points * PictureDpi + 71) / 72; };
    return wxSize(pixels(rect.width), pixels(rect.height));
}

std::vector<LayoutLine> LabelLayout::Lines() const
{
    std::vector<LayoutLine> lines{frontFold};
    if (frontSeparator)
        lines.push_back(*frontSeparator);
    lines.push_back(backFold);
    if (backSeparator)
        lines.push_back(*backSeparator);
    return lines;
}

int LabelLayout::BoxTextX(const LayoutBox& box, wxTextAttrAlignment align, int w)
{
    switch (align)
    {
    case wxTEXT_ALIGNMENT_CENTRE:
        // Each half is truncated on its own: (width - w) / 2 would shift odd widths by a point.
        return box.x + box.width / 2 - w / 2;
    // Ends one point inside the box; FitRoom takes the same point off, so the two must change
    // together.
    case wxTEXT_ALIGNMENT_RIGHT:
        return box.x + box.width - w - 1;
    default:
        return box.x;
    }
}

int LabelLayout::CardTextX(wxTextAttrAlignment align, int w) const
{
    switch (align)
    {
    case wxTEXT_ALIGNMENT_CENTRE:
        // On a 288-point card this lies one point left of where SpineTextX centres the same text;
        // on the 207-point DAT card the two agree, because halfWidth is rounded down there.
        return card.x + card.width - halfWidth - w / 2 - 1;
    case wxTEXT_ALIGNMENT_RIGHT:
        return card.x + card.width - w - 4;
    default:
        return card.x + 3;
    }
}

int LabelLayout::TextX(TextArea area, wxTextAttrAlignment align, int w) const
{
    switch (area)
    {
    case TextArea::LeftBox:
        return BoxTextX(leftBox, align, w);
    case TextArea::RightBox:
        return BoxTextX(rightBox, align, w);
    case TextArea::Card:
        break;
    }
    return CardTextX(align, w);
}

int LabelLayout::SpineTextX(int w) const
{
    return card.x + halfWidth - w / 2;
}

int LabelLayout::FooterRightX(int w) const
{
    return footerRightEdge - w;
}

LayoutBox LabelLayout::FitBox(TextArea area) const
{
    switch (area)
    {
    case TextArea::LeftBox:
        return leftBox;
    case TextArea::RightBox:
        return rightBox;
    case TextArea::Card:
        break;
    }
    // A card 288 wide at x = 9 gives 12 to 293, the same ends CardTextX uses for left and right
    // alignment.
    return {card.x + 3, card.width - 7};
}

LayoutBox LabelLayout::SpineBox() const
{
    return {card.x + 3, card.width - 6};
}

int LabelLayout::FitRoom(TextArea area, wxTextAttrAlignment align) const
{
    // A right-aligned text in a box ends a point inside it.
    const LayoutBox box = FitBox(area);
    // A right-aligned text across the card needs no extra point, because FitBox already leaves out
    // its inset of 4.
    const bool endsInside = area != TextArea::Card && align == wxTEXT_ALIGNMENT_RIGHT;
    // The right box of a DAT label has no width, so right alignment would give -1 without the
    // lower limit. A 138-point box gives 137 for right alignment and 138 otherwise.
    return std::max(0, box.width - (endsInside ? 1 : 0));
}

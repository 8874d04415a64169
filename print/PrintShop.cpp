/*
 * Works out the geometry of a print-shop page and lists what in a label would print badly.
 * PrintShopPage::For builds the page around the card, and TrimBox and BleedBox then convert its
 * fields into PDF coordinates. PrintShopProblems does not need that page: it checks texts and
 * pictures in the layout's own points. Both take the bleed from BleedPoints, so the checks and the
 * page agree on it. Nothing is kept between calls.
 */
#include "print/PrintShop.h"

#include <algorithm>
#include <cmath>
#include <wx/intl.h>

namespace
{
constexpr double PointsPerMM = 72 / 25.4;

double BleedPoints(const PrintShopOptions& options)
{
    // Tested before the clamp, which would let NaN through. Infinity also gets the default and not
    // the maximum. Otherwise 9 mm becomes 5 mm, or 14.17 points, and a negative bleed becomes 0.
    if (!std::isfinite(options.bleedMM))
        return PrintShopOptions::DefaultBleedMM * PointsPerMM;
    return std::clamp(options.bleedMM, 0.0, PrintShopOptions::MaxBleedMM) * PointsPerMM;
}

wxString SlotName(ImageSlot slot)
{
    switch (slot)
    {
    case SlotFront:
        return _("The front picture");
    case SlotFrontRight:
        return _("The front-right picture");
    case SlotSpine:
        return _("The spine picture");
    case SlotBack:
        return _("The back picture");
    case SlotBackRight:
        return _("The back-right picture");
    case SlotCount:
        break;
    }
    return wxString();
}
} // namespace

PrintShopPage PrintShopPage::For(const LabelLayout& layout, const PrintShopOptions& options, bool wholeMM)
{
    PrintShopPage page;
    page.card = layout.card;
    page.bleed = BleedPoints(options);
    // With the default 3 mm bleed and marks this is 8.5 + 3 + 14 + 4 = 29.5 points on each side;
    // without marks it is the bleed alone.
    const double margin = page.bleed + (options.marks ? MarkGap + MarkLength + Slug : 0);
    // Whole millimetres, as paper sizes go (wx's print data counts them so), the card
    // in the middle.
    auto round = [wholeMM](double points) {
        // The small allowance keeps rounding noise from adding a millimetre to a size that is
        // already whole. A 300 point wide card with 29.5 point margins needs 126.65 mm and gets
        // 127 mm, which is 360 points.
        return wholeMM ? std::ceil(points / PointsPerMM - 1e-6) * PointsPerMM : points;
    };
    page.width = round(layout.card.width + 2 * margin);
    page.height = round(layout.card.height + 2 * margin);
    // What the rounding added is split between both sides: the 300 point card on a 360 point page
    // starts at 30.
    page.trimX = (page.width - layout.card.width) / 2;
    page.trimY = (page.height - layout.card.height) / 2;
    if (!options.marks)
        return page;

    const double left = page.trimX, top = page.trimY;
    const double right = left + layout.card.width, bottom = top + layout.card.height;
    // Distances from the trim. With a bleed of 8.5 points a mark runs from 11.5 to 25.5 points
    // outside the card, so it stays clear of the bleed.
    const double near = page.bleed + MarkGap, far = near + MarkLength;
    // Crop marks: each corner's two edges continued outwards, beyond the bleed.
    for (const double y : {top, bottom})
    {
        page.marks.push_back({left - far, y, left - near, y});
        page.marks.push_back({right + near, y, right + far, y});
    }
    for (const double x : {left, right})
    {
        page.marks.push_back({x, top - far, x, top - near});
        page.marks.push_back({x, bottom + near, x, bottom + far});
    }
    // Fold marks: both fold lines continued outwards on either side.
    for (const LayoutLine& fold : {layout.frontFold, layout.backFold})
    {
        // Moves the fold from the layout onto the page, as ShiftY does. Only y1 is read, so folds
        // must be horizontal.
        const double y = fold.y1 - layout.card.y + top;
        page.marks.push_back({left - far, y, left - near, y});
        page.marks.push_back({right + near, y, right + far, y});
    }
    return page;
}

PdfBox PrintShopPage::TrimBox() const
{
    // The page counts y downwards and a PDF upwards, so top and bottom swap. On a page 500 high, a
    // card 400 high at trimY 40 has its bottom at 60 and its top at 460.
    return {trimX, height - trimY - card.height, trimX + card.width, height - trimY};
}

PdfBox PrintShopPage::BleedBox() const
{
    const PdfBox trim = TrimBox();
    return {trim[0] - bleed, trim[1] - bleed, trim[2] + bleed, trim[3] + bleed};
}

PictureBleed BleedOf(const LayoutRect& picture, const LayoutRect& card, double bleed)
{
    PictureBleed b;
    // Touching the edge is enough, but there is no tolerance: a picture starting just inside the
    // card gets no bleed on that side. Each side is decided alone.
    if (picture.x <= card.x)
        b.left = bleed;
    if (picture.y <= card.y)
        b.top = bleed;
    if (picture.x + picture.width >= card.x + card.width)
        b.right = bleed;
    if (picture.y + picture.height >= card.y + card.height)
        b.bottom = bleed;
    return b;
}

std::vector<wxString> PrintShopProblems(const LabelLayout& layout, const std::vector<DrawnText>& texts,
                                        const std::vector<DrawnPicture>& pictures, const PrintShopOptions& options)
{
    std::vector<wxString> problems;
    const double safe = SafeMarginMM * PointsPerMM;
    const LayoutRect& card = layout.card;
    const double folds[] = {double(layout.frontFold.y1), double(layout.backFold.y1)};
    for (const DrawnText& t : texts)
    {
        if (t.text.empty())
            continue;
        // Also true for text that runs past the trim. The margin of 2 mm is 5.67 points.
        const bool nearTrim = t.left < card.x + safe || t.right > card.x + card.width - safe ||
                              t.top < card.y + safe || t.bottom > card.y + card.height - safe;
        const bool nearFold = std::any_of(std::begin(folds), std::end(folds), [&](double fold) {
            // True when the text overlaps the band around the fold, so text crossing it counts
            // too. For a fold at 100 the band is 94.33 to 105.67.
            return t.top < fold + safe && t.bottom > fold - safe;
        });
        // A text gets one message at most, and the trim goes before the fold.
        if (nearTrim)
            problems.push_back(
                wxString::Format(_("\"%s\" is within %.0f mm of the trim."), t.text, SafeMarginMM));
        else if (nearFold)
            problems.push_back(
                wxString::Format(_("\"%s\" is within %.0f mm of a fold line."), t.text, SafeMarginMM));
    }
    const double bleed = BleedPoints(options);
    for (const DrawnPicture& p : pictures)
    {
        const PictureBleed b = BleedOf(p.rect, card, bleed);
        // The bleed counts because the picture's pixels have to cover it too: 600 pixels over 144
        // points are 300 per inch, but with 8.5 points of bleed on one side only 283.
        const double inchesWide = (p.rect.width + b.left + b.right) / 72.0;
        const double inchesHigh = (p.rect.height + b.top + b.bottom) / 72.0;
        // An empty rectangle would divide by zero below.
        if (inchesWide <= 0 || inchesHigh <= 0)
            continue;
        const double dpi = std::min(p.pixelWidth / inchesWide, p.pixelHeight / inchesHigh);
        // The number is rounded down for the message, so 299.7 reads as 299 and not as the 300 it
        // falls short of.
        if (dpi < MinPictureDpi)
            problems.push_back(wxString::Format(_("%s has %.0f pixels per inch; print shops ask for %.0f or more."),
                                                SlotName(p.slot), std::floor(dpi), MinPictureDpi));
    }
    return problems;
}

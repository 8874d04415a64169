#pragma once

// The page of a print-shop PDF: the card at its trim size with a bleed around it and
// room for crop and fold marks, the trim and bleed boxes, where pictures reach into
// the bleed, and what a print shop would object to. Display-free.

#include "print/LabelLayout.h"

#include <array>
#include <vector>
#include <wx/string.h>

struct PrintShopOptions
{
    static constexpr double DefaultBleedMM = 3;
    static constexpr double MaxBleedMM = 5;
    double bleedMM = DefaultBleedMM; // clamped to 0 .. MaxBleedMM
    bool marks = true;
    bool cmyk = false;
};

// A thin registration line of the marks, in points on the page.
struct MarkLine
{
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
};

// PDF boxes count from the page's bottom-left corner: left, bottom, right, top.
using PdfBox = std::array<double, 4>;

struct PrintShopPage
{
    static constexpr double MarkGap = 3;    // points between the bleed and a mark
    static constexpr double MarkLength = 14; // points
    static constexpr double MarkWidth = 0.25; // points
    static constexpr double Slug = 4; // points between the marks and the page's edge

    double width = 0; // the page, in points
    double height = 0;
    double trimX = 0; // where the card's trim starts on the page
    double trimY = 0;
    double bleed = 0; // points
    LayoutRect card; // the card as the label's layout places it
    std::vector<MarkLine> marks; // crop marks at the corners, then fold marks

    // How far the page's points are from the layout's: page = layout + shift.
    double ShiftX() const { return trimX - card.x; }
    double ShiftY() const { return trimY - card.y; }
    PdfBox TrimBox() const;
    PdfBox BleedBox() const;

    // `wholeMM`: the page rounded up to whole millimetres (a PDF page; wx's print data
    // counts paper in them), else exactly the trim and margins (a picture).
    static PrintShopPage For(const LabelLayout& layout, const PrintShopOptions& options, bool wholeMM = true);
};

// How far a picture reaches into the bleed on each side: the bleed wherever its
// rectangle touches (or passes) the card's outer edge on that side, else 0.
struct PictureBleed
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const PictureBleed& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
PictureBleed BleedOf(const LayoutRect& picture, const LayoutRect& card, double bleed);

// A text as drawn, in the layout's points.
struct DrawnText
{
    wxString text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A picture as drawn: its slot, rectangle and the pixels it has.
struct DrawnPicture
{
    ImageSlot slot = SlotFront;
    LayoutRect rect;
    int pixelWidth = 0;
    int pixelHeight = 0;
};

// Texts nearer than SafeMarginMM to the trim or a fold line, and pictures with fewer
// than MinPictureDpi pixels per inch over what they cover (bleed included), one
// message each.
constexpr double SafeMarginMM = 2;
constexpr double MinPictureDpi = 300;
std::vector<wxString> PrintShopProblems(const LabelLayout& layout, const std::vector<DrawnText>& texts,
                                        const std::vector<DrawnPicture>& pictures, const PrintShopOptions& options);

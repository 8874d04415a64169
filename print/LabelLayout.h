#pragma once

#include "label/LabelRecord.h"
#include "pictures/PictureFile.h"

#include <array>
#include <optional>
#include <vector>
#include <wx/textctrl.h>

// Where everything of a printed card goes, in integer points (1/72 inch) with the
// origin at the top-left of the printable area. Computed from the label's options and
// what it holds, so the geometry can be checked without a drawing context; the renderer
// walks it.

struct LayoutRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const LayoutRect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const LayoutRect& o) const { return !(*this == o); }
};

// A line drawn from (x1, y1) to (x2, y2); the direction matters to pixel-exact output.
struct LayoutLine
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    bool operator==(const LayoutLine& o) const
    {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
    bool operator!=(const LayoutLine& o) const { return !(*this == o); }
};

// A horizontal text box: entries are aligned inside it, never clipped to it.
struct LayoutBox
{
    int x = 0;
    int width = 0;

    bool operator==(const LayoutBox& o) const { return x == o.x && width == o.width; }
};

struct PicturePlacement
{
    ImageSlot slot = SlotFront;
    LayoutRect rect;

    bool operator==(const PicturePlacement& o) const { return slot == o.slot && rect == o.rect; }
};

enum class HeaderMode
{
    Both,
    TitleOnly,
    DetailsOnly
};

// The area a text is aligned in: one of the two boxes, or the whole card width
// (a single header text).
enum class TextArea
{
    LeftBox,
    RightBox,
    Card
};

// One entry text to draw: entry index (field id Entry::Id(entry)), area and top y.
struct TextPlacement
{
    int entry = 0;
    TextArea area = TextArea::LeftBox;
    int y = 0;

    bool operator==(const TextPlacement& o) const
    {
        return entry == o.entry && area == o.area && y == o.y;
    }
};

// One spine text (entry Entry::Title or Entry::Details), always centred on the card.
struct SpinePlacement
{
    int entry = 0;
    int y = 0;

    bool operator==(const SpinePlacement& o) const { return entry == o.entry && y == o.y; }
};

struct LabelLayoutInput
{
    LayoutOptions layout;
    bool hasTitle = false;   // the title text is not empty
    bool hasDetails = false; // the details text is not empty
    std::array<bool, SlotCount> picture{}; // loaded with a non-zero size
};

struct LabelLayout
{
    LayoutRect card; // outline: X0, Y0, W, H
    int halfWidth = 0;
    int frontRows = 0; // rows per front column
    LayoutBox leftBox;
    LayoutBox rightBox; // zero width on a DAT label

    // Pictures to draw, in drawing order (front, front-right, spine, back, back-right).
    std::vector<PicturePlacement> pictures;

    // Lines after the outline, in drawing order: frontFold, frontSeparator, backFold,
    // backSeparator. A separator is absent when hidden or on a DAT label.
    LayoutLine frontFold;
    std::optional<LayoutLine> frontSeparator;
    LayoutLine backFold;
    std::optional<LayoutLine> backSeparator;

    HeaderMode headerMode = HeaderMode::Both;
    int headerY = 0;
    std::vector<TextPlacement> header; // title first, then details
    std::vector<TextPlacement> rows;   // track rows in drawing order
    std::vector<SpinePlacement> spine; // title first, then details

    int footerY = 0;
    int footerLeftX = 0;
    int footerRightEdge = 0; // the right footer text of width w starts at footerRightEdge - w

    static LabelLayout Compute(const LabelLayoutInput& in);

    // The largest width and the largest height, in points, that a slot's picture
    // rectangle takes over every label size and every combination of pictures.
    static LayoutRect LargestPictureRect(ImageSlot slot);
    // Pictures are held with at least this many pixels per inch over that rectangle.
    static constexpr int PictureDpi = 600;
    // The pixels a slot's picture needs: LargestPictureRect at PictureDpi, rounded up.
    static wxSize PictureTarget(ImageSlot slot);
    // The narrowest and the widest proportions of a slot's picture rectangle over the
    // same layouts: with Keep Picture Proportions only the picture's centre between them
    // is ever drawn, so only that part needs to be held.
    static PictureCrop KeptProportions(ImageSlot slot);

    // The fold lines and separators in drawing order, separators only when drawn.
    std::vector<LayoutLine> Lines() const;

    // x of a text of measured width w.
    static int BoxTextX(const LayoutBox& box, wxTextAttrAlignment align, int w);
    int CardTextX(wxTextAttrAlignment align, int w) const;
    int TextX(TextArea area, wxTextAttrAlignment align, int w) const;
    int SpineTextX(int w) const;
    int FooterRightX(int w) const;

    // The box a long entry is fitted into: its area's box, or for a single header text the
    // card less the insets its alignments keep (3 points left, 4 right); on the spine the
    // card less 3 points each side. The room is the width a text may have and, placed by
    // its alignment, still lie inside the box.
    LayoutBox FitBox(TextArea area) const;
    LayoutBox SpineBox() const;
    int FitRoom(TextArea area, wxTextAttrAlignment align) const;
};

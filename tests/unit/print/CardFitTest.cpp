/*
 * Checks how texts and pictures are made to fit a card. FitText lowers the size in half-point
 * steps as far as SmallestFitSize and then cuts the text with an ellipsis, measuring through a
 * width function, so the tests can pass simple formulas in place of a font. FitBox, FitRoom and
 * TextX of LabelLayout have to agree: a text as wide as the room must land inside its box.
 * CropToFill picks the part of a picture that has the proportions of its rectangle.
 */
#include "print/CardFit.h"
#include "print/LabelLayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// Every character half an em wide: a text of n characters at size s is n * s / 2 wide.
double HalfEm(const wxString& text, double size)
{
    // Ten characters are 5 times the size wide: 40 at size 8, which the cases below rely on.
    return text.length() * size / 2;
}
} // namespace

// Lets gtest print both sides of a failed comparison. It stands outside the unnamed namespace
// because FittedText is a global type and gtest finds the operator through the namespace of its
// argument.
static std::ostream& operator<<(std::ostream& os, const FittedText& f)
{
    return os << "'" << f.text.utf8_string() << "' at " << f.pointSize << (f.cut ? " cut" : "");
}

TEST(CardFit, SmallestSizeIsTheLastHalfPointStepNotBelowSixtyPercent)
{
    // Steps are counted down from the given size, not from whole half points: 60 % of 10.8 is
    // 6.48, and 10.8, 10.3 and so on reach 6.8 before 6.3 falls below it.
    const struct
    {
        double size, smallest;
    } cases[] = {{7, 4.5}, {10, 6}, {11, 7}, {5, 3}, {1, 1}, {10.8, 6.8}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SmallestFitSize(c.size), c.smallest) << c.size;
}

TEST(CardFit, ChoosesTheLargestStepThatFitsThenCuts)
{
    const wxString ten = "abcdefghij";
    const wxString ellipsis(FitEllipsis);
    // A text exactly as wide as the room fits. When cutting at size 6 each character is 3 wide, so
    // a room of 20 holds six: five letters and the ellipsis. With a room of 15 the cut falls after
    // "abc " and the space is dropped. A room of 2 does not hold even the ellipsis, which leaves
    // an empty text marked as cut.
    const struct
    {
        const char* name;
        wxString text;
        double size;
        double room;
        FittedText expected;
    } cases[] = {
        {"fits", ten, 7, 40, {ten, 7, false}},
        {"fits exactly", ten, 8, 40, {ten, 8, false}},
        {"a hair too wide: one step", ten, 8, 39, {ten, 7.5, false}},
        {"several steps", ten, 10, 40, {ten, 8, false}},
        {"the smallest step, sixty percent", ten, 10, 30, {ten, 6, false}},
        {"cut at the smallest size", ten, 10, 20, {"abcde" + ellipsis, 6, true}},
        {"no space before the ellipsis", "abc defghij", 10, 15, {"abc" + ellipsis, 6, true}},
        {"not even the ellipsis", ten, 10, 2, {"", 6, true}},
        {"no room at all", ten, 7, 0, {"", 4.5, true}},
        {"an empty text fits", "", 7, 0, {"", 7, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitText(c.text, c.size, c.room, HalfEm), c.expected) << c.name;
}

TEST(CardFit, FindsTheLargestFittingStepWhenWidthsAreNotProportional)
{
    // Widths that grow with the square of the size: the first guess is too small.
    const TextWidth square = [](const wxString& text, double size) { return text.length() * size * size * 0.05; };
    // The width is half the square of the size: 36.125 at 8.5 fits into 40, 40.5 at 9 does not.
    EXPECT_EQ(FitText("abcdefghij", 10, 40, square), (FittedText{"abcdefghij", 8.5, false}));
    // A fixed part besides: the guess is too large.
    const TextWidth offset = [](const wxString& text, double size) { return text.length() * size / 2 + 10; };
    // Ten letters take 5 times the size plus 10, which is exactly 50 at size 8.
    EXPECT_EQ(FitText("abcdefghij", 10, 50, offset), (FittedText{"abcdefghij", 8, false}));
}

TEST(CardFit, BoxesAndTheRoomEachAlignmentLeaves)
{
    LabelLayoutInput normal;
    LabelLayoutInput dat;
    dat.layout.datLabel = true;
    const LabelLayout n = LabelLayout::Compute(normal);
    const LabelLayout d = LabelLayout::Compute(dat);
    const struct
    {
        const char* name;
        const LabelLayout& layout;
        TextArea area;
        LayoutBox box;
        int left, centre, right; // room
    } cases[] = {
        {"normal, left box", n, TextArea::LeftBox, {12, 138}, 138, 138, 137},
        {"normal, right box", n, TextArea::RightBox, {156, 138}, 138, 138, 137},
        {"normal, single header text", n, TextArea::Card, {12, 281}, 281, 281, 281},
        {"DAT, left box", d, TextArea::LeftBox, {12, 201}, 201, 201, 200},
        {"DAT, right box (never used for rows)", d, TextArea::RightBox, {115, 0}, 0, 0, 0},
        {"DAT, single header text", d, TextArea::Card, {12, 200}, 200, 200, 200},
    };
    const wxTextAttrAlignment aligns[] = {wxTEXT_ALIGNMENT_LEFT, wxTEXT_ALIGNMENT_CENTRE, wxTEXT_ALIGNMENT_RIGHT};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LayoutBox box = c.layout.FitBox(c.area);
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.width, c.box.width);
        const int rooms[] = {c.left, c.centre, c.right};
        for (int i = 0; i < 3; ++i)
        {
            const int room = c.layout.FitRoom(c.area, aligns[i]);
            EXPECT_EQ(room, rooms[i]) << "alignment " << i;
            // The right box of a DAT card has no width, so there is no text to place in it.
            if (room <= 0)
                continue;
            // A text as wide as the room, placed by its alignment, lies inside the box.
            const int x = c.layout.TextX(c.area, aligns[i], room);
            EXPECT_GE(x, box.x) << "alignment " << i;
            EXPECT_LE(x + room, box.x + box.width) << "alignment " << i;
        }
    }
    const struct
    {
        const char* name;
        const LabelLayout& layout;
        LayoutBox box;
    } spines[] = {{"normal spine", n, {12, 282}}, {"DAT spine", d, {12, 201}}};
    for (const auto& c : spines)
    {
        SCOPED_TRACE(c.name);
        const LayoutBox box = c.layout.SpineBox();
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.width, c.box.width);
        // An even and an odd width, so that rounding in the centring cannot push the text out on
        // either side.
        for (int width : {box.width, box.width - 1})
        {
            const int x = c.layout.SpineTextX(width);
            EXPECT_GE(x, box.x) << width;
            EXPECT_LE(x + width, box.x + box.width) << width;
        }
    }
}

TEST(CardFit, CropKeepsThePicturesProportionsAndItsMiddle)
{
    // The full width or height is kept and the other side is cut evenly: for 4000 x 3000 in 288 x
    // 188 the height is 4000 * 188 / 288 = 2611, and (3000 - 2611) / 2 = 194 rows go above it. A
    // crop has at least one pixel each way, and a rectangle without width leaves the picture
    // whole.
    const struct
    {
        const char* name;
        wxSize picture;
        LayoutRect rect;
        wxRect crop;
    } cases[] = {
        {"landscape photo, taller than the front", {4000, 3000}, {9, 9, 288, 188}, {0, 194, 4000, 2611}},
        {"portrait photo on the front", {600, 900}, {9, 9, 288, 188}, {0, 254, 600, 392}},
        {"panorama on the spine", {1000, 100}, {9, 198, 288, 36}, {100, 0, 800, 100}},
        {"the front's own proportions", {576, 376}, {9, 9, 288, 188}, {0, 0, 576, 376}},
        {"one pixel", {1, 1}, {9, 9, 288, 188}, {0, 0, 1, 1}},
        {"no rectangle", {640, 480}, {9, 9, 0, 188}, {0, 0, 640, 480}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxRect crop = CropToFill(c.picture, c.rect);
        EXPECT_EQ(crop, c.crop) << crop.x << "," << crop.y << " " << crop.width << "x" << crop.height;
        EXPECT_TRUE(wxRect(wxPoint(0, 0), c.picture).Contains(crop));
    }
}

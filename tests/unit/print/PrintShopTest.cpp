#include "print/PrintShop.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double MM = 72 / 25.4;

LabelLayout Normal(bool topRight = false)
{
    LabelLayoutInput in;
    in.layout.topRight = topRight;
    in.picture.fill(true);
    return LabelLayout::Compute(in);
}
} // namespace

TEST(PrintShopPage, TrimPlusBleedPlusRoomForTheMarks)
{
    struct Case
    {
        const char* name;
        PrintShopOptions options;
        double margin; // at least, from the page's edge to the trim
        double bleed;
    } cases[] = {
        {"default 3 mm with marks", {}, 3 * MM + 3 + 14 + 4, 3 * MM},
        {"no marks: the bleed only", {3, false}, 3 * MM, 3 * MM},
        {"no bleed", {0, true}, 3 + 14 + 4, 0},
        {"5 mm at most", {9, false}, 5 * MM, 5 * MM},
        {"never negative", {-2, false}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The card's place on the sheet does not matter: the page holds the card alone.
        const PrintShopPage page = PrintShopPage::For(Normal(true), c.options);
        // Whole millimetres, less than one more than needed, the card in the middle.
        EXPECT_NEAR(page.width / MM, std::round(page.width / MM), 1e-9);
        EXPECT_NEAR(page.height / MM, std::round(page.height / MM), 1e-9);
        EXPECT_GE(page.width, 288 + 2 * c.margin - 1e-9);
        EXPECT_LT(page.width, 288 + 2 * c.margin + MM);
        EXPECT_GE(page.height, 273 + 2 * c.margin - 1e-9);
        EXPECT_LT(page.height, 273 + 2 * c.margin + MM);
        const double mx = (page.width - 288) / 2, my = (page.height - 273) / 2;
        EXPECT_NEAR(page.trimX, mx, 1e-9);
        EXPECT_NEAR(page.ShiftX(), mx - 288, 1e-9);
        EXPECT_NEAR(page.ShiftY(), my - 72, 1e-9);
        const PdfBox trim = page.TrimBox(), bleed = page.BleedBox();
        EXPECT_NEAR(trim[0], mx, 1e-9);
        EXPECT_NEAR(trim[1], my, 1e-9);
        EXPECT_NEAR(trim[2], mx + 288, 1e-9);
        EXPECT_NEAR(trim[3], my + 273, 1e-9);
        EXPECT_NEAR(bleed[0], mx - c.bleed, 1e-9);
        EXPECT_NEAR(bleed[3], my + 273 + c.bleed, 1e-9);
        EXPECT_EQ(page.marks.size(), c.options.marks ? 12u : 0u);
    }
}

TEST(PrintShopPage, MarksLieOutsideTheBleedOnTheTrimAndFoldLines)
{
    const PrintShopPage page = PrintShopPage::For(Normal(), {});
    const double left = page.trimX, top = page.trimY, right = left + 288, bottom = top + 273;
    EXPECT_GE(left, 3 * MM + 3 + 14 + 4 - 1e-9);
    const double near = 3 * MM + 3, far = near + 14;
    auto has = [&](double x1, double y1, double x2, double y2) {
        for (const MarkLine& m : page.marks)
            if (std::abs(m.x1 - x1) < 1e-9 && std::abs(m.y1 - y1) < 1e-9 && std::abs(m.x2 - x2) < 1e-9 &&
                std::abs(m.y2 - y2) < 1e-9)
                return true;
        return false;
    };
    EXPECT_TRUE(has(left - far, top, left - near, top));
    EXPECT_TRUE(has(right + near, bottom, right + far, bottom));
    EXPECT_TRUE(has(left, top - far, left, top - near));
    EXPECT_TRUE(has(right, bottom + near, right, bottom + far));
    // The folds, 188 and 224 points down a normal card.
    EXPECT_TRUE(has(left - far, top + 188, left - near, top + 188));
    EXPECT_TRUE(has(right + near, top + 224, right + far, top + 224));
    for (const MarkLine& m : page.marks)
    {
        EXPECT_GE(std::min(m.x1, m.x2), 0);
        EXPECT_LE(std::max(m.x1, m.x2), page.width);
        // Never inside the bleed box.
        const bool insideX = std::max(m.x1, m.x2) > left - 3 * MM && std::min(m.x1, m.x2) < right + 3 * MM;
        const bool insideY = std::max(m.y1, m.y2) > top - 3 * MM && std::min(m.y1, m.y2) < bottom + 3 * MM;
        EXPECT_FALSE(insideX && insideY);
    }
}

TEST(PrintShopPage, PicturesTouchingAnOuterEdgeReachIntoTheBleed)
{
    const LabelLayout layout = Normal();
    const double b = 8.5;
    struct Case
    {
        ImageSlot slot;
        PictureBleed expected;
    } cases[] = {
        {SlotFront, {b, b, 0, 0}},        // the front-right picture takes the right half
        {SlotFrontRight, {0, b, b, 0}},
        {SlotSpine, {b, 0, b, 0}},
        {SlotBack, {b, 0, 0, b}},         // its rectangle reaches past the outline's foot
        {SlotBackRight, {0, 0, b, b}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        const auto placed = std::find_if(layout.pictures.begin(), layout.pictures.end(),
                                         [&](const PicturePlacement& p) { return p.slot == c.slot; });
        ASSERT_NE(placed, layout.pictures.end());
        EXPECT_EQ(BleedOf(placed->rect, layout.card, b), c.expected);
    }
}

TEST(PrintShopProblems, TextNearTheTrimOrAFoldAndThinPictures)
{
    const LabelLayout layout = Normal(); // card 9, 9, 288 x 273; folds at 197 and 233
    const std::vector<DrawnText> texts = {
        {"Edge", 12, 40, 60, 47},       // 3 points from the left trim
        {"Middle", 100, 100, 150, 107}, // well inside
        {"Spine", 120, 198, 170, 212},  // a point below the first fold
        {"Foot", 100, 270, 150, 279},   // 3 points above the foot: within 2 mm of the trim
        {"", 0, 0, 10, 10},             // nothing drawn
    };
    // The spine picture: 1200 pixels over 288 + 2 x 8.5 points, 4 inches: under 300 ppi.
    const std::vector<DrawnPicture> pictures = {{SlotSpine, {9, 198, 288, 36}, 1200, 600},
                                                {SlotBack, {9, 235, 288, 49}, 4000, 800}};
    const std::vector<wxString> problems = PrintShopProblems(layout, texts, pictures, {});
    const std::vector<wxString> expected = {
        "\"Edge\" is within 2 mm of the trim.",
        "\"Spine\" is within 2 mm of a fold line.",
        "\"Foot\" is within 2 mm of the trim.",
        "The spine picture has 283 pixels per inch; print shops ask for 300 or more.",
    };
    EXPECT_EQ(problems, expected);
}

/*
 * Checks which edges of a card a printer would cut off, by how many points, and how that is put
 * into words. Card takes the card's rectangle from LabelLayout; CardCuts compares it with the
 * paper, its margins and the calibration; DescribeCuts and CutCardsMessage turn the list into
 * text. The card's position counts from the corner of the printable area, so the left and top
 * margins are added before the comparison. Expected values are written as sums, so that each shows
 * the card's edge and the limit it passes.
 */
#include "print/CardCut.h"

#include <gtest/gtest.h>

namespace
{
// A4 and US Letter on a laser printer that prints A4 from 12, 24 pt and Letter from
// 14, 20 pt, as the narrow test queue; the same papers as a borderless PDF page.
const PaperArea NarrowA4{595.28, 841.89, {12, 24, 12, 24}};
// Printable up to 612 - 14 = 598 across and 792 - 20 = 772 down, the limits used in the Letter
// cases.
const PaperArea NarrowLetter{612, 792, {14, 20, 14, 20}};
const PaperArea PdfA4{595.28, 841.89, {}};
const PaperArea PdfLetter{612, 792, {}};

// The corner is 1 top left, 2 top right, 3 bottom left, 4 bottom right; 0 sets no flag and leaves
// the card without a position.
LayoutRect Card(bool fullSheet, bool dat, int corner)
{
    LabelLayoutInput in;
    in.layout.fullSheet = fullSheet;
    in.layout.datLabel = dat;
    in.layout.topLeft = corner == 1;
    in.layout.topRight = corner == 2;
    in.layout.bottomLeft = corner == 3;
    in.layout.bottomRight = corner == 4;
    return LabelLayout::Compute(in).card;
}
} // namespace

TEST(CardCut, ListsEachEdgeBeyondThePrintableAreaAndByHowMuch)
{
    // The last value of a cut tells whether the edge leaves the paper itself: 588 is past the
    // printable 583.28 but within 595.28, so false, while 860 is past 841.89, so true. In the last
    // case the card without a position starts 9 pt inside the printable area, which is taken off
    // the 5 mm shift.
    struct Case
    {
        const char* name;
        LayoutRect card;
        PaperArea paper;
        PrinterCalibration calibration;
        std::vector<CardCut> expected;
    } cases[] = {
        {"normal, no position, A4", Card(false, false, 0), NarrowA4, {}, {}},
        {"normal, top-left, A4", Card(false, false, 1), NarrowA4, {}, {}},
        // 12 + 288 + 288 = 588 against 595.28 - 12.
        {"normal, top-right, A4", Card(false, false, 2), NarrowA4, {}, {{CardEdge::Right, 588 - 583.28, false}}},
        {"normal, bottom-right, A4", Card(false, false, 4), NarrowA4, {}, {{CardEdge::Right, 588 - 583.28, false}}},
        {"normal, top-right, Letter fits", Card(false, false, 2), NarrowLetter, {}, {}},
        {"normal, bottom-right, Letter fits", Card(false, false, 4), NarrowLetter, {}, {}},
        // 24 + 432 + 404 = 860: past the printable 817.89 and the paper's 841.89.
        {"full sheet, bottom-left, A4", Card(true, false, 3), NarrowA4, {}, {{CardEdge::Bottom, 860 - 817.89, true}}},
        {"full sheet, bottom-right, A4",
         Card(true, false, 4),
         NarrowA4,
         {},
         {{CardEdge::Right, 588 - 583.28, false}, {CardEdge::Bottom, 860 - 817.89, true}}},
        {"full sheet, bottom-left, Letter", Card(true, false, 3), NarrowLetter, {}, {{CardEdge::Bottom, 856 - 772, true}}},
        {"DAT fits anywhere", Card(false, true, 4), NarrowA4, {}, {}},
        // A PDF page has no margins: only the paper's edges count.
        {"PDF top-right A4 fits", Card(false, false, 2), PdfA4, {}, {}},
        {"PDF full sheet bottom A4 fits", Card(true, false, 3), PdfA4, {}, {}},
        {"PDF full sheet bottom Letter", Card(true, false, 3), PdfLetter, {}, {{CardEdge::Bottom, 836 - 792, true}}},
        // The calibration moves the card 3 mm left: 8.5 pt past the 12 pt margin.
        {"calibrated off the left", Card(false, false, 1), NarrowA4, {-3, 0, 100, 100},
         {{CardEdge::Left, 3 * 72 / 25.4, false}}},
        // 2 % wider about the corner: a top-right card on Letter, fitting uncalibrated, no longer does.
        {"calibrated larger", Card(false, false, 2), NarrowLetter, {0, 0, 102, 100},
         {{CardEdge::Right, 14 + 576 * 1.02 - 598, false}}},
        {"calibrated up past the top", Card(false, false, 0), NarrowA4, {0, -5, 100, 100},
         {{CardEdge::Top, 5 * 72 / 25.4 - 9, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<CardCut> cuts = CardCuts(c.card, c.paper, c.calibration);
        // Fatal, since the loop below indexes both lists by the same i. Their order counts as
        // well: right comes before bottom.
        ASSERT_EQ(cuts.size(), c.expected.size());
        for (size_t i = 0; i < cuts.size(); ++i)
        {
            EXPECT_EQ(cuts[i].edge, c.expected[i].edge);
            EXPECT_NEAR(cuts[i].points, c.expected[i].points, 1e-6);
            EXPECT_EQ(cuts[i].offPaper, c.expected[i].offPaper);
        }
    }
}

TEST(CardCut, DescribesEachCutInMillimetresAndPoints)
{
    EXPECT_EQ(DescribeCuts({}), "");
    // Millimetres are rounded to one decimal, points go up to the next whole one: 42.11 pt is
    // 14.86 mm and reads as 14.9 mm and 43 pt. Lines are joined by a newline, with none after the
    // last.
    EXPECT_EQ(DescribeCuts({{CardEdge::Right, 4.72, false}, {CardEdge::Bottom, 42.11, true}}),
              "right edge: 1.7 mm (5 pt) beyond the printable area\n"
              "bottom edge: 14.9 mm (43 pt) beyond the printable area, off the paper");
}

TEST(CardCut, WarningNamesTheCardsOnlyWhenThereAreSeveral)
{
    const std::vector<CardCut> right{{CardEdge::Right, 4.72, false}};
    // A card without cuts gives an empty text, which means there is nothing to warn about.
    EXPECT_EQ(CutCardsMessage({{"Mix", {}}}, false), "");
    EXPECT_EQ(CutCardsMessage({{"Mix", right}}, false),
              "The printer would cut the card:\n\nright edge: 1.7 mm (5 pt) beyond the printable area");
    // With true as the second argument the text speaks of the paper and leaves out the printable
    // area.
    EXPECT_EQ(CutCardsMessage({{"Mix", {{CardEdge::Bottom, 44, true}}}}, true),
              "The card does not fit on the paper:\n\nbottom edge: 15.5 mm (44 pt) off the paper");
    // Card "Two" has no cuts and is left out; the others are named, since more than one card was
    // passed.
    EXPECT_EQ(CutCardsMessage({{"One", right}, {"Two", {}}, {"Three", right}}, false),
              "The printer would cut some cards:\n\nOne\nright edge: 1.7 mm (5 pt) beyond the printable area"
              "\n\nThree\nright edge: 1.7 mm (5 pt) beyond the printable area");
}

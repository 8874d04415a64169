/*
 * Pins down the label geometry in whole points: where the card, boxes, fold lines, separators,
 * pictures, header, spine texts and track rows land for the normal, full sheet and DAT sizes. Most
 * tests build an input with MakeInput, pass it to LabelLayout::Compute and compare fields of the
 * result with literal positions. Parameterised suites cover the tables of cases, and the stream
 * and PrintTo functions make their failures readable. The last tests take measured text widths and
 * check the x that each alignment gives, including how halves are truncated.
 */
#include "print/LabelLayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
// gtest names a parameterised case after the case's own name.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& p)
{
    // gtest needs these names to be non-empty, unique within a suite and free of spaces and
    // punctuation, so a case's name is written as one run of words.
    return p.param.name;
}

// Stands for the two size flags of the input; Normal means that neither is set.
enum class Size
{
    Normal,
    FullSheet,
    Dat
};

// Single bits, so a case can set several corners at once with | and test which one wins.
enum Corner : unsigned
{
    None = 0,
    TL = 1,
    TR = 2,
    BL = 4,
    BR = 8
};

// Sets the size and corner flags and leaves the rest of the input at its defaults. Tests that need
// pictures, texts or hidden lines set them on the result before calling Compute.
LabelLayoutInput MakeInput(Size size, unsigned corners = None)
{
    LabelLayoutInput in;
    in.layout.fullSheet = size == Size::FullSheet;
    in.layout.datLabel = size == Size::Dat;
    in.layout.topLeft = corners & TL;
    in.layout.topRight = corners & TR;
    in.layout.bottomLeft = corners & BL;
    in.layout.bottomRight = corners & BR;
    return in;
}

std::array<bool, SlotCount> Pictures(std::initializer_list<ImageSlot> slots)
{
    // The braces clear the array first; without them the slots not listed would hold indeterminate
    // values.
    std::array<bool, SlotCount> present{};
    for (ImageSlot s : slots)
        present[s] = true;
    return present;
}
} // namespace

// gtest uses these operators to print values when a comparison fails. They stand outside the
// unnamed namespace because argument-dependent lookup from gtest's printer searches a type's own
// namespace and would not look inside the unnamed one.
static std::ostream& operator<<(std::ostream& os, const LayoutRect& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
static std::ostream& operator<<(std::ostream& os, const LayoutLine& l)
{
    return os << "(" << l.x1 << ", " << l.y1 << ") -> (" << l.x2 << ", " << l.y2 << ")";
}
static std::ostream& operator<<(std::ostream& os, const PicturePlacement& p)
{
    // The rectangle goes through the LayoutRect operator, which therefore has to be declared above
    // this one.
    return os << "slot " << int(p.slot) << " " << p.rect;
}
static std::ostream& operator<<(std::ostream& os, const TextPlacement& t)
{
    // TextArea is a scoped enum and has no stream output of its own, hence the cast.
    return os << "entry " << t.entry << " area " << int(t.area) << " y " << t.y;
}
static std::ostream& operator<<(std::ostream& os, const SpinePlacement& s)
{
    return os << "entry " << s.entry << " y " << s.y;
}

// Placement of the card: each size at each position

struct PlacementCase
{
    const char* name;
    Size size;
    // Any combination of Corner bits; None leaves the card at its default place, 9, 9.
    unsigned corners;
    LayoutRect card;
};

// gtest finds this by the argument's type and shows the case's name in place of a dump of its
// bytes.
static void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds no state; a suite of its own is what lets INSTANTIATE_TEST_SUITE_P attach this table of
// cases.
class CardPlacement : public testing::TestWithParam<PlacementCase>
{
};

// With several corners set, the first in the order top left, top right, bottom left, bottom right
// decides. The footer is derived from the card: for 9, 9, 288 x 273 it lies at y 282, starts at x
// 12 and ends at 296.
TEST_P(CardPlacement, OutlineFollowsSizeAndFirstCorner)
{
    const PlacementCase& c = GetParam();
    const LabelLayout l = LabelLayout::Compute(MakeInput(c.size, c.corners));
    EXPECT_EQ(l.card, c.card);
    // The footer sits directly under the outline.
    EXPECT_EQ(l.footerY, c.card.y + c.card.height);
    EXPECT_EQ(l.footerLeftX, c.card.x + 3);
    EXPECT_EQ(l.footerRightEdge, c.card.x + c.card.width - 1);
}

// The corner moves the card without changing its size: right-hand corners start at x 288, upper
// ones at y 72 and lower ones at 432. A DAT card ignores the corners and stays at 9, 9, which its
// cases check for each corner and for two together.
INSTANTIATE_TEST_SUITE_P(
    AllSizes, CardPlacement,
    testing::Values(PlacementCase{"NormalNone", Size::Normal, None, {9, 9, 288, 273}},
                    PlacementCase{"NormalTopLeft", Size::Normal, TL, {0, 72, 288, 273}},
                    PlacementCase{"NormalTopRight", Size::Normal, TR, {288, 72, 288, 273}},
                    PlacementCase{"NormalBottomLeft", Size::Normal, BL, {0, 432, 288, 273}},
                    PlacementCase{"NormalBottomRight", Size::Normal, BR, {288, 432, 288, 273}},
                    PlacementCase{"NormalTopLeftWinsOverBottomRight", Size::Normal, TL | BR, {0, 72, 288, 273}},
                    PlacementCase{"NormalTopRightWinsOverBottomLeft", Size::Normal, TR | BL, {288, 72, 288, 273}},
                    PlacementCase{"NormalBottomLeftWinsOverBottomRight", Size::Normal, BL | BR, {0, 432, 288, 273}},
                    PlacementCase{"FullNone", Size::FullSheet, None, {9, 9, 288, 404}},
                    PlacementCase{"FullTopLeft", Size::FullSheet, TL, {0, 72, 288, 404}},
                    PlacementCase{"FullTopRight", Size::FullSheet, TR, {288, 72, 288, 404}},
                    PlacementCase{"FullBottomLeft", Size::FullSheet, BL, {0, 432, 288, 404}},
                    PlacementCase{"FullBottomRight", Size::FullSheet, BR, {288, 432, 288, 404}},
                    PlacementCase{"FullTwoCorners", Size::FullSheet, TR | BR, {288, 72, 288, 404}},
                    PlacementCase{"DatNone", Size::Dat, None, {9, 9, 207, 216}},
                    PlacementCase{"DatTopLeft", Size::Dat, TL, {9, 9, 207, 216}},
                    PlacementCase{"DatTopRight", Size::Dat, TR, {9, 9, 207, 216}},
                    PlacementCase{"DatBottomLeft", Size::Dat, BL, {9, 9, 207, 216}},
                    PlacementCase{"DatBottomRight", Size::Dat, BR, {9, 9, 207, 216}},
                    PlacementCase{"DatTwoCorners", Size::Dat, TL | BR, {9, 9, 207, 216}}),
    CaseName<PlacementCase>);

// The card size alone would not show that the rows follow DAT too, so the row count, 14 front and
// 2 back, and the last row are checked as well.
TEST(LabelLayout, DatWinsWhenBothSizeFlagsAreSet)
{
    LabelLayoutInput in = MakeInput(Size::Dat, TL);
    in.layout.fullSheet = true;
    const LabelLayout l = LabelLayout::Compute(in);
    EXPECT_EQ(l.card, (LayoutRect{9, 9, 207, 216}));
    ASSERT_EQ(l.rows.size(), 16u);
    EXPECT_EQ(l.rows.back(), (TextPlacement{Entry::BackLeft(1), TextArea::LeftBox, 209}));
}

// Boxes, fold lines and separators

TEST(LabelLayout, NormalAtTopLeftHasBoxesFoldsAndSeparators)
{
    // The card is 0, 72, 288 x 273. The front panel is 188 high, so its fold is at 72 + 188 = 260,
    // and the spine's 36 put the back fold at 296. Each box is the half width of 144 less 3 on
    // either side, which gives 138.
    const LabelLayout l = LabelLayout::Compute(MakeInput(Size::Normal, TL));
    EXPECT_EQ(l.halfWidth, 144);
    EXPECT_EQ(l.frontRows, 18);
    EXPECT_EQ(l.leftBox, (LayoutBox{3, 138}));
    EXPECT_EQ(l.rightBox, (LayoutBox{147, 138}));
    EXPECT_EQ(l.frontFold, (LayoutLine{287, 260, 0, 260}));
    EXPECT_EQ(l.backFold, (LayoutLine{287, 296, 0, 296}));
    ASSERT_TRUE(l.frontSeparator.has_value());
    // Starts 20 below the card's top, level with the first track row and clear of the header, and
    // ends on the front fold.
    EXPECT_EQ(*l.frontSeparator, (LayoutLine{144, 92, 144, 260}));
    ASSERT_TRUE(l.backSeparator.has_value());
    // Ends on the card's last point, 72 + 273 - 1 = 344.
    EXPECT_EQ(*l.backSeparator, (LayoutLine{144, 296, 144, 344}));
    // Lines() returns the front fold and separator before the back pair, and the vector comparison
    // depends on that order.
    EXPECT_EQ(l.Lines(), (std::vector<LayoutLine>{{287, 260, 0, 260},
                                                  {144, 92, 144, 260},
                                                  {287, 296, 0, 296},
                                                  {144, 296, 144, 344}}));
}

TEST(LabelLayout, FullSheetAtBottomRightBackSeparatorReachesCardBottom)
{
    // The card is 288, 432, 288 x 404. The separators' x of 432 is 288 + 144 and only happens to
    // equal the card's top; the lower end is 432 + 404 - 1 = 835.
    const LabelLayout l = LabelLayout::Compute(MakeInput(Size::FullSheet, BR));
    EXPECT_EQ(l.frontFold, (LayoutLine{575, 620, 288, 620}));
    EXPECT_EQ(l.backFold, (LayoutLine{575, 656, 288, 656}));
    // An optional compares equal to a plain line only when it holds one, so a missing separator
    // fails here without a separate check.
    EXPECT_EQ(l.frontSeparator, (LayoutLine{432, 452, 432, 620}));
    EXPECT_EQ(l.backSeparator, (LayoutLine{432, 656, 432, 835}));
    EXPECT_EQ(l.footerY, 836);
}

TEST(LabelLayout, DatHasWideLeftBoxShorterPanelsAndNoSeparators)
{
    LabelLayoutInput in = MakeInput(Size::Dat);
    const LabelLayout l = LabelLayout::Compute(in);
    // 207 / 2 truncated. The odd width makes the two halves differ, 103 and 104, which matters for
    // centred text further down.
    EXPECT_EQ(l.halfWidth, 103);
    EXPECT_EQ(l.frontRows, 14);
    // The left box takes the whole card less 3 on either side, 207 - 6 = 201. The right box keeps
    // a position, 9 + 103 + 3 = 115, but has no width.
    EXPECT_EQ(l.leftBox, (LayoutBox{12, 201}));
    EXPECT_EQ(l.rightBox, (LayoutBox{115, 0}));
    // The front panel is 153 high here, so the fold is at 9 + 153 = 162; the spine is still 36,
    // giving 198.
    EXPECT_EQ(l.frontFold, (LayoutLine{215, 162, 9, 162}));
    EXPECT_EQ(l.backFold, (LayoutLine{215, 198, 9, 198}));
    EXPECT_FALSE(l.frontSeparator.has_value());
    EXPECT_FALSE(l.backSeparator.has_value());
    EXPECT_EQ(l.Lines(), (std::vector<LayoutLine>{{215, 162, 9, 162}, {215, 198, 9, 198}}));
}

struct SeparatorCase
{
    const char* name;
    // The first two flags are the input, and the next two say whether each separator is expected
    // to exist.
    bool frontHide;
    bool backHide;
    bool front;
    bool back;
};

static void PrintTo(const SeparatorCase& c, std::ostream* os)
{
    *os << c.name;
}

class Separators : public testing::TestWithParam<SeparatorCase>
{
};

TEST_P(Separators, EachHideFlagGovernsOnlyItsOwnSeparator)
{
    const SeparatorCase& c = GetParam();
    LabelLayoutInput in = MakeInput(Size::Normal);
    in.layout.frontHideLine = c.frontHide;
    in.layout.backHideLine = c.backHide;
    const LabelLayout l = LabelLayout::Compute(in);
    EXPECT_EQ(l.frontSeparator.has_value(), c.front);
    EXPECT_EQ(l.backSeparator.has_value(), c.back);
    // Fold lines stay whatever is hidden.
    EXPECT_EQ(l.frontFold, (LayoutLine{296, 197, 9, 197}));
    EXPECT_EQ(l.backFold, (LayoutLine{296, 233, 9, 233}));
    // The flags add as 0 or 1 to the two fold lines: with the front hidden, 2 + 0 + 1 = 3 lines.
    EXPECT_EQ(l.Lines().size(), 2u + c.front + c.back);
}

INSTANTIATE_TEST_SUITE_P(HideFlags, Separators,
                         testing::Values(SeparatorCase{"NoneHidden", false, false, true, true},
                                         SeparatorCase{"FrontHidden", true, false, false, true},
                                         SeparatorCase{"BackHidden", false, true, true, false},
                                         SeparatorCase{"BothHidden", true, true, false, false}),
                         CaseName<SeparatorCase>);

// Pictures

struct PictureCase
{
    const char* name;
    Size size;
    unsigned corners;
    std::array<bool, SlotCount> present;
    // In drawing order, which the vector comparison checks along with the rectangles.
    std::vector<PicturePlacement> expected;
};

static void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

class PictureRects : public testing::TestWithParam<PictureCase>
{
};

// Slots that are loaded but not drawn must be missing from the result, rather than present with an
// empty rectangle.
TEST_P(PictureRects, DrawnSlotsInOrder)
{
    const PictureCase& c = GetParam();
    LabelLayoutInput in = MakeInput(c.size, c.corners);
    in.picture = c.present;
    EXPECT_EQ(LabelLayout::Compute(in).pictures, c.expected);
}

// A left picture takes half the card when its right half is loaded and the full width otherwise; a
// right half keeps its place even when alone. Pictures start just below their fold: in
// NormalAllFive, with folds at 260 and 296, the spine is at 261, the back at 298 and its right
// half at 297. The back height is what remains of the card: 273 - 188 - 36 = 49, 404 - 224 = 180
// for a full sheet, and 216 - 153 - 36 = 27 for DAT.
INSTANTIATE_TEST_SUITE_P(
    Slots, PictureRects,
    testing::Values(
        PictureCase{"NoneLoaded", Size::Normal, None, Pictures({}), {}},
        PictureCase{"NormalAllFive",
                    Size::Normal,
                    TL,
                    Pictures({SlotFront, SlotFrontRight, SlotSpine, SlotBack, SlotBackRight}),
                    {{SlotFront, {0, 72, 144, 188}},
                     {SlotFrontRight, {144, 72, 144, 188}},
                     {SlotSpine, {0, 261, 288, 36}},
                     {SlotBack, {0, 298, 144, 49}},
                     {SlotBackRight, {144, 297, 144, 49}}}},
        PictureCase{"FrontWithoutRightSpansCard",
                    Size::Normal,
                    None,
                    Pictures({SlotFront, SlotBack}),
                    {{SlotFront, {9, 9, 288, 188}}, {SlotBack, {9, 235, 288, 49}}}},
        PictureCase{"RightHalvesAlone",
                    Size::Normal,
                    None,
                    Pictures({SlotFrontRight, SlotBackRight}),
                    {{SlotFrontRight, {153, 9, 144, 188}}, {SlotBackRight, {153, 234, 144, 49}}}},
        PictureCase{"FullSheetBackIsTaller",
                    Size::FullSheet,
                    BL,
                    Pictures({SlotSpine, SlotBack, SlotBackRight}),
                    {{SlotSpine, {0, 621, 288, 36}},
                     {SlotBack, {0, 658, 144, 180}},
                     {SlotBackRight, {144, 657, 144, 180}}}},
        PictureCase{"DatAllFiveDrawsNoRightHalves",
                    Size::Dat,
                    TR,
                    Pictures({SlotFront, SlotFrontRight, SlotSpine, SlotBack, SlotBackRight}),
                    {{SlotFront, {9, 9, 207, 153}}, {SlotSpine, {9, 163, 207, 36}}, {SlotBack, {9, 200, 207, 27}}}},
        PictureCase{"DatBackRightLoadedKeepsBackFullWidth",
                    Size::Dat,
                    None,
                    Pictures({SlotBack, SlotBackRight}),
                    {{SlotBack, {9, 200, 207, 27}}}}),
    CaseName<PictureCase>);

// Header and spine

struct HeaderCase
{
    const char* name;
    Size size;
    // Whether the label has a title and details. The layout needs these two facts but not the
    // texts themselves.
    bool title;
    bool details;
    HeaderMode mode;
    std::vector<TextPlacement> header;
    std::vector<SpinePlacement> spine;
};

static void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class Header : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(Header, ModeHeaderAndSpinePositions)
{
    const HeaderCase& c = GetParam();
    // The corner moves the normal and full sheet cards and has no effect on DAT, which is why the
    // table has two sets of y values.
    LabelLayoutInput in = MakeInput(c.size, TL);
    in.hasTitle = c.title;
    in.hasDetails = c.details;
    const LabelLayout l = LabelLayout::Compute(in);
    EXPECT_EQ(l.headerMode, c.mode);
    EXPECT_EQ(l.header, c.header);
    EXPECT_EQ(l.spine, c.spine);
}

// Normal and full sheet at top-left (Y0 = 72, header at 74); DAT at Y0 = 9 (header at 11).
INSTANTIATE_TEST_SUITE_P(
    Modes, Header,
    testing::Values(
        HeaderCase{"TitleOnly",
                   Size::Normal,
                   true,
                   false,
                   HeaderMode::TitleOnly,
                   {{Entry::Title, TextArea::Card, 74}},
                   {{Entry::Title, 270}}},
        HeaderCase{"DetailsOnly",
                   Size::Normal,
                   false,
                   true,
                   HeaderMode::DetailsOnly,
                   {{Entry::Details, TextArea::Card, 74}},
                   {{Entry::Details, 270}}},
        HeaderCase{"Both",
                   Size::FullSheet,
                   true,
                   true,
                   HeaderMode::Both,
                   {{Entry::Title, TextArea::LeftBox, 74}, {Entry::Details, TextArea::RightBox, 74}},
                   {{Entry::Title, 261}, {Entry::Details, 279}}},
        HeaderCase{"NeitherUsesBothLayout",
                   Size::Normal,
                   false,
                   false,
                   HeaderMode::Both,
                   {{Entry::Title, TextArea::LeftBox, 74}, {Entry::Details, TextArea::RightBox, 74}},
                   {{Entry::Title, 261}, {Entry::Details, 279}}},
        HeaderCase{"DatIgnoresDetails",
                   Size::Dat,
                   true,
                   true,
                   HeaderMode::TitleOnly,
                   {{Entry::Title, TextArea::Card, 11}},
                   {{Entry::Title, 171}}},
        HeaderCase{"DatTitleOnly",
                   Size::Dat,
                   true,
                   false,
                   HeaderMode::TitleOnly,
                   {{Entry::Title, TextArea::Card, 11}},
                   {{Entry::Title, 171}}},
        HeaderCase{"DatEmptyTitleDrawsDetailsInBothLayout",
                   Size::Dat,
                   false,
                   true,
                   HeaderMode::Both,
                   {{Entry::Title, TextArea::LeftBox, 11}, {Entry::Details, TextArea::RightBox, 11}},
                   {{Entry::Title, 162}, {Entry::Details, 180}}},
        HeaderCase{"DatNeither",
                   Size::Dat,
                   false,
                   false,
                   HeaderMode::Both,
                   {{Entry::Title, TextArea::LeftBox, 11}, {Entry::Details, TextArea::RightBox, 11}},
                   {{Entry::Title, 162}, {Entry::Details, 180}}}),
    CaseName<HeaderCase>);

// The default card starts at 9, giving 11, and the bottom right one at 432, giving 434.
TEST(LabelLayout, HeaderYIsTwoBelowCardTop)
{
    EXPECT_EQ(LabelLayout::Compute(MakeInput(Size::Normal)).headerY, 11);
    EXPECT_EQ(LabelLayout::Compute(MakeInput(Size::Normal, BR)).headerY, 434);
}

// Track rows

TEST(LabelLayout, NormalRowsFrontPairsThenFiveBackPairs)
{
    const LabelLayout l = LabelLayout::Compute(MakeInput(Size::Normal));
    // 18 front pairs and 5 back pairs. Left and right alternate, so front row r is at index 2r and
    // 2r + 1, and back row r at 36 + 2r and 37 + 2r.
    ASSERT_EQ(l.rows.size(), 36u + 10u);
    EXPECT_EQ(l.rows[0], (TextPlacement{Entry::FrontLeft(0), TextArea::LeftBox, 29}));
    EXPECT_EQ(l.rows[1], (TextPlacement{Entry::FrontRight(0), TextArea::RightBox, 29}));
    EXPECT_EQ(l.rows[2], (TextPlacement{Entry::FrontLeft(1), TextArea::LeftBox, 38}));
    // Rows start 20 below the card's top and step by 9: 9 + 20 + 17 * 9 = 182, above the front
    // fold at 197.
    EXPECT_EQ(l.rows[34], (TextPlacement{Entry::FrontLeft(17), TextArea::LeftBox, 182}));
    EXPECT_EQ(l.rows[35], (TextPlacement{Entry::FrontRight(17), TextArea::RightBox, 182}));
    // 3 below the back fold at 233. The fifth row then lies at 236 + 4 * 9 = 272, with the card
    // ending at 282.
    EXPECT_EQ(l.rows[36], (TextPlacement{Entry::BackLeft(0), TextArea::LeftBox, 236}));
    EXPECT_EQ(l.rows[37], (TextPlacement{Entry::BackRight(0), TextArea::RightBox, 236}));
    EXPECT_EQ(l.rows[44], (TextPlacement{Entry::BackLeft(4), TextArea::LeftBox, 272}));
    EXPECT_EQ(l.rows[45], (TextPlacement{Entry::BackRight(4), TextArea::RightBox, 272}));
}

TEST(LabelLayout, FullSheetPrintsAllBackRowsEndingAt380BelowTop)
{
    const LabelLayout l = LabelLayout::Compute(MakeInput(Size::FullSheet, TR));
    ASSERT_EQ(l.rows.size(), 72u);
    // Every track entry appears once, in field order within each column.
    for (int r = 0; r < Entry::Rows; ++r)
    {
        EXPECT_EQ(l.rows[2 * r], (TextPlacement{Entry::FrontLeft(r), TextArea::LeftBox, 92 + 9 * r}));
        EXPECT_EQ(l.rows[2 * r + 1], (TextPlacement{Entry::FrontRight(r), TextArea::RightBox, 92 + 9 * r}));
        EXPECT_EQ(l.rows[36 + 2 * r], (TextPlacement{Entry::BackLeft(r), TextArea::LeftBox, 299 + 9 * r}));
        EXPECT_EQ(l.rows[37 + 2 * r], (TextPlacement{Entry::BackRight(r), TextArea::RightBox, 299 + 9 * r}));
    }
    EXPECT_EQ(l.rows.back(), (TextPlacement{Entry::BackRight(17), TextArea::RightBox, 72 + 380}));
    // The last row, at 299 + 17 * 9 = 452, has to start above the card's lower edge at 476.
    EXPECT_LT(l.rows.back().y, l.card.y + l.card.height);
}

// No right-hand entries appear at all. The bottom left corner passed in has no effect, so the y
// values count from the default top of 9.
TEST(LabelLayout, DatRowsAreFourteenFrontLeftAndTwoBackLeft)
{
    const LabelLayout l = LabelLayout::Compute(MakeInput(Size::Dat, BL));
    std::vector<TextPlacement> expected;
    const int frontY[] = {29, 38, 47, 56, 65, 74, 83, 92, 101, 110, 119, 128, 137, 146};
    for (int r = 0; r < 14; ++r)
        expected.push_back({Entry::FrontLeft(r), TextArea::LeftBox, frontY[r]});
    // 2 below the back fold at 198, where the other sizes leave 3.
    expected.push_back({Entry::BackLeft(0), TextArea::LeftBox, 200});
    expected.push_back({Entry::BackLeft(1), TextArea::LeftBox, 209});
    EXPECT_EQ(l.rows, expected);
}

// Text x from the measured width

struct BoxTextCase
{
    const char* name;
    LayoutBox box;
    wxTextAttrAlignment align;
    // The measured width of the text, in the same points as the box.
    int w;
    int x;
};

static void PrintTo(const BoxTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class BoxText : public testing::TestWithParam<BoxTextCase>
{
};

// BoxTextX needs no computed layout, just the box, so the cases can pass boxes directly.
TEST_P(BoxText, XByAlignment)
{
    const BoxTextCase& c = GetParam();
    EXPECT_EQ(LabelLayout::BoxTextX(c.box, c.align, c.w), c.x);
}

// Right alignment ends one point inside the box: 3 + 138 - 40 - 1 = 100. Nothing is clamped, so a
// text of 200 starts at -60, left of the box. Centring halves the box and the text separately: the
// odd box gives 12 + 100 - 4 = 108. In the DAT right box without width, a text of 31 is centred
// around x 115, at 115 - 15 = 100.
INSTANTIATE_TEST_SUITE_P(
    Alignments, BoxText,
    testing::Values(
        BoxTextCase{"Left", {3, 138}, wxTEXT_ALIGNMENT_LEFT, 40, 3},
        BoxTextCase{"DefaultIsLeft", {147, 138}, wxTEXT_ALIGNMENT_DEFAULT, 40, 147},
        BoxTextCase{"JustifiedIsLeft", {147, 138}, wxTEXT_ALIGNMENT_JUSTIFIED, 40, 147},
        BoxTextCase{"Right", {3, 138}, wxTEXT_ALIGNMENT_RIGHT, 40, 100},
        BoxTextCase{"RightLongRunsLeftOfBox", {3, 138}, wxTEXT_ALIGNMENT_RIGHT, 200, -60},
        BoxTextCase{"CentreEven", {3, 138}, wxTEXT_ALIGNMENT_CENTRE, 40, 52},
        // 3 + 69 - 3, not 3 + (138 - 7) / 2 = 68.
        BoxTextCase{"CentreHalvesTruncatedSeparately", {3, 138}, wxTEXT_ALIGNMENT_CENTRE, 7, 69},
        BoxTextCase{"CentreOddBox", {12, 201}, wxTEXT_ALIGNMENT_CENTRE, 8, 108},
        BoxTextCase{"CentreEmptyText", {147, 138}, wxTEXT_ALIGNMENT_CENTRE, 0, 216},
        BoxTextCase{"CentreZeroWidthDatRightBox", {115, 0}, wxTEXT_ALIGNMENT_CENTRE, 31, 100},
        BoxTextCase{"RightZeroWidthDatRightBox", {115, 0}, wxTEXT_ALIGNMENT_RIGHT, 31, 83}),
    CaseName<BoxTextCase>);

TEST(LabelLayout, SingleHeaderTextAcrossCard)
{
    const LabelLayout normal = LabelLayout::Compute(MakeInput(Size::Normal)); // X0 = 9, W = 288
    EXPECT_EQ(normal.CardTextX(wxTEXT_ALIGNMENT_LEFT, 7), 12);
    EXPECT_EQ(normal.CardTextX(wxTEXT_ALIGNMENT_DEFAULT, 7), 12);
    // Centred on the card, the text sits one point further left than the plain middle: 9 + 144 - 3
    // - 1 = 149. Width 8 halves to 4 and gives 148.
    EXPECT_EQ(normal.CardTextX(wxTEXT_ALIGNMENT_CENTRE, 7), 149);
    EXPECT_EQ(normal.CardTextX(wxTEXT_ALIGNMENT_CENTRE, 8), 148);
    // The text ends 4 before the card's right edge: 297 - 4 - 7 = 286.
    EXPECT_EQ(normal.CardTextX(wxTEXT_ALIGNMENT_RIGHT, 7), 286);

    const LabelLayout dat = LabelLayout::Compute(MakeInput(Size::Dat)); // W - HW = 104
    // The middle is taken as the width less the half width, 207 - 103 = 104, so 9 + 104 - 3 - 1 =
    // 109; using 103 would give 108.
    EXPECT_EQ(dat.CardTextX(wxTEXT_ALIGNMENT_CENTRE, 7), 109);
    EXPECT_EQ(dat.CardTextX(wxTEXT_ALIGNMENT_RIGHT, 7), 205);
    EXPECT_EQ(dat.CardTextX(wxTEXT_ALIGNMENT_LEFT, 7), 12);
}

// The box areas follow the BoxTextX rules with the layout's own boxes, and Card follows CardTextX.
// The expected sums are spelled out from the card's left edge, 288.
TEST(LabelLayout, TextXDispatchesOnArea)
{
    const LabelLayout l = LabelLayout::Compute(MakeInput(Size::Normal, TR)); // X0 = 288
    EXPECT_EQ(l.TextX(TextArea::LeftBox, wxTEXT_ALIGNMENT_RIGHT, 10), 288 + 3 + 138 - 10 - 1);
    EXPECT_EQ(l.TextX(TextArea::RightBox, wxTEXT_ALIGNMENT_LEFT, 10), 288 + 147);
    EXPECT_EQ(l.TextX(TextArea::Card, wxTEXT_ALIGNMENT_CENTRE, 10), 288 + 288 - 144 - 5 - 1);
}

// Unlike a header across the card, spine text has no extra point taken off: width 7 starts at 9 +
// 144 - 3 = 150, where the header starts at 149.
TEST(LabelLayout, SpineIsCentredOnHalfWidthAndFooterEndsInsideEdge)
{
    const LabelLayout normal = LabelLayout::Compute(MakeInput(Size::Normal));
    EXPECT_EQ(normal.SpineTextX(7), 150);
    EXPECT_EQ(normal.SpineTextX(0), 153);
    // The text ends on footerRightEdge, which is 9 + 288 - 1 = 296 here, so a width of 20 starts
    // at 276.
    EXPECT_EQ(normal.FooterRightX(20), 276);
    EXPECT_EQ(normal.footerLeftX, 12);

    const LabelLayout dat = LabelLayout::Compute(MakeInput(Size::Dat));
    // Uses the truncated half: 9 + 103 - 3 = 109. The header reaches the same x by another way,
    // 104 less the extra point.
    EXPECT_EQ(dat.SpineTextX(7), 109);
    EXPECT_EQ(dat.FooterRightX(20), 195);
}

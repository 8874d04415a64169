/*
 * Checks how labels are put on the four corners of one sheet: where a placed card lands, which
 * labels may take a corner, and which label starts in which slot. Label turns a bit mask into
 * layout flags, so a table row can state a whole label as TL | BR. Slots and labels are tied by
 * index: a slot holds its label's position in the list, or NoSheetLabel. The tests share no state,
 * so their order does not matter.
 */
#include "print/SheetLayout.h"

#include <gtest/gtest.h>

namespace
{
// One bit for each layout flag, so that flags can be combined with | and Label can test them
// apart.
enum Flags : unsigned
{
    None = 0,
    TL = 1,
    TR = 2,
    BL = 4,
    BR = 8,
    Full = 16,
    Dat = 32
};

LabelLayoutInput Label(unsigned flags)
{
    LabelLayoutInput in;
    in.layout.topLeft = flags & TL;
    in.layout.topRight = flags & TR;
    in.layout.bottomLeft = flags & BL;
    in.layout.bottomRight = flags & BR;
    in.layout.fullSheet = flags & Full;
    in.layout.datLabel = flags & Dat;
    return in;
}

// Short, to keep the slot tables below readable.
constexpr int E = NoSheetLabel;
} // namespace

// A card at a sheet corner lands where the label printed at that corner does,
// whatever corner its own flags name.
TEST(SheetLayout, CornerPutsTheCardThereWhateverTheLabelsOwnPosition)
{
    struct Case
    {
        SheetCorner corner;
        unsigned ownFlags;
        // The right column starts at 288, which is also the card's width, so the two columns
        // touch. The rows start at 72 and 432, 360 apart, while a card is 273 high.
        int x, y;
    } cases[] = {
        {SheetCorner::TopLeft, None, 0, 72},
        {SheetCorner::TopRight, None, 288, 72},
        {SheetCorner::BottomLeft, None, 0, 432},
        {SheetCorner::BottomRight, None, 288, 432},
        // The label's own position gives way, also two flags of a hand-edited file.
        {SheetCorner::BottomRight, TL, 288, 432},
        {SheetCorner::TopRight, TL | BR, 288, 72},
        {SheetCorner::TopLeft, BR, 0, 72},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "corner " << int(c.corner) << " flags " << c.ownFlags);
        LabelLayoutInput own = Label(c.ownFlags);
        // These fields have nothing to do with the corner. They are set so that the checks at the
        // end of the loop can tell whether AtSheetCorner carried them over.
        own.hasTitle = true;
        own.layout.frontHideLine = true;
        own.picture[SlotBack] = true;
        const LabelLayoutInput placed = AtSheetCorner(own, c.corner);
        const LabelLayout layout = LabelLayout::Compute(placed);
        EXPECT_EQ(layout.card, (LayoutRect{c.x, c.y, 288, 273}));
        // The picture goes with the card.
        ASSERT_EQ(layout.pictures.size(), 1u);
        EXPECT_EQ(layout.pictures[0].rect.x, c.x);
        // The picture starts 226 below the card's top: at 72 + 226 = 298 in the top row and 432 +
        // 226 = 658 in the bottom row.
        EXPECT_EQ(layout.pictures[0].rect.y, c.y + 226);
        // Everything else of the label is kept.
        EXPECT_EQ(placed.hasTitle, own.hasTitle);
        EXPECT_EQ(placed.layout.frontHideLine, own.layout.frontHideLine);
        EXPECT_EQ(placed.picture, own.picture);
    }
}

TEST(SheetLayout, OnlyNormalCardsFitACornerAndTheFirstFlagNamesIt)
{
    struct Case
    {
        unsigned flags;
        bool fits;
        // Independent of fits: Full | TR still names TopRight although it may not be placed. Of
        // two flags the earlier in the order TL, TR, BL, BR wins, so TR | BL gives TopRight.
        std::optional<SheetCorner> named;
    } cases[] = {
        {None, true, std::nullopt},
        {BL, true, SheetCorner::BottomLeft},
        {TR | BL, true, SheetCorner::TopRight},
        {TL | BR, true, SheetCorner::TopLeft},
        {Full | TR, false, SheetCorner::TopRight},
        {Dat, false, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(FitsSheetCorner(Label(c.flags)), c.fits);
        EXPECT_EQ(NamedCorner(Label(c.flags)), c.named);
    }
}

TEST(SheetLayout, InitialSlotsFollowTheLabelsCornersThenTheActiveLabel)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned> labels;
        // An index into labels, or E for no active label.
        int active;
        // For {TL, None, BR} with label 1 active, labels 0 and 2 take their own corners first,
        // then label 1 gets the first free slot, TR: {0, 1, E, 2}. If all four are taken, the
        // active label stays out.
        SheetSlots slots; // TL, TR, BL, BR
    } cases[] = {
        {"each in its corner, the active one already placed", {TL, BR, TR}, 1, {0, 2, E, 1}},
        {"first come first served", {BR, BR, BR}, E, {E, E, E, 0}},
        {"the active label without a corner takes the first free one", {TL, None, BR}, 1, {0, 1, E, 2}},
        {"the active label whose corner is taken goes to the first free one", {TR, TR}, 1, {1, 0, E, E}},
        {"a label without a corner is left out unless active", {None, TL}, E, {1, E, E, E}},
        {"full-sheet and DAT labels are never placed", {Full | TL, Dat | TR, BL}, 0, {E, E, 2, E}},
        {"a full sheet", {TL, TR, BL, BR, None}, 4, {0, 1, 2, 3}},
        {"no labels", {}, E, {E, E, E, E}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<LabelLayoutInput> labels;
        for (unsigned flags : c.labels)
            labels.push_back(Label(flags));
        EXPECT_EQ(InitialSheetSlots(labels, c.active), c.slots);
    }
    // Label index 0 is a real label, so a slot is empty only when it holds NoSheetLabel, not when
    // it is zero.
    EXPECT_TRUE(IsEmptySheet({E, E, E, E}));
    EXPECT_FALSE(IsEmptySheet({E, E, E, 0}));
}

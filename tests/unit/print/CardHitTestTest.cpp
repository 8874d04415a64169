/*
 * Checks that a point on a card finds the entry printed there. Layout turns a LabelKind into a
 * LabelLayout; HitTestCard maps a point to an entry and the part of the card it is in, CardHitBox
 * gives the box of such a hit, and CardHitName its name for people. One test goes through a table
 * of chosen points, mostly at the edges of boxes. Another walks over what the layout itself placed
 * and checks that box and hit test agree, so it also notices entries the table does not list.
 */
#include "print/CardHitTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace
{
// The settings that decide which boxes a card has and where they are. The title and details flags
// tell whether there is such a text; without one of them the other may take the whole width.
struct LabelKind
{
    const char* name;
    bool fullSheet;
    bool dat;
    bool hasTitle;
    bool hasDetails;
    bool topRight;
};

// Computes the layout anew for each kind. Options that LabelKind does not have keep the defaults
// of LabelLayoutInput.
LabelLayout Layout(const LabelKind& k)
{
    LabelLayoutInput in;
    in.layout.fullSheet = k.fullSheet;
    in.layout.datLabel = k.dat;
    in.hasTitle = k.hasTitle;
    in.hasDetails = k.hasDetails;
    in.layout.topRight = k.topRight;
    return LabelLayout::Compute(in);
}

const LabelKind Normal{"normal", false, false, true, true, false};
const LabelKind FullSheet{"full sheet", true, false, true, true, false};
const LabelKind TitleOnly{"title only", false, false, true, false, false};
const LabelKind DetailsOnly{"details only", false, false, false, true, false};
const LabelKind Dat{"DAT", false, true, true, false, false};
const LabelKind DatNoTitle{"DAT without title", false, true, false, true, false};
// The same boxes as Normal with the card in another corner, to show that hits follow the card and
// not the page.
const LabelKind TopRight{"top right", false, false, true, true, true};

// A point and what it should hit. Coordinates are relative to the card, so the same numbers serve
// a card in any corner.
struct HitCase
{
    const char* what;
    LabelKind kind;
    double x;
    double y; // card-relative: the card's corner is added
    // Empty where nothing should be hit. Boxes include their left and top edges but not their
    // right and bottom ones: rows start at 20 and are 9 high, so y = 28.99 is still row 1 and y =
    // 29 is row 2, while x = 141 is already outside the left box.
    std::optional<CardHit> expected;
};

CardHit Row(int entry)
{
    return {entry, CardPart::Row};
}
CardHit Header(int entry)
{
    return {entry, CardPart::Header};
}
CardHit Spine(int entry)
{
    return {entry, CardPart::Spine};
}

// A normal or full-sheet card is 288 points wide: the left box runs 3..141, the right
// one 147..285; rows start 20 points down, 9 apart; the back rows 227 down.
// A DAT card is 207 wide with one box 3..204; its back rows start 191 down.
const HitCase hitCases[] = {
    {"first front row, top edge", Normal, 10, 20, Row(Entry::FrontLeft(0))},
    {"first front row, last point", Normal, 10, 28.99, Row(Entry::FrontLeft(0))},
    {"edge between rows 1 and 2", Normal, 10, 29, Row(Entry::FrontLeft(1))},
    {"front left row 18", Normal, 140.5, 20 + 9 * 17 + 4, Row(Entry::FrontLeft(17))},
    {"below front row 18", Normal, 10, 20 + 9 * 18, std::nullopt},
    {"front right row 3", Normal, 200, 20 + 18 + 4, Row(Entry::FrontRight(2))},
    {"right box's left edge", Normal, 147, 20, Row(Entry::FrontRight(0))},
    {"between the two lists", Normal, 144, 40, std::nullopt},
    {"left box's right edge is outside", Normal, 141, 40, std::nullopt},
    {"left of the left box", Normal, 2.5, 40, std::nullopt},
    {"right of the right box", Normal, 285, 40, std::nullopt},
    {"header title", Normal, 50, 2, Header(Entry::Title)},
    {"header details", Normal, 200, 19.5, Header(Entry::Details)},
    {"above the header", Normal, 50, 1.5, std::nullopt},
    {"spine title", Normal, 144, 189, Spine(Entry::Title)},
    {"spine title, left end", Normal, 0, 202.9, Spine(Entry::Title)},
    {"between the spine texts", Normal, 144, 204, std::nullopt},
    {"spine details", Normal, 287.5, 207, Spine(Entry::Details)},
    {"back left row 1", Normal, 10, 227, Row(Entry::BackLeft(0))},
    {"back right row 5", Normal, 200, 227 + 36, Row(Entry::BackRight(4))},
    {"back row 6 of a normal label is disabled", Normal, 10, 227 + 45, std::nullopt},
    {"full sheet back row 6", FullSheet, 10, 227 + 45, Row(Entry::BackLeft(5))},
    {"full sheet back right row 18", FullSheet, 200, 227 + 9 * 17, Row(Entry::BackRight(17))},
    {"full sheet below the last row", FullSheet, 200, 227 + 9 * 18, std::nullopt},
    {"title alone spans the card", TitleOnly, 200, 5, Header(Entry::Title)},
    {"title alone on the spine", TitleOnly, 144, 198, Spine(Entry::Title)},
    {"details alone spans the card", DetailsOnly, 5, 5, Header(Entry::Details)},
    {"details alone on the spine", DetailsOnly, 144, 211.5, Spine(Entry::Details)},
    {"title alone: left inset", TitleOnly, 2.9, 5, std::nullopt},
    {"title alone: first point after the left inset", TitleOnly, 3, 5, Header(Entry::Title)},
    {"title alone: last point before the right inset", TitleOnly, 284.9, 5, Header(Entry::Title)},
    {"title alone: right inset", TitleOnly, 285, 5, std::nullopt},
    {"details alone: right inset", DetailsOnly, 286, 5, std::nullopt},
    {"DAT: one list across the card", Dat, 200, 20, Row(Entry::FrontLeft(0))},
    {"DAT: front row 14", Dat, 100, 20 + 9 * 13, Row(Entry::FrontLeft(13))},
    {"DAT: no front row 15", Dat, 100, 20 + 9 * 14, std::nullopt},
    {"DAT: title spans the card", Dat, 200, 10, Header(Entry::Title)},
    {"DAT: title's right inset", Dat, 204, 10, std::nullopt},
    {"DAT: list's left inset", Dat, 2.9, 20, std::nullopt},
    {"DAT: list's right inset", Dat, 204, 20, std::nullopt},
    {"DAT: spine title", Dat, 100, 9 * 18, Spine(Entry::Title)},
    {"DAT: back row 2", Dat, 100, 191 + 9, Row(Entry::BackLeft(1))},
    {"DAT: no back row 3", Dat, 100, 191 + 18, std::nullopt},
    {"DAT: details have no box right of the list", DatNoTitle, 204, 5, std::nullopt},
    {"DAT: details are not offered on the spine", DatNoTitle, 100, 9 * 19, std::nullopt},
    {"DAT: empty title keeps its box", DatNoTitle, 100, 5, Header(Entry::Title)},
    {"top right corner: front right row 3", TopRight, 200, 20 + 18, Row(Entry::FrontRight(2))},
    {"top right corner: outside the card", TopRight, -10, 40, std::nullopt},
};

// Gives a failed check a readable text, with "nothing" for a point that hits no entry.
std::string Describe(const std::optional<CardHit>& hit)
{
    return hit ? CardHitName(*hit).utf8_string() : "nothing";
}

// Every layout the tests use: the corners move the card, the flags change its boxes.
const LabelKind allKinds[] = {Normal, FullSheet, TitleOnly, DetailsOnly, Dat, DatNoTitle, TopRight};
} // namespace

TEST(CardHitTest, PointsOnTheCardFindTheirEntry)
{
    for (const HitCase& c : hitCases)
    {
        const LabelLayout layout = Layout(c.kind);
        // The hit test takes positions in the layout's own coordinates, so the card's corner is
        // added here.
        const std::optional<CardHit> hit = HitTestCard(layout, layout.card.x + c.x, layout.card.y + c.y);
        // The names are compared first because they make the failure easy to read; the comparison
        // after it covers the values themselves.
        EXPECT_EQ(Describe(hit), Describe(c.expected)) << c.kind.name << ": " << c.what;
        EXPECT_EQ(hit, c.expected) << c.kind.name << ": " << c.what;
    }
}

// Whatever the layout places is reachable at its own box, and no two boxes overlap:
// the corners of each box hit that entry and nothing else claims them.
TEST(CardHitTest, EveryPlacedTextIsHitInsideItsOwnBox)
{
    for (const LabelKind& kind : allKinds)
    {
        const LabelLayout layout = Layout(kind);
        // Collected from the three lists of the layout, so the same entry can occur more than
        // once, for example the title in the header and on the spine.
        std::vector<CardHit> placed;
        for (const TextPlacement& p : layout.header)
            placed.push_back(Header(p.entry));
        for (const TextPlacement& p : layout.rows)
            placed.push_back(Row(p.entry));
        for (const SpinePlacement& p : layout.spine)
            placed.push_back(Spine(p.entry));

        // Hits must have different names, or two places on the card could not be told apart in a
        // message; inserting a name that is already there fails the check below.
        std::set<wxString> names;
        for (const CardHit& hit : placed)
        {
            const LayoutRect box = CardHitBox(layout, hit);
            // The layout may place details on a DAT card, but they cannot be hit there, so their
            // box must be empty.
            const bool offered = !(kind.dat && hit.entry == Entry::Details);
            if (!offered || box.width == 0)
            {
                // The product is zero as soon as one side is, so a box may be empty in either
                // direction.
                EXPECT_EQ(box.width * box.height, 0) << kind.name << ": " << Describe(hit);
                continue;
            }
            EXPECT_TRUE(names.insert(CardHitName(hit)).second) << kind.name << ": " << Describe(hit);
            // The right and bottom edges are outside the box, so the far corners are taken a
            // hundredth of a point inside.
            const double right = box.x + box.width - 0.01;
            const double bottom = box.y + box.height - 0.01;
            // The type is spelled out for the first pair because the bare braces after it give the
            // compiler nothing to deduce from. All four corners have to give this very hit, so a
            // box that overlapped one of them and was found first would fail the check.
            for (auto [x, y] : {std::pair<double, double>{box.x, box.y}, {right, box.y}, {box.x, bottom}, {right, bottom}})
                EXPECT_EQ(HitTestCard(layout, x, y), std::optional<CardHit>(hit))
                    << kind.name << ": " << Describe(hit) << " at " << x << ", " << y;
            // A point 100 pt below the box must not give the same hit, so a hit test that ignored
            // y would fail.
            EXPECT_NE(HitTestCard(layout, box.x, box.y + box.height + 100), std::optional<CardHit>(hit));
        }
    }
}

TEST(CardHitTest, NamesSayWhereTheEntryIs)
{
    // Entries count rows from 0 and names from 1: FrontRight(17) is row 18. The part matters as
    // well as the entry, since a title in the header is "Title" and the same entry on the spine is
    // "Spine, title".
    const struct
    {
        CardHit hit;
        const char* name;
    } cases[] = {
        {Header(Entry::Title), "Title"},
        {Header(Entry::Details), "Details"},
        {Spine(Entry::Title), "Spine, title"},
        {Spine(Entry::Details), "Spine, details"},
        {Row(Entry::FrontLeft(0)), "Front, left list, row 1"},
        {Row(Entry::FrontLeft(2)), "Front, left list, row 3"},
        {Row(Entry::FrontRight(2)), "Front, right list, row 3"},
        {Row(Entry::FrontRight(17)), "Front, right list, row 18"},
        {Row(Entry::BackLeft(0)), "Back, left list, row 1"},
        {Row(Entry::BackRight(4)), "Back, right list, row 5"},
        {Row(Entry::BackRight(17)), "Back, right list, row 18"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CardHitName(c.hit), c.name);
}

/*
 * Checks how Move Up and Move Down pass texts along the chain of entries. Each table row lists the
 * expected writes as pairs of receiver and source, and the parameterised test derives both the
 * final texts and the order of writes from that list. The entries to be marked as edited are
 * listed separately, because a write does not always leave a mark. Single tests after the table
 * cover the last entry, a mark that was already there, and a move down followed by a move up.
 */
#include "editor/EntryShift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace
{
// gtest names a parameterised case after the case's own name.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& p)
{
    return p.param.name;
}

enum class Kind
{
    Normal,
    FullSheet,
    Dat
};

enum class Command
{
    Up,
    Down
};

wxString Original(int entry)
{
    // The number makes each text unique, so a text found in the wrong place tells which entry it
    // came from: entry 42 starts as "t42".
    return wxString::Format("t%d", entry);
}

// Every entry holds its own text, disabled ones too, and the enabled states are the
// ones the editor gives each label size.
EntryStates MakeEntries(Kind kind)
{
    EntryStates entries;
    for (int e = 0; e < Entry::Count; ++e)
    {
        entries[e].text = Original(e);
        entries[e].enabled = kind != Kind::Dat;
    }
    if (kind == Kind::Normal)
    {
        // Disables entries 43 to 55 and 61 to 73, which leaves 60 as the last enabled one.
        for (int r = 5; r < Entry::Rows; ++r)
        {
            entries[Entry::BackLeft(r)].enabled = false;
            entries[Entry::BackRight(r)].enabled = false;
        }
    }
    if (kind == Kind::Dat)
    {
        entries[Entry::Title].enabled = true;
        // Front left rows 0 to 13 are entries 2 to 15; with 38 and 39 below they form the whole
        // enabled chain.
        for (int r = 0; r < 14; ++r)
            entries[Entry::FrontLeft(r)].enabled = true;
        entries[Entry::BackLeft(0)].enabled = true;
        entries[Entry::BackLeft(1)].enabled = true;
    }
    return entries;
}

// Inclusive run of entries, ascending or descending.
std::vector<int> Span(int from, int to)
{
    std::vector<int> v;
    // The loop ends one step past the target, so both ends are included: Span(60, 56) gives 60,
    // 59, 58, 57, 56, and equal ends give one entry.
    const int step = from <= to ? 1 : -1;
    for (int e = from; e != to + step; e += step)
        v.push_back(e);
    return v;
}

std::vector<int> Cat(std::initializer_list<std::vector<int>> parts)
{
    // Joining runs lets a chain jump over disabled entries: 19 to 42 followed by 56 to 60 leaves
    // out 43 to 55.
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Negative, so it cannot be mistaken for a source entry, not even entry 0.
constexpr int Empty = -1;
using Move = std::pair<int, int>; // receiver, entry whose original text it gets (Empty: "")

// Each entry of the chain receives the original text of the next one.
std::vector<Move> Shift(const std::vector<int>& chain, Move final)
{
    // The last entry of the chain is only a source here; what is emptied comes from `final` and
    // may lie elsewhere. Chain 58, 59, 60 with {73, Empty} gives 58 the text of 59, 59 that of 60,
    // and empties 73, while 60 keeps its own. An empty chain leaves just the final move.
    std::vector<Move> moves;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        moves.push_back({chain[i], chain[i + 1]});
    moves.push_back(final);
    return moves;
}

struct ShiftCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    Kind kind;
    // Kept apart from `kind`, so that a case can combine the flag with enabled states that do not
    // match it.
    bool fullSheet;
    Command command;
    int focused;
    std::vector<Move> moves; // in the order the texts are written
    // In the order the result reports them. Move Up does not mark the last entry it empties, while
    // Move Down marks the focused entry it empties.
    std::vector<int> marked;
};

// gtest finds this overload through the argument's namespace and prints the name instead of the
// bytes of the struct.
void PrintTo(const ShiftCase& c, std::ostream* os)
{
    *os << c.name;
}

class EntryShift : public testing::TestWithParam<ShiftCase>
{
};
} // namespace

TEST_P(EntryShift, MovesTextsAndReportsWritesAndMarks)
{
    const ShiftCase& c = GetParam();
    // The move functions change these entries in place, and the returned lists say what they did.
    EntryStates entries = MakeEntries(c.kind);
    const EntryShiftResult result = c.command == Command::Up
                                        ? MoveEntriesUp(entries, c.focused, c.fullSheet)
                                        : MoveEntriesDown(entries, c.focused, c.fullSheet);

    std::vector<wxString> expectedText(Entry::Count);
    for (int e = 0; e < Entry::Count; ++e)
        expectedText[e] = Original(e);
    std::vector<int> expectedWritten;
    for (const Move& m : c.moves)
    {
        // Taken from the original texts and not from expectedText, which earlier moves have
        // already changed.
        expectedText[m.first] = m.second == Empty ? wxString() : Original(m.second);
        expectedWritten.push_back(m.first);
    }

    // Built afresh because `entries` has been through the move; the enabled states must come out
    // as they went in.
    const EntryStates initial = MakeEntries(c.kind);
    for (int e = 0; e < Entry::Count; ++e)
    {
        EXPECT_EQ(entries[e].text, expectedText[e]) << "entry " << e;
        // Looked up for every entry, so a mark on one that should have none fails too.
        const bool marked = std::find(c.marked.begin(), c.marked.end(), e) != c.marked.end();
        EXPECT_EQ(entries[e].edited, marked) << "entry " << e;
        EXPECT_EQ(entries[e].enabled, initial[e].enabled) << "entry " << e;
    }
    // Comparing the vectors checks the order of the writes as well as which entries were written.
    EXPECT_EQ(result.written, expectedWritten);
    EXPECT_EQ(result.marked, c.marked);
}

// Entry e is field 10000 + e: 2..19 front left, 20..37 front right, 38..55 back left,
// 56..73 back right.
INSTANTIATE_TEST_SUITE_P(
    Commands, EntryShift,
    testing::Values(
        ShiftCase{"UpFrontLeftRow17PullsFrontRightRow0",
                  Kind::Normal, false, Command::Up, Entry::FrontLeft(17),
                  Shift(Cat({Span(19, 42), Span(56, 60)}), {60, Empty}),
                  Cat({Span(19, 42), Span(56, 59)})},
        ShiftCase{"UpBackLeftRow4SkipsDisabledBackLeftRows",
                  Kind::Normal, false, Command::Up, 42,
                  Shift({42, 56, 57, 58, 59, 60}, {60, Empty}),
                  {42, 56, 57, 58, 59}},
        ShiftCase{"DownFrontLeftRow0DropsBackRightRow4",
                  Kind::Normal, false, Command::Down, Entry::FrontLeft(0),
                  Shift(Cat({Span(60, 56), Span(42, 2)}), {2, Empty}),
                  Cat({Span(60, 56), Span(42, 2)})},
        ShiftCase{"FullSheetUpRunsToBackRightRow17",
                  Kind::FullSheet, true, Command::Up, Entry::FrontRight(10),
                  Shift(Span(30, 73), {73, Empty}),
                  Span(30, 72)},
        ShiftCase{"FullSheetDownStartsAtBackRightRow17",
                  Kind::FullSheet, true, Command::Down, Entry::BackLeft(12),
                  Shift(Span(73, 50), {50, Empty}),
                  Span(73, 50)},
        // 10039 keeps its own text, so it now stands in 10038 and 10039; the disabled
        // last entry 10060 is still emptied.
        ShiftCase{"DatUpDuplicatesIntoBackLeftRows",
                  Kind::Dat, false, Command::Up, Entry::FrontLeft(3),
                  Shift(Cat({Span(5, 15), {38, 39}}), {60, Empty}),
                  Cat({Span(5, 15), {38}})},
        ShiftCase{"DatDownHidesTextInDisabledLastEntry",
                  Kind::Dat, false, Command::Down, Entry::FrontLeft(3),
                  Shift(Cat({{60, 39, 38}, Span(15, 5)}), {5, Empty}),
                  Cat({{60, 39, 38}, Span(15, 5)})},
        ShiftCase{"UpOnLastEntryOnlyEmptiesIt",
                  Kind::Normal, false, Command::Up, 60,
                  {{60, Empty}},
                  {}},
        ShiftCase{"DownOnLastEntryEmptiesAndMarksIt",
                  Kind::FullSheet, true, Command::Down, 73,
                  {{73, Empty}},
                  {73}},
        // The end comes from the flag alone: a disabled 10073 is still the end.
        ShiftCase{"UpLastEntryFollowsFlagNotEnabledState",
                  Kind::Normal, true, Command::Up, 58,
                  Shift({58, 59, 60}, {73, Empty}),
                  {58, 59}},
        ShiftCase{"DownLastEntryFollowsFlagNotEnabledState",
                  Kind::Normal, true, Command::Down, 58,
                  Shift({73, 60, 59, 58}, {58, Empty}),
                  {73, 60, 59, 58}},
        ShiftCase{"UpOnTitleDoesNothing", Kind::Normal, false, Command::Up, Entry::Title, {}, {}},
        ShiftCase{"DownOnTitleDoesNothing", Kind::FullSheet, true, Command::Down, Entry::Title, {}, {}},
        ShiftCase{"UpOnDetailsDoesNothing", Kind::FullSheet, true, Command::Up, Entry::Details, {}, {}},
        ShiftCase{"DownOnDetailsDoesNothing", Kind::Normal, false, Command::Down, Entry::Details, {}, {}},
        ShiftCase{"OutOfRangeDoesNothing", Kind::Normal, false, Command::Down, Entry::Count, {}, {}}),
    CaseName<ShiftCase>);

TEST(EntryShiftLastEntry, DependsOnlyOnFullSheet)
{
    // Back right row 4 is 56 + 4 = 60; with the full sheet the end is row 17, 56 + 17 = 73.
    EXPECT_EQ(Entry::Id(LastShiftEntry(false)), 10060);
    EXPECT_EQ(Entry::Id(LastShiftEntry(true)), 10073);
}

TEST(EntryShiftMarks, ExistingEditMarkIsLeftToTheControl)
{
    // Clearing the last entry is a write, not an edit: a mark it already had is not
    // touched here, the control decides what a write does to it.
    EntryStates entries = MakeEntries(Kind::Normal);
    // Marked beforehand, so that the test can tell a mark left alone from one that the move
    // cleared.
    entries[60].edited = true;
    const EntryShiftResult result = MoveEntriesUp(entries, 60, false);
    EXPECT_TRUE(entries[60].text.empty());
    EXPECT_TRUE(entries[60].edited);
    EXPECT_TRUE(result.marked.empty());
}

TEST(EntryShiftRoundTrip, DownThenUpRestoresAllButLastEntry)
{
    EntryStates entries = MakeEntries(Kind::Normal);
    // Entry 23 is emptied, its text goes to 24 and so on along the chain, and the text of 60 has
    // no receiver. Moving up from 23 brings the others back and empties 60.
    MoveEntriesDown(entries, Entry::FrontRight(3), false);
    EXPECT_TRUE(entries[Entry::FrontRight(3)].text.empty());
    MoveEntriesUp(entries, Entry::FrontRight(3), false);
    // The range takes in the disabled entries 43 to 55 too, which neither move may have written
    // to.
    for (int e = Entry::FrontRight(3); e < Entry::BackRight(4); ++e)
        EXPECT_EQ(entries[e].text, Original(e)) << "entry " << e;
    EXPECT_TRUE(entries[Entry::BackRight(4)].text.empty()); // its text was dropped by Move Down
}

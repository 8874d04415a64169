/*
 * Checks which entry Tab and the arrow keys go to, and the arithmetic that scrolls an entry into
 * view or follows the wheel. EnabledFor builds the enabled patterns that the navigation tests
 * share, and TabCycle feeds each result of NextInOrder back in, so that a whole round can be
 * compared with the expected one. In the navigation results -1 means that there is nowhere to go.
 */
#include "editor/EntryNavigation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace EntryNavigation;

namespace
{
enum class Size
{
    Normal,
    FullSheet,
    Dat
};

// The enabled fields of each label size, as the editor sets them.
EnabledEntries EnabledFor(Size size)
{
    EnabledEntries enabled;
    // Everything starts enabled except for Dat, which starts with nothing and gets 17 entries back
    // below: the title, 14 front rows and 2 back rows.
    enabled.fill(size != Size::Dat);
    // The size is part of the loop condition, so the other sizes keep their back rows as filled.
    for (int r = 5; r < Entry::Rows && size == Size::Normal; ++r)
        enabled[Entry::BackLeft(r)] = enabled[Entry::BackRight(r)] = false;
    if (size == Size::Dat)
    {
        enabled[Entry::Title] = true;
        for (int r = 0; r < 14; ++r)
            enabled[Entry::FrontLeft(r)] = true;
        enabled[Entry::BackLeft(0)] = enabled[Entry::BackLeft(1)] = true;
    }
    return enabled;
}

// Every entry Tab visits from the title until it comes back there.
std::vector<int> TabCycle(const EnabledEntries& enabled, bool forward)
{
    std::vector<int> visited;
    int e = Entry::Title;
    do
    {
        e = NextInOrder(e, enabled, forward);
        // A full round ends with the title itself in the list. The walk also stops at -1, and the
        // size limit ends a faulty cycle that never comes back to the title.
        visited.push_back(e);
    } while (e != Entry::Title && e >= 0 && visited.size() <= Entry::Count);
    return visited;
}
} // namespace

TEST(EntryNavigation, TabVisitsEveryEnabledEntryOnceInEntryOrder)
{
    for (Size size : {Size::Normal, Size::FullSheet, Size::Dat})
    {
        SCOPED_TRACE(int(size));
        const EnabledEntries enabled = EnabledFor(size);
        std::vector<int> expected;
        // The walk leaves from the title, so the title is not expected first but at the end.
        for (int e = 1; e < Entry::Count; ++e)
            if (enabled[e])
                expected.push_back(e);
        expected.push_back(Entry::Title); // round again

        EXPECT_EQ(TabCycle(enabled, true), expected);
        // The forward list ends with the title, so rbegin() + 1 skips it: 1, 2, 3, title becomes
        // 3, 2, 1, and the title is then added again as the end of the round.
        std::vector<int> backwards(expected.rbegin() + 1, expected.rend());
        backwards.push_back(Entry::Title);
        EXPECT_EQ(TabCycle(enabled, false), backwards);
    }
}

TEST(EntryNavigation, TabSkipsDisabledFieldsAcrossListsAndWraps)
{
    const EnabledEntries normal = EnabledFor(Size::Normal);
    const EnabledEntries dat = EnabledFor(Size::Dat);
    struct Case
    {
        // Only a reference, so the patterns must be declared before the table and outlive it.
        const EnabledEntries& enabled;
        int from;
        bool forward;
        // For Dat, front left row 13 leads to back left row 0, past the disabled rows 14 to 17 and
        // the whole front right list.
        int to;
    } cases[] = {
        {normal, Entry::Details, true, Entry::FrontLeft(0)},
        {normal, Entry::FrontLeft(17), true, Entry::FrontRight(0)},
        {normal, Entry::BackLeft(4), true, Entry::BackRight(0)},
        {normal, Entry::BackRight(0), false, Entry::BackLeft(4)},
        {normal, Entry::BackRight(4), true, Entry::Title},
        {normal, Entry::Title, false, Entry::BackRight(4)},
        {dat, Entry::Title, true, Entry::FrontLeft(0)},
        {dat, Entry::FrontLeft(13), true, Entry::BackLeft(0)},
        {dat, Entry::BackLeft(1), true, Entry::Title},
        {dat, Entry::FrontLeft(0), false, Entry::Title},
        // From a field that has just been disabled, on to the next enabled one.
        {dat, Entry::FrontRight(5), true, Entry::BackLeft(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextInOrder(c.from, c.enabled, c.forward), c.to) << c.from << (c.forward ? " forward" : " back");
}

TEST(EntryNavigation, NowhereToGoGivesMinusOne)
{
    // The braces set every entry to disabled, so the title has no other entry to go to and must
    // not be given as its own successor.
    EnabledEntries onlyTitle{};
    onlyTitle[Entry::Title] = true;
    EXPECT_EQ(NextInOrder(Entry::Title, onlyTitle, true), -1);
    EXPECT_EQ(NextInOrder(Entry::Title, onlyTitle, false), -1);
    EXPECT_EQ(NextInOrder(Entry::Details, onlyTitle, true), Entry::Title) << "a disabled start still moves on";
    const EnabledEntries all = EnabledFor(Size::FullSheet);
    // Just below the range, just past it and far outside: both functions must answer -1 for a
    // start that is no entry.
    for (int bad : {-1, Entry::Count, 1000})
    {
        EXPECT_EQ(NextInOrder(bad, all, true), -1);
        EXPECT_EQ(NextInList(bad, all, true), -1);
    }
}

TEST(EntryNavigation, ArrowsStayInTheirListAndSkipDisabledRows)
{
    const EnabledEntries normal = EnabledFor(Size::Normal);
    const EnabledEntries full = EnabledFor(Size::FullSheet);
    const EnabledEntries dat = EnabledFor(Size::Dat);
    // A hole in the middle of a list: down from row 2 must land on row 5, and up from row 5 on row
    // 2.
    EnabledEntries gap = full;
    gap[Entry::FrontRight(3)] = gap[Entry::FrontRight(4)] = false;
    struct Case
    {
        const EnabledEntries& enabled;
        int from;
        bool down;
        // Unlike Tab, the arrows do not wrap or cross into another list. The title and the details
        // are in no list, so they give -1 as well.
        int to;
    } cases[] = {
        {normal, Entry::FrontLeft(0), true, Entry::FrontLeft(1)},
        {normal, Entry::FrontLeft(1), false, Entry::FrontLeft(0)},
        {normal, Entry::FrontLeft(0), false, -1},
        {normal, Entry::FrontLeft(17), true, -1}, // not on into the next list
        {normal, Entry::FrontRight(0), false, -1},
        {normal, Entry::BackLeft(4), true, -1}, // rows 5.. are disabled
        {full, Entry::BackLeft(4), true, Entry::BackLeft(5)},
        {full, Entry::BackRight(17), false, Entry::BackRight(16)},
        {full, Entry::BackRight(17), true, -1},
        {gap, Entry::FrontRight(2), true, Entry::FrontRight(5)},
        {gap, Entry::FrontRight(5), false, Entry::FrontRight(2)},
        {dat, Entry::FrontLeft(13), true, -1},
        {dat, Entry::BackLeft(0), true, Entry::BackLeft(1)},
        {dat, Entry::BackLeft(1), true, -1},
        {full, Entry::Title, true, -1},
        {full, Entry::Details, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextInList(c.from, c.enabled, c.down), c.to) << c.from << (c.down ? " down" : " up");
}

TEST(EntryNavigation, ScrollToShowMovesOnlyAsFarAsNeeded)
{
    struct Case
    {
        // A view at 100 with height 300 ends at 400. An entry at 390 with height 20 ends at 410,
        // so the view moves to 410 - 300 = 110; one at 380 ends exactly at 400 and moves nothing.
        int viewTop, viewHeight, top, height, expected;
    } cases[] = {
        {100, 300, 150, 20, 100}, // in view: stays
        {100, 300, 100, 20, 100}, // at the top edge
        {100, 300, 380, 20, 100}, // at the bottom edge
        {100, 300, 50, 20, 50},   // above: its top at the top
        {100, 300, 390, 20, 110}, // below: its bottom at the bottom
        {100, 300, 900, 20, 620},
        {100, 300, 500, 400, 500}, // taller than the view: its top first
        {0, 0, 40, 20, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollToShow(c.viewTop, c.viewHeight, c.top, c.height), c.expected)
            << c.viewTop << "+" << c.viewHeight << " showing " << c.top << "+" << c.height;
}

TEST(EntryNavigation, AWheelNotchMovesWholeRows)
{
    // Turning down is negative and gives positive pixels: 120 / 120 notches * 3 rows * 22 pixels =
    // 66.
    EXPECT_EQ(WheelScrollPixels(-120, 120, 3, 22), 66) << "one notch down: three rows";
    EXPECT_EQ(WheelScrollPixels(120, 120, 3, 22), -66) << "up";
    EXPECT_EQ(WheelScrollPixels(-240, 120, 1, 22), 44);
    EXPECT_EQ(WheelScrollPixels(-120, 120, 0, 22), 22) << "at least one row per notch";
    // A quarter notch gives 30 * 3 * 24 / 120 = 18; dividing 30 by 120 first in whole numbers
    // would lose it.
    EXPECT_EQ(WheelScrollPixels(-30, 120, 3, 24), 18) << "a fine-grained wheel moves a part";
    // A wheel that reports no notch size gives no movement instead of a division by zero.
    EXPECT_EQ(WheelScrollPixels(-120, 0, 3, 22), 0);
}

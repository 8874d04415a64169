/*
 * Works out where the focus goes next and how far a panel scrolls, from plain numbers and flags.
 * The functions keep no state between calls, and the two focus searches share one range check.
 */
#include "editor/EntryNavigation.h"

#include <algorithm>

namespace EntryNavigation
{
namespace
{
bool InRange(int entry)
{
    return entry >= 0 && entry < Entry::Count;
}
} // namespace

int NextInOrder(int entry, const EnabledEntries& enabled, bool forward)
{
    if (!InRange(entry))
        return -1;
    // Backwards is a step of Count - 1, which modulo Count equals -1 without going negative: with
    // 74 entries, 0 leads to 73.
    const int step = forward ? 1 : Entry::Count - 1;
    for (int e = (entry + step) % Entry::Count; e != entry; e = (e + step) % Entry::Count)
        if (enabled[e])
            return e;
    return -1;
}

int NextInList(int entry, const EnabledEntries& enabled, bool down)
{
    if (!InRange(entry) || Entry::IsHeader(entry))
        return -1;
    // Integer division finds the first entry of the list: with 18 rows and FrontLeft(0) at 2,
    // entry 25 gives 2 + 23 / 18 * 18 = 20.
    const int first = Entry::FrontLeft(0) + (entry - Entry::FrontLeft(0)) / Entry::Rows * Entry::Rows;
    const int last = first + Entry::Rows - 1;
    for (int e = down ? entry + 1 : entry - 1; e >= first && e <= last; e += down ? 1 : -1)
        if (enabled[e])
            return e;
    return -1;
}

int ScrollToShow(int viewTop, int viewHeight, int top, int height)
{
    if (top < viewTop || height >= viewHeight)
        return top;
    if (top + height > viewTop + viewHeight)
        return top + height - viewHeight;
    return viewTop;
}

// Multiplies before dividing, so part of a notch still counts: rotation 30 of delta 120, at 3
// lines of 25 pixels, gives -2250 / 120, cut to -18.
int WheelScrollPixels(int rotation, int delta, int linesPerNotch, int rowHeight)
{
    if (delta <= 0)
        return 0;
    // Wheel up (a positive rotation) shows what is above.
    const long long pixels = -static_cast<long long>(rotation) * std::max(linesPerNotch, 1) * rowHeight / delta;
    return static_cast<int>(pixels);
}
} // namespace EntryNavigation

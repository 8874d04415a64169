#pragma once

#include "label/LabelRecord.h"

#include <array>

// Keyboard moves between the entry fields and keeping the focused one in sight, without
// any window: the editor frame asks these where to go and how far to scroll.
namespace EntryNavigation
{
using EnabledEntries = std::array<bool, Entry::Count>;

// The next enabled entry after `entry` in entry order (title, details, front left rows,
// front right, back left, back right), or the one before it; wraps round at the ends.
// -1 when no other entry is enabled or `entry` is out of range.
int NextInOrder(int entry, const EnabledEntries& enabled, bool forward);

// The nearest enabled entry above (or below) `entry` in the same track list, or -1 at
// the end of the list, for the title and details, and for an entry out of range.
int NextInList(int entry, const EnabledEntries& enabled, bool down);

// The vertical scroll position that shows the span [top, top + height) of a panel whose
// visible part starts at `viewTop` and is `viewHeight` high: unchanged when the span is
// in view, else the least move that brings it in (its top first when it does not fit).
int ScrollToShow(int viewTop, int viewHeight, int top, int height);

// Pixels one wheel turn of `rotation` moves the panel, `delta` being one notch and a
// notch moving `linesPerNotch` field rows of `rowHeight` pixels. Positive is downwards.
int WheelScrollPixels(int rotation, int delta, int linesPerNotch, int rowHeight);
} // namespace EntryNavigation

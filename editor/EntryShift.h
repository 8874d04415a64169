#pragma once

#include "label/LabelRecord.h"

#include <array>
#include <vector>
#include <wx/string.h>

// Move up / Move Down over the 72 track entries, without any window: the GUI copies
// its fields into an EntryStates, runs the shift and writes back what it reports.

struct EntryState
{
    wxString text;
    bool enabled = true;
    bool edited = false; // set by a shift on each entry it marks; never cleared
};

using EntryStates = std::array<EntryState, Entry::Count>;

struct EntryShiftResult
{
    // Entries whose text was set (as by SetValue or Clear), in the order they were set.
    std::vector<int> written;
    // Entries to mark edited afterwards, in order. A write alone is not an edit.
    std::vector<int> marked;
};

// The fixed end of every move: back right row 17 on a full sheet, else back right row 4,
// whatever the label size or the enabled fields are.
int LastShiftEntry(bool fullSheet);

// Delete the focused entry's text and pull every later enabled entry up one enabled place;
// the last entry ends empty. Title, details and invalid indices do nothing.
EntryShiftResult MoveEntriesUp(EntryStates& entries, int focusedEntry, bool fullSheet);

// Push the focused entry and every later enabled entry down one enabled place, starting
// at the last entry even when it is disabled; the focused entry ends empty.
EntryShiftResult MoveEntriesDown(EntryStates& entries, int focusedEntry, bool fullSheet);

/*
 * Moves track texts along the entry order inside an array and reports each step, so that the
 * caller can repeat it on its fields. Both moves carry a receiver, the entry to be filled next,
 * and hand it the text of the next enabled entry they meet.
 */
#include "editor/EntryShift.h"

namespace
{
bool IsTrackEntry(int entry)
{
    return entry >= 0 && entry < Entry::Count && !Entry::IsHeader(entry);
}

void Write(EntryStates& entries, EntryShiftResult& result, int entry, const wxString& text)
{
    entries[entry].text = text;
    result.written.push_back(entry);
}

void Mark(EntryStates& entries, EntryShiftResult& result, int entry)
{
    entries[entry].edited = true;
    result.marked.push_back(entry);
}
} // namespace

int LastShiftEntry(bool fullSheet)
{
    return Entry::BackRight(fullSheet ? Entry::Rows - 1 : 4);
}

EntryShiftResult MoveEntriesUp(EntryStates& entries, int focusedEntry, bool fullSheet)
{
    EntryShiftResult result;
    if (!IsTrackEntry(focusedEntry))
        return result;
    const int last = LastShiftEntry(fullSheet);
    // The receiver stays before i, so each text is read before its entry is overwritten. With A
    // focused, B disabled and C enabled, A takes C's text and C becomes the receiver.
    int receiver = focusedEntry;
    for (int i = focusedEntry + 1; i <= last; ++i)
    {
        // Disabled fields neither give nor receive text.
        if (!entries[i].enabled)
            continue;
        Write(entries, result, receiver, entries[i].text);
        Mark(entries, result, receiver);
        receiver = i;
    }
    // Emptied even when disabled; a cleared field is not an edit.
    Write(entries, result, last, wxString());
    return result;
}

EntryShiftResult MoveEntriesDown(EntryStates& entries, int focusedEntry, bool fullSheet)
{
    EntryShiftResult result;
    if (!IsTrackEntry(focusedEntry))
        return result;
    const int last = LastShiftEntry(fullSheet);
    // The last entry receives even when disabled: its text is then kept but hidden.
    int receiver = last;
    // Runs from the end, again to read each text before its entry is overwritten. With A, B and C
    // enabled, A focused and C last, C takes B's text, B takes A's, and C's own text is lost.
    for (int i = last - 1; i >= focusedEntry; --i)
    {
        if (!entries[i].enabled)
            continue;
        Write(entries, result, receiver, entries[i].text);
        Mark(entries, result, receiver);
        receiver = i;
    }
    Write(entries, result, focusedEntry, wxString());
    Mark(entries, result, focusedEntry);
    return result;
}

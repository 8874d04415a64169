/*
 * Maps an entry number to the string that holds it, the const overload borrowing the other's
 * lookup.
 */
#include "label/LabelContent.h"

wxString& LabelContent::EntryText(int entry)
{
    if (entry == Entry::Title)
        return title;
    if (entry == Entry::Details)
        return details;
    const int track = entry - 2;          // 0..71
    // With 18 rows, entry 21 is track 19: column 1, row 1, so front[3].
    const int column = track / Entry::Rows; // front left, front right, back left, back right
    const int row = track % Entry::Rows;
    auto& side = column < 2 ? front : back;
    return side[2 * row + (column % 2)];
}

const wxString& LabelContent::EntryText(int entry) const
{
    return const_cast<LabelContent*>(this)->EntryText(entry);
}

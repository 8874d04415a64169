#pragma once

#include "label/LabelRecord.h"

#include <array>
#include <wx/image.h>
#include <wx/string.h>

// The texts and pictures of one label; the styles live in the entry fields.
// front and back run row 0 left, row 0 right, row 1 left, ...: element 2r + s.
struct LabelContent
{
    wxString title;
    wxString details;
    std::array<wxString, 2 * Entry::Rows> front;
    std::array<wxString, 2 * Entry::Rows> back;
    std::array<wxString, SlotCount> imagePath;
    std::array<wxImage, SlotCount> image;

    // The string that holds entry e (0..73).
    wxString& EntryText(int entry);
    const wxString& EntryText(int entry) const;
};

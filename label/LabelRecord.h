#pragma once

#include "label/FieldStyle.h"
#include "label/LayoutOptions.h"

#include <array>
#include <wx/string.h>

// Entries are numbered 0..73; the entry field of entry e has window id 10000 + e.
namespace Entry
{
constexpr int Count = 74;
constexpr int Rows = 18;
constexpr int FirstId = 10000;
constexpr int Title = 0;
constexpr int Details = 1;
constexpr int FrontLeft(int row) { return 2 + row; }
constexpr int FrontRight(int row) { return 20 + row; }
constexpr int BackLeft(int row) { return 38 + row; }
constexpr int BackRight(int row) { return 56 + row; }
constexpr int Id(int entry) { return FirstId + entry; }
constexpr int FromId(int id) { return id - FirstId; }
constexpr bool IsHeader(int entry) { return entry == Title || entry == Details; }
} // namespace Entry

// Picture slots, in the order of the picture arrays and of the file's graphics element.
enum ImageSlot
{
    SlotFront,
    SlotFrontRight,
    SlotSpine,
    SlotBack,
    SlotBackRight,
    SlotCount
};

// Everything a label file stores, without any window: what the reader produces
// and the writer consumes. Texts and styles are in entry-index order.
struct LabelRecord
{
    std::array<wxString, Entry::Count> text;
    std::array<FieldStyle, Entry::Count> style = DefaultStyles();
    std::array<wxString, SlotCount> imagePath; // absolute paths (empty: no picture)

    LayoutOptions layout;

    static std::array<FieldStyle, Entry::Count> DefaultStyles()
    {
        std::array<FieldStyle, Entry::Count> styles;
        styles[Entry::Title] = FieldStyle::Header();
        styles[Entry::Details] = FieldStyle::Header();
        return styles;
    }
};

#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// How a label is laid out and printed, beside its texts, styles and pictures: the label
// size, the sheet position, the lines it hides and how long entries, pictures and the
// footer are drawn. One plain value shared by the label
// record, the document, the layout and the views, so that they copy and compare it whole.
//
// A new option is one member here (listed in Tie(), which the assertion below enforces)
// and, when the label file keeps it, one row of the option table in LabelFile.cpp.
struct LayoutOptions
{
    bool frontHideLine = false; // no line between the two front track lists
    bool backHideLine = false;  // no line between the two back track lists
    bool fullSheet = false;     // the back panel has 18 rows instead of 5
    bool datLabel = false;      // printed at DAT-cassette size; wins over fullSheet
    bool topLeft = false;       // sheet position: the commands set at most one, none is valid
    bool topRight = false;
    bool bottomLeft = false;
    bool bottomRight = false;
    bool fitEntries = false;   // an entry wider than its box is drawn smaller, then cut with "…"
    bool cropPictures = false; // pictures fill their rectangles at their own proportions, cropped
    bool footer = true;        // the version and credit line under the card

    auto Tie() const
    {
        return std::tie(frontHideLine, backHideLine, fullSheet, datLabel, topLeft, topRight, bottomLeft,
                        bottomRight, fitEntries, cropPictures, footer);
    }
    bool operator==(const LayoutOptions& o) const { return Tie() == o.Tie(); }
    bool operator!=(const LayoutOptions& o) const { return !(*this == o); }
};

namespace layout_options_detail
{
// Converts to any member type, to count an aggregate's members by how many it takes.
struct AnyMember
{
    template <class T> constexpr operator T() const { return T{}; }
};

template <class T, class Indices, class = void> struct TakesInitializers : std::false_type
{
};
template <class T, std::size_t... I>
struct TakesInitializers<T, std::index_sequence<I...>, std::void_t<decltype(T{(void(I), AnyMember{})...})>>
    : std::true_type
{
};

template <class T, std::size_t N = 0> constexpr std::size_t MemberCount()
{
    if constexpr (TakesInitializers<T, std::make_index_sequence<N + 1>>::value)
        return MemberCount<T, N + 1>();
    else
        return N;
}
} // namespace layout_options_detail

static_assert(layout_options_detail::MemberCount<LayoutOptions>() ==
                  std::tuple_size_v<decltype(std::declval<LayoutOptions>().Tie())>,
              "every member of LayoutOptions belongs in Tie(), or equality misses it");

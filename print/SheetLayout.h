#pragma once

// Four cards on one sheet: which label goes in which corner, and each card's
// layout there. Display-free; the sheet's printout and preview draw what this
// decides with the single card's renderer.

#include "print/LabelLayout.h"

#include <array>
#include <optional>
#include <vector>

// The sheet's four corners, in the order the sheet lists and fills them.
enum class SheetCorner
{
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};

constexpr int SheetCornerCount = 4;
constexpr SheetCorner SheetCorners[SheetCornerCount] = {SheetCorner::TopLeft, SheetCorner::TopRight,
                                                        SheetCorner::BottomLeft, SheetCorner::BottomRight};

// Only a normal card fits a quarter of the sheet: a full-sheet card runs into the
// card below it, and a DAT card has no corner of its own.
bool FitsSheetCorner(const LabelLayoutInput& label);

// The corner the label's own position flags name (the first set, in the order the
// renderer reads them), if any.
std::optional<SheetCorner> NamedCorner(const LabelLayoutInput& label);

// The label's layout input with `corner` as its one sheet position: the card lands
// exactly where printing that label alone at that corner puts it.
LabelLayoutInput AtSheetCorner(LabelLayoutInput label, SheetCorner corner);

// What fills each corner: an index into the sheet's labels, or NoSheetLabel.
constexpr int NoSheetLabel = -1;
using SheetSlots = std::array<int, SheetCornerCount>;

// The sheet a user starts from: each label that fits and whose flags name a corner
// goes there, first come first served; then the active label (when it fits and is
// not on the sheet yet) in the first corner still free. `active` may be
// NoSheetLabel.
SheetSlots InitialSheetSlots(const std::vector<LabelLayoutInput>& labels, int active);

// True when no corner is filled.
bool IsEmptySheet(const SheetSlots& slots);

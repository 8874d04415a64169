/*
 * Turns labels' position flags into a sheet plan and back, without drawing or keeping state.
 * InitialSheetSlots filters labels with FitsSheetCorner, reads their flags through NamedCorner and
 * records indices by corner. AtSheetCorner goes the other way, rewriting all four flags so that
 * exactly one is set.
 */
#include "print/SheetLayout.h"

#include <algorithm>

bool FitsSheetCorner(const LabelLayoutInput& label)
{
    return !label.layout.fullSheet && !label.layout.datLabel;
}

std::optional<SheetCorner> NamedCorner(const LabelLayoutInput& label)
{
    if (label.layout.topLeft)
        return SheetCorner::TopLeft;
    if (label.layout.topRight)
        return SheetCorner::TopRight;
    if (label.layout.bottomLeft)
        return SheetCorner::BottomLeft;
    if (label.layout.bottomRight)
        return SheetCorner::BottomRight;
    return std::nullopt;
}

LabelLayoutInput AtSheetCorner(LabelLayoutInput label, SheetCorner corner)
{
    label.layout.topLeft = corner == SheetCorner::TopLeft;
    label.layout.topRight = corner == SheetCorner::TopRight;
    label.layout.bottomLeft = corner == SheetCorner::BottomLeft;
    label.layout.bottomRight = corner == SheetCorner::BottomRight;
    return label;
}

SheetSlots InitialSheetSlots(const std::vector<LabelLayoutInput>& labels, int active)
{
    SheetSlots slots;
    slots.fill(NoSheetLabel);
    for (int i = 0; i < int(labels.size()); ++i)
    {
        if (!FitsSheetCorner(labels[i]))
            continue;
        if (const std::optional<SheetCorner> corner = NamedCorner(labels[i]))
        {
            // The enum value is the slot index, so SheetCorner must count from 0 in SheetCorners'
            // order.
            int& slot = slots[int(*corner)];
            // If labels 0 and 1 both name the top left, slot 0 keeps 0; label 1 then gets slot 1,
            // if free, only when it is active.
            if (slot == NoSheetLabel)
                slot = i;
        }
    }
    // The range checks come first, so NoSheetLabel never indexes the vector.
    const bool activeFits = active >= 0 && active < int(labels.size()) && FitsSheetCorner(labels[active]);
    if (activeFits && std::find(slots.begin(), slots.end(), active) == slots.end())
    {
        const auto freeSlot = std::find(slots.begin(), slots.end(), NoSheetLabel);
        if (freeSlot != slots.end())
            *freeSlot = active;
    }
    return slots;
}

bool IsEmptySheet(const SheetSlots& slots)
{
    return std::all_of(slots.begin(), slots.end(), [](int slot) { return slot == NoSheetLabel; });
}

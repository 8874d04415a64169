#pragma once

#include "print/LabelLayout.h"

#include <optional>
#include <wx/string.h>

// The inverse of the layout: which entry's text box a point of the card (in
// points, the layout's own coordinates) falls in. Only what the layout places
// can be hit, so a normal label's back rows 5-17 never are.

enum class CardPart
{
    Header, // title or details above the front lists
    Row,    // a track row of a list
    Spine   // title or details on the spine
};

struct CardHit
{
    int entry = 0;
    CardPart part = CardPart::Row;

    bool operator==(const CardHit& o) const { return entry == o.entry && part == o.part; }
    bool operator!=(const CardHit& o) const { return !(*this == o); }
};

// Heights of the text boxes: a track row is one row pitch, the header reaches the
// first row, a spine text is one spine line.
constexpr int CardRowHeight = 9;
constexpr int CardHeaderHeight = 18;
constexpr int CardSpineHeight = 14;

// Boxes are half-open, [left, right) x [top, bottom), so a point on the edge
// between two rows belongs to the lower one.
std::optional<CardHit> HitTestCard(const LabelLayout& layout, double x, double y);

// The box of a hit's text on the card, in points (empty when the layout does not place it).
LayoutRect CardHitBox(const LabelLayout& layout, const CardHit& hit);

// "Front, left list, row 3", "Title", "Spine, details", ...
wxString CardHitName(const CardHit& hit);

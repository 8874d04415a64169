#pragma once

#include "print/CardCut.h"
#include "print/CardHitTest.h"
#include "print/LabelLayout.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/string.h>

// What would spoil a printed card, found without a display from the layout and the
// texts as the renderer measured and placed them.

// A text as the renderer drew it, in points.
struct PlacedText
{
    int entry = 0;
    CardPart part = CardPart::Row;
    int x = 0;     // its left edge
    int width = 0; // as drawn (the cut text's, when cut)
    LayoutBox box; // the box it belongs in
    bool cut = false;
};

enum class LabelProblem
{
    OverBox,       // a text runs past its box (onto another text), inside the card
    OffCard,       // a text runs past the card's edge
    Cut,           // fitting had to cut a text
    ReplacedFont,  // an entry's face is not installed: another prints in its place
    LowResolution, // a picture has fewer than MinPicturePpi pixels per inch where it prints
    EmptySpine,    // nothing is printed on the spine
    PrinterCut     // the printer the label would print on cannot print the card whole
};

struct LabelFinding
{
    LabelProblem problem = LabelProblem::OverBox;
    int entry = -1; // the entry it is about (the title's for an empty spine); -1 for a picture
    CardPart part = CardPart::Row;
    int slot = -1;  // the picture's slot, or -1
    int amount = 0; // points past the box or the card; a picture's pixels per inch
    wxString face;  // the replaced face
    CardCut cut;    // the card's edge the printer cannot reach

    bool operator==(const LabelFinding& o) const
    {
        return problem == o.problem && entry == o.entry && part == o.part && slot == o.slot &&
               amount == o.amount && face == o.face && cut == o.cut;
    }
};

constexpr int MinPicturePpi = 300;

struct LabelCheckInput
{
    LabelLayout layout;
    std::vector<PlacedText> texts;               // every text drawn, in drawing order
    std::array<wxSize, SlotCount> pictures{};    // the pixels each slot's picture holds
    bool cropPictures = false;
    std::array<wxString, Entry::Count> faces;    // each entry's face
    std::function<bool(const wxString& face)> faceInstalled;
    // The paper and printable area of the printer the label would print on, with its
    // calibration; nothing when no printer is known.
    std::optional<PaperArea> printerPaper;
    PrinterCalibration calibration;
};

// The findings in the order of the drawing: texts, their faces, pictures, the spine,
// then each edge of the card the printer would cut.
// Each text and each entry's face is named once.
std::vector<LabelFinding> CheckLabel(const LabelCheckInput& in);

// The finding as a row of the check's list, naming the entry or picture first.
wxString FindingText(const LabelFinding& finding);

// Whether the Card View outlines the finding's entry.
bool OutlinesEntry(const LabelFinding& finding);

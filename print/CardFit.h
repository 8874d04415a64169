#pragma once

#include <functional>
#include <wx/gdicmn.h>
#include <wx/string.h>

struct LayoutRect;

// Long entries and pictures, for labels that ask for them to fit. An entry wider than its
// room is drawn smaller, in steps of FitStep points down to MinFitShare of its size, and when
// it is still too wide, cut at the room's end with an ellipsis. Display-free: the caller
// measures.

constexpr double FitStep = 0.5;
constexpr double MinFitShare = 0.6;
constexpr wchar_t FitEllipsis = 0x2026; // "…"

struct FittedText
{
    wxString text;         // what to draw: the entry, or its cut start and the ellipsis
    double pointSize = 0;  // the size to draw it at
    bool cut = false;      // the text is cut (empty when not even the ellipsis fits)

    bool operator==(const FittedText& o) const
    {
        return text == o.text && pointSize == o.pointSize && cut == o.cut;
    }
};

// The width of `text` drawn at `pointSize`.
using TextWidth = std::function<double(const wxString& text, double pointSize)>;

// The smallest size an entry of `pointSize` is drawn at: the last step not below MinFitShare.
double SmallestFitSize(double pointSize);

// `text` as it is drawn into `room`: unchanged when it fits at `pointSize`; else at the
// largest step that fits; else cut at the smallest size, its trailing spaces dropped
// before the ellipsis. `measured`, when not negative, is the text's width at `pointSize`.
FittedText FitText(const wxString& text, double pointSize, double room, const TextWidth& width,
                   double measured = -1);

// The part of a picture of `picture` pixels that fills `rect` at the picture's own
// proportions: the whole width or the whole height, centred.
wxRect CropToFill(const wxSize& picture, const LayoutRect& rect);

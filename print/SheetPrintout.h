#pragma once

// The sheet of up to four cards as one page: each filled corner drawn by the single
// card's renderer, on the page mapping (and printer calibration) of MyPrintOut.

#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/SheetLayout.h"

#include <vector>
#include <wx/string.h>

class wxDC;
class LabelDocument;

// An open label as the sheet sees it: its name, the document whose texts, pictures
// and flags it draws (never changed by the sheet) and its entries' styles.
struct SheetLabel
{
    wxString name;
    const LabelDocument* doc = nullptr;
    EntryStyles styles;
};

// The layout inputs of `labels`, in their order.
std::vector<LabelLayoutInput> SheetLayoutInputs(const std::vector<SheetLabel>& labels);

// Draws the card of every filled corner on `dc`, which must already map one logical
// unit to one point from the printable area's corner.
void DrawSheet(wxDC& dc, const std::vector<SheetLabel>& labels, const SheetSlots& slots);

class SheetPrintout : public MyPrintOut
{
public:
    SheetPrintout(const std::vector<SheetLabel>& labels, const SheetSlots& slots, const wxString& title);

    bool OnPrintPage(int page) override;
    std::vector<PlacedCard> CardsOnPage() const override;

private:
    std::vector<SheetLabel> m_labels;
    SheetSlots m_slots;
};

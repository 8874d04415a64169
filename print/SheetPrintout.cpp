/*
 * Draws the planned sheet and reports where its cards lie. For each usable slot, DrawSheet and
 * CardsOnPage both take the document's layout input and pass it through AtSheetCorner, so drawing
 * and reported rectangles start from the same placement. OnPrintPage sets the page mapping, then
 * hands over to DrawSheet.
 */
#include "print/SheetPrintout.h"

#include "label/LabelDocument.h"

#include <wx/dc.h>

std::vector<LabelLayoutInput> SheetLayoutInputs(const std::vector<SheetLabel>& labels)
{
    std::vector<LabelLayoutInput> inputs;
    inputs.reserve(labels.size());
    // One input per label, none skipped, keeps slot indices valid for both lists; every doc must
    // therefore be set.
    for (const SheetLabel& label : labels)
        inputs.push_back(LabelRenderer::LayoutInput(*label.doc));
    return inputs;
}

void DrawSheet(wxDC& dc, const std::vector<SheetLabel>& labels, const SheetSlots& slots)
{
    for (int slot = 0; slot < SheetCornerCount; ++slot)
    {
        const int index = slots[slot];
        // An empty corner holds -1, which must be caught before indexing.
        if (index < 0 || index >= int(labels.size()) || !labels[index].doc)
            continue;
        const SheetLabel& label = labels[index];
        const LabelLayoutInput placed = AtSheetCorner(LabelRenderer::LayoutInput(*label.doc), SheetCorners[slot]);
        // The pictures are the ones the label holds: drawn, not loaded again.
        LabelRenderer(dc, placed, label.doc->GetContent(), label.styles).Draw();
    }
}

// The labels are copied but their doc pointers are not owned: the documents must outlive the
// printout.
SheetPrintout::SheetPrintout(const std::vector<SheetLabel>& labels, const SheetSlots& slots, const wxString& title)
    : MyPrintOut(nullptr, title), m_labels(labels), m_slots(slots)
{
}

std::vector<MyPrintOut::PlacedCard> SheetPrintout::CardsOnPage() const
{
    std::vector<PlacedCard> cards;
    for (int slot = 0; slot < SheetCornerCount; ++slot)
    {
        const int index = m_slots[slot];
        if (index < 0 || index >= int(m_labels.size()) || !m_labels[index].doc)
            continue;
        const LabelLayoutInput placed =
            AtSheetCorner(LabelRenderer::LayoutInput(*m_labels[index].doc), SheetCorners[slot]);
        cards.push_back({m_labels[index].name, LabelLayout::Compute(placed).card});
    }
    return cards;
}

bool SheetPrintout::OnPrintPage(int)
{
    wxDC* dc = GetDC();
    // Returning false would make wx abort the job.
    if (!dc || WasCancelled())
        return true;
    MapPointsToPage(*dc);
    DrawSheet(*dc, m_labels, m_slots);
    return true;
}

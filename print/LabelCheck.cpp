/*
 * Gathers findings in one pass per kind of problem and words them for a list. CheckLabel reads
 * only its input: it compares the placed texts with the card and their boxes, asks the caller's
 * callback about faces, works out picture resolution and takes the printer's cuts from CardCuts.
 * FindingText and OutlinesEntry then interpret a finding by its problem, since each kind fills in
 * different fields.
 */
#include "print/LabelCheck.h"

#include "print/CardFit.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <wx/intl.h>

namespace
{
// How far [x, x + width) reaches past [left, left + room), or 0.
int Overhang(int x, int width, int left, int room)
{
    // Only the larger side counts: a text from 10 to 110 in a room from 12 to 102 overhangs by 2
    // and by 8, which gives 8.
    return std::max({0, left - x, x + width - (left + room)});
}

LabelFinding Finding(LabelProblem problem, int entry, CardPart part, int slot = -1, int amount = 0,
                     const wxString& face = wxString())
{
    LabelFinding f;
    f.problem = problem;
    f.entry = entry;
    f.part = part;
    f.slot = slot;
    f.amount = amount;
    f.face = face;
    return f;
}

wxString SlotName(int slot)
{
    switch (slot)
    {
    case SlotFront:
        return _("Front picture");
    case SlotFrontRight:
        return _("Front right picture");
    case SlotSpine:
        return _("Spine picture");
    case SlotBack:
        return _("Back picture");
    default:
        return _("Back right picture");
    }
}
} // namespace

std::vector<LabelFinding> CheckLabel(const LabelCheckInput& in)
{
    std::vector<LabelFinding> findings;
    const LayoutRect& card = in.layout.card;
    bool spine = false;
    std::set<int> named;
    for (const PlacedText& t : in.texts)
    {
        spine = spine || t.part == CardPart::Spine;
        // The order ranks the problems, and a text gets at most one finding: a cut text is not
        // measured again, and running off the card hides running past the box.
        if (t.cut)
            findings.push_back(Finding(LabelProblem::Cut, t.entry, t.part));
        else if (const int off = Overhang(t.x, t.width, card.x, card.width))
            findings.push_back(Finding(LabelProblem::OffCard, t.entry, t.part, -1, off));
        else if (const int over = Overhang(t.x, t.width, t.box.x, t.box.width))
            findings.push_back(Finding(LabelProblem::OverBox, t.entry, t.part, -1, over));
    }
    for (const PlacedText& t : in.texts)
    {
        // The entry indexes the array directly, so it must lie within 0 to Entry::Count - 1.
        const wxString& face = in.faces[t.entry];
        // insert comes first, so an entry drawn twice, such as a title in the header and on the
        // spine, has its face looked up once. Without a callback the check is skipped.
        if (named.insert(t.entry).second && in.faceInstalled && !in.faceInstalled(face))
            findings.push_back(Finding(LabelProblem::ReplacedFont, t.entry, CardPart::Row, -1, 0, face));
    }
    for (const PicturePlacement& p : in.layout.pictures)
    {
        const wxSize held = in.pictures[p.slot];
        // An empty picture has no resolution to judge, and an empty rectangle would divide by zero
        // below.
        if (held.x <= 0 || held.y <= 0 || p.rect.width <= 0 || p.rect.height <= 0)
            continue;
        const wxSize used = in.cropPictures ? CropToFill(held, p.rect).GetSize() : held;
        // The weaker direction decides: 600 x 600 pixels drawn uncropped over 288 x 188 points
        // give 150 across and about 230 down, so 150.
        const double ppi = std::min(used.x * 72.0 / p.rect.width, used.y * 72.0 / p.rect.height);
        // Compared before rounding and then rounded down, so 299.6 is reported as 299 and never as
        // 300, the limit it misses.
        if (ppi < MinPicturePpi)
            findings.push_back(Finding(LabelProblem::LowResolution, -1, CardPart::Row, p.slot, int(std::floor(ppi))));
    }
    if (!spine)
        findings.push_back(Finding(LabelProblem::EmptySpine, Entry::Title, CardPart::Spine));
    if (in.printerPaper)
        for (const CardCut& cut : CardCuts(card, *in.printerPaper, in.calibration))
        {
            LabelFinding f = Finding(LabelProblem::PrinterCut, -1, CardPart::Row);
            f.cut = cut;
            findings.push_back(f);
        }
    return findings;
}

wxString FindingText(const LabelFinding& f)
{
    const wxString name = f.entry >= 0 ? CardHitName({f.entry, f.part}) : wxString();
    switch (f.problem)
    {
    case LabelProblem::OverBox:
        return wxString::Format(_("%s: runs %d pt past its box"), name, f.amount);
    case LabelProblem::OffCard:
        return wxString::Format(_("%s: runs %d pt off the card"), name, f.amount);
    case LabelProblem::Cut:
        return wxString::Format(_("%s: cut to fit its box"), name);
    case LabelProblem::ReplacedFont:
        return wxString::Format(_("%s: the font \"%s\" is not installed and prints as another"), name, f.face);
    case LabelProblem::LowResolution:
        return wxString::Format(_("%s: %d pixels per inch, fewer than %d"), SlotName(f.slot), f.amount,
                                MinPicturePpi);
    case LabelProblem::PrinterCut:
        // In the words of the warning before printing.
        return wxString::Format(_("Card: %s"), DescribeCuts({f.cut}));
    case LabelProblem::EmptySpine:
        break;
    }
    return _("Spine: nothing is printed on it");
}

bool OutlinesEntry(const LabelFinding& f)
{
    // An empty spine carries the title's entry although no spine text was drawn, so the entry
    // alone cannot decide.
    return f.entry >= 0 && f.problem != LabelProblem::EmptySpine;
}

/*
 * Tests that the label checker reports each planted print problem once, with the right place and
 * amount, and that a finding reads as the expected sentence. One test starts from a label without
 * problems, changes one thing per case and compares what CheckLabel returns with a table. Another
 * builds findings by hand and compares just their wording. The last puts the card on known paper
 * sizes and looks at the edges a printer would cut. Each case builds its own input, so a change
 * made by one cannot reach the next.
 */
#include "print/LabelCheck.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace
{
// A normal label at the default place (card 9, 9, 288 x 273; boxes 12 and 156, 138 wide)
// with a front picture, a title, details and two rows, all inside their boxes, on fonts
// that are there.
LabelCheckInput Clean()
{
    LabelLayoutInput layout;
    layout.hasTitle = layout.hasDetails = true;
    layout.picture[SlotFront] = true;
    LabelCheckInput in;
    in.layout = LabelLayout::Compute(layout);
    const LabelLayout& l = in.layout;
    // Cases address these texts by index: 0 is the header title, 5 the spine details, and
    // resize(4) drops the two spine texts, so the order must stay. The left box ends at 12 + 138 =
    // 150 and the right one at 156 + 138 = 294; FrontRight(0) runs from 156 to 293, one point
    // short of that. The last field marks a text that fitting has cut.
    in.texts = {
        {Entry::Title, CardPart::Header, 40, 80, l.leftBox, false},
        {Entry::Details, CardPart::Header, 170, 100, l.rightBox, false},
        {Entry::FrontLeft(0), CardPart::Row, 12, 138, l.leftBox, false},
        {Entry::FrontRight(0), CardPart::Row, 156, 137, l.rightBox, false},
        {Entry::Title, CardPart::Spine, 100, 100, l.SpineBox(), false},
        {Entry::Details, CardPart::Spine, 80, 140, l.SpineBox(), false},
    };
    // Alone on the front, the picture fills 288 x 188 points, or 4 x 2.61 inches: 1200 / 4 is 300
    // across and 784 / 2.61 is just over 300 down.
    in.pictures[SlotFront] = wxSize(1200, 784); // 300 pixels per inch
    for (wxString& face : in.faces)
        face = "Arial";
    // The answer comes from this function, so the fonts installed on the machine running the test
    // do not matter.
    in.faceInstalled = [](const wxString& face) { return face == "Arial"; };
    return in;
}

// The defaults are the values of fields that do not apply to a problem. Findings are compared
// whole, so a case passes only if CheckLabel leaves those fields at the same values.
LabelFinding Found(LabelProblem problem, int entry, CardPart part, int slot = -1, int amount = 0,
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
} // namespace

// Amounts are points past the limit that was crossed, and leaving the card outranks leaving the
// box. FrontLeft(2) ends at 12 + 150 = 162, which is 12 past its box but inside the card's right
// edge at 297. FrontRight(4) ends at 156 + 150 = 306, past its box too, yet it yields a single
// OffCard of 306 - 297 = 9. The title at x 0 starts 9 before the card's left edge.
TEST(LabelCheck, EachPlantedProblemIsFoundOnceAndACleanLabelHasNone)
{
    const struct
    {
        const char* name;
        std::function<void(LabelCheckInput&)> plant;
        // The complete list, so an extra finding fails a case as much as a missing one. The
        // widened spine text runs from 11 to 296, still within the card's 9 to 297, and therefore
        // counts against the spine's box.
        std::vector<LabelFinding> expected;
    } cases[] = {
        {"clean", [](LabelCheckInput&) {}, {}},
        {"a row over its box, onto the other list",
         [](LabelCheckInput& in) { in.texts.push_back({Entry::FrontLeft(2), CardPart::Row, 12, 150, in.layout.leftBox}); },
         {Found(LabelProblem::OverBox, Entry::FrontLeft(2), CardPart::Row, -1, 12)}},
        {"a right-hand row off the card's edge",
         [](LabelCheckInput& in) { in.texts.push_back({Entry::FrontRight(4), CardPart::Row, 156, 150, in.layout.rightBox}); },
         {Found(LabelProblem::OffCard, Entry::FrontRight(4), CardPart::Row, -1, 9)}},
        {"a centred title starting left of the card",
         [](LabelCheckInput& in) { in.texts[0] = {Entry::Title, CardPart::Header, 0, 200, in.layout.leftBox}; },
         {Found(LabelProblem::OffCard, Entry::Title, CardPart::Header, -1, 9)}},
        {"a spine text past the spine's box",
         [](LabelCheckInput& in) { in.texts[5].width = 285; in.texts[5].x = 11; },
         {Found(LabelProblem::OverBox, Entry::Details, CardPart::Spine, -1, 2)}},
        {"a row that fitting cut",
         [](LabelCheckInput& in) {
             // Ends at 12 + 130 = 142, inside the box, so the cut flag alone causes the finding.
             in.texts.push_back({Entry::BackLeft(1), CardPart::Row, 12, 130, in.layout.leftBox, true});
         },
         {Found(LabelProblem::Cut, Entry::BackLeft(1), CardPart::Row)}},
        {"a face that is not there, the title's, named once for header and spine",
         [](LabelCheckInput& in) { in.faces[Entry::Title] = "Gone Sans"; },
         {Found(LabelProblem::ReplacedFont, Entry::Title, CardPart::Row, -1, 0, "Gone Sans")}},
        {"a missing face of an entry that prints nothing",
         [](LabelCheckInput& in) { in.faces[Entry::BackRight(3)] = "Gone Sans"; }, {}},
        {"a picture below 300 pixels per inch",
         [](LabelCheckInput& in) { in.pictures[SlotFront] = wxSize(600, 392); },
         {Found(LabelProblem::LowResolution, -1, CardPart::Row, SlotFront, 150)}},
        {"the same picture cropped keeps its shorter side's resolution",
         [](LabelCheckInput& in) {
             // Covering 4 x 2.61 inches, 600 pixels across give 150 per inch and 1200 down about
             // 460; the lower figure is the one reported.
             in.pictures[SlotFront] = wxSize(600, 1200);
             in.cropPictures = true;
         },
         {Found(LabelProblem::LowResolution, -1, CardPart::Row, SlotFront, 150)}},
        {"a picture in no rectangle of this label",
         [](LabelCheckInput& in) { in.pictures[SlotBack] = wxSize(10, 10); }, {}},
        {"an empty spine",
         [](LabelCheckInput& in) { in.texts.resize(4); },
         {Found(LabelProblem::EmptySpine, Entry::Title, CardPart::Spine)}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabelCheckInput in = Clean();
        c.plant(in);
        const std::vector<LabelFinding> found = CheckLabel(in);
        EXPECT_EQ(found.size(), c.expected.size());
        EXPECT_TRUE(found == c.expected);
        // Runs even when the comparison above failed, so a finding nobody expected must still have
        // a text.
        for (const LabelFinding& f : found)
            EXPECT_FALSE(FindingText(f).empty());
    }
}

TEST(LabelCheck, RowsNameTheEntryOrPictureAndTheProblem)
{
    // Entry indexes count from 0 and the printed rows from 1, so FrontLeft(2) reads as row 3.
    EXPECT_EQ(FindingText(Found(LabelProblem::OverBox, Entry::FrontLeft(2), CardPart::Row, -1, 12)),
              "Front, left list, row 3: runs 12 pt past its box");
    EXPECT_EQ(FindingText(Found(LabelProblem::OffCard, Entry::Title, CardPart::Spine, -1, 4)),
              "Spine, title: runs 4 pt off the card");
    EXPECT_EQ(FindingText(Found(LabelProblem::Cut, Entry::BackRight(0), CardPart::Row)),
              "Back, right list, row 1: cut to fit its box");
    // The part is left out of the sentence, because one font finding covers both the header and
    // the spine.
    EXPECT_EQ(FindingText(Found(LabelProblem::ReplacedFont, Entry::Details, CardPart::Row, -1, 0, "Gone Sans")),
              "Details: the font \"Gone Sans\" is not installed and prints as another");
    EXPECT_EQ(FindingText(Found(LabelProblem::LowResolution, -1, CardPart::Row, SlotBackRight, 96)),
              "Back right picture: 96 pixels per inch, fewer than 300");
    EXPECT_EQ(FindingText(Found(LabelProblem::EmptySpine, Entry::Title, CardPart::Spine)),
              "Spine: nothing is printed on it");
}

TEST(LabelCheck, ACardThePrinterWouldCutIsOneRowPerEdgeInTheWarningsWords)
{
    // The narrow test queue's A4 (from 12, 24 pt) and US Letter (from 14, 20 pt).
    const PaperArea narrowA4{595.28, 841.89, {12, 24, 12, 24}};
    const PaperArea narrowLetter{612, 792, {14, 20, 14, 20}};
    // Found() does not set the cut details, so printer findings are built here; entry keeps its
    // default, which the loop below expects to be -1.
    auto cardCut = [](CardEdge edge, double points, bool offPaper) {
        LabelFinding f;
        f.problem = LabelProblem::PrinterCut;
        f.part = CardPart::Row;
        f.cut = {edge, points, offPaper};
        return f;
    };
    struct Case
    {
        const char* name;
        bool topRight;
        bool fullSheet;
        // Without a paper there is no printable area to compare with, and the card yields no
        // printer finding.
        std::optional<PaperArea> paper;
        PrinterCalibration calibration;
        std::vector<LabelFinding> expected;
        // Must be as long as expected, since both are read with the same index. Millimetres are
        // rounded to one decimal and points upwards: 42.11 pt reads as 14.9 mm (43 pt).
        std::vector<wxString> rows;
    } cases[] = {
        // 12 + 288 + 288 = 588 against 595.28 - 12.
        {"top-right on A4", true, false, narrowA4, {}, {cardCut(CardEdge::Right, 588 - 583.28, false)},
         {"Card: right edge: 1.7 mm (5 pt) beyond the printable area"}},
        {"top-right on Letter", true, false, narrowLetter, {}, {}, {}},
        {"top-left on A4", false, false, narrowA4, {}, {}, {}},
        {"no paper known", true, false, std::nullopt, {}, {}, {}},
        // Calibrated 3 mm left, the top-left card leaves the printable area on the left.
        {"calibrated off the left", false, false, narrowA4, {-3, 0, 100, 100},
         {cardCut(CardEdge::Left, 3 * 72 / 25.4, false)},
         {"Card: left edge: 3.0 mm (9 pt) beyond the printable area"}},
        // 24 + 432 + 404 = 860: past the printable 817.89 and the paper's 841.89.
        {"full sheet bottom-right on A4", true, true, narrowA4, {},
         {cardCut(CardEdge::Right, 588 - 583.28, false), cardCut(CardEdge::Bottom, 860 - 817.89, true)},
         {"Card: right edge: 1.7 mm (5 pt) beyond the printable area",
          "Card: bottom edge: 14.9 mm (43 pt) beyond the printable area, off the paper"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabelLayoutInput layout;
        layout.hasTitle = layout.hasDetails = true;
        layout.picture[SlotFront] = true;
        layout.layout.fullSheet = c.fullSheet;
        // For a full sheet, topRight in the table selects the bottom right corner instead, which
        // is what pushes the card past the lower edge as well.
        layout.layout.topRight = c.topRight && !c.fullSheet;
        layout.layout.bottomRight = c.topRight && c.fullSheet;
        layout.layout.topLeft = !c.topRight;
        LabelCheckInput in = Clean();
        in.layout = LabelLayout::Compute(layout);
        in.printerPaper = c.paper;
        in.calibration = c.calibration;
        std::vector<LabelFinding> found = CheckLabel(in);
        // The clean label's texts were placed for the normal card; only the printer's rows count here.
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [](const LabelFinding& f) { return f.problem != LabelProblem::PrinterCut; }),
                    found.end());
        // Stops the case here on a wrong count, because the loop indexes expected and rows by the
        // position in found.
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_EQ(found[i].cut.edge, c.expected[i].cut.edge) << i;
            // The distances come from floating-point sums such as 12 + 288 + 288 - 583.28, so they
            // are compared with a tolerance.
            EXPECT_NEAR(found[i].cut.points, c.expected[i].cut.points, 1e-6) << i;
            EXPECT_EQ(found[i].cut.offPaper, c.expected[i].cut.offPaper) << i;
            // The finding concerns the card as a whole, so it names no entry and there is no text
            // to outline.
            EXPECT_EQ(found[i].entry, -1) << i;
            EXPECT_FALSE(OutlinesEntry(found[i])) << i;
            EXPECT_EQ(FindingText(found[i]), c.rows[i]) << i;
        }
    }
    // The clean label with no printer known lists nothing, as before.
    EXPECT_TRUE(CheckLabel(Clean()).empty());
}

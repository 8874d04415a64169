// Printing and print preview, checked on real output: pages printed by wx's GTK
// printer into a PDF and measured with poppler, and preview pages rendered by
// wx's GTK preview into bitmaps.

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"
#include "tests/gui/PrintOutput.h"

#include "label/LabelFile.h"
#include "label/SafeFile.h"
#include "print/LabelRenderer.h"
#include "print/CalibrationPrintout.h"
#include "print/MyPrintOut.h"
#include "print/PrinterCalibration.h"

#include <cstdlib>
#include <functional>
#include <cups/cups.h>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <wx/confbase.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/gtk/print.h>
#include <wx/print.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/utils.h>

using printtest::Box;

namespace
{
printtest::Raster PreviewPage(wxPreviewFrame& window, int width, double* paperWidth, double* paperHeight);
}

namespace
{
// A4 in points, the page the export prints on.
constexpr double PageWidth = 595.28;
constexpr double PageHeight = 841.89;
// The export's printable area starts at GTK's page-setup margins, a quarter inch
// on A4; the card's points count from there.
constexpr double ExportLeft = 18;
constexpr double ExportTop = 18;
// The "Margins" queue (.ci/start-cups.sh) can print A4 only from 18 pt across
// and 36 pt down.
const char* const MarginsQueue = "Margins";
constexpr double QueueLeft = 18;
constexpr double QueueTop = 36;
// The "Narrow" queue prints A4 from 12, 24 pt and US Letter from 14, 20 pt: nearer
// the edges than GTK's default page setup (18 pt), as most laser printers.
const char* const NarrowQueue = "Narrow";
struct NarrowPaper
{
    const char* name;
    wxPaperSize id;
    double width, height, left, top;
};
const NarrowPaper NarrowPapers[] = {{"A4", wxPAPER_A4, 595.28, 841.89, 12, 24},
                                    {"Letter", wxPAPER_LETTER, 612, 792, 14, 20}};

struct Placement
{
    bool fullSheet = false;
    bool datLabel = false;
    bool topLeft = false;
    bool topRight = false;
    bool bottomLeft = false;
    bool bottomRight = false;
};

// wx's GTK preview, with its page rendering reachable: the same routine the
// preview window runs for each repaint after a zoom or page change.
class PagePreview : public wxGtkPrintPreview
{
public:
    using wxGtkPrintPreview::wxGtkPrintPreview;
    bool RenderInto(wxBitmap& page) { return RenderPageIntoBitmap(page, 1); }
};

// Refuses every validation, as a field with an invalid entry would.
class RefusingValidator : public wxValidator
{
public:
    wxObject* Clone() const override { return new RefusingValidator; }
    bool Validate(wxWindow*) override { return false; }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }
};

wxStatusBar* StatusBar()
{
    return wxStaticCast(wxTheApp->GetTopWindow(), wxFrame)->GetStatusBar();
}

wxTopLevelWindow* FindTopLevel(const wxString& title)
{
    for (wxWindow* w : wxTopLevelWindows)
    {
        auto* top = wxDynamicCast(w, wxTopLevelWindow);
        if (top && top->IsShown() && top->GetTitle() == title)
            return top;
    }
    return nullptr;
}

// A plain picture of one colour.
wxImage Solid(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

const printtest::Word* FindWord(const std::vector<printtest::Word>& words, const wxString& text, double nearY)
{
    const printtest::Word* best = nullptr;
    for (const auto& w : words)
        if (w.text == text && (!best || std::abs(w.box.top - nearY) < std::abs(best->box.top - nearY)))
            best = &w;
    return best;
}
} // namespace

// The "Margins" queue's tests fail without it under QB_REQUIRE_CUPS=1 (as test.sh
// runs them) and are skipped otherwise.
#define REQUIRE_MARGINS_QUEUE()                                                                                  \
    if (!HaveMarginsQueue())                                                                                     \
    {                                                                                                            \
        if (const char* require = std::getenv("QB_REQUIRE_CUPS"); require && std::string(require) == "1")         \
            FAIL() << "no CUPS queue \"" << MarginsQueue << "\" (.ci/start-cups.sh sets it up, as root)";        \
        GTEST_SKIP() << "no CUPS queue \"" << MarginsQueue << "\" (.ci/start-cups.sh sets it up, as root)";      \
    }

#define REQUIRE_NARROW_QUEUE()                                                                                   \
    if (!HaveNarrowQueue())                                                                                      \
    {                                                                                                            \
        if (const char* require = std::getenv("QB_REQUIRE_CUPS"); require && std::string(require) == "1")         \
            FAIL() << "no CUPS queue \"" << NarrowQueue << "\" (.ci/start-cups.sh sets it up, as root)";         \
        GTEST_SKIP() << "no CUPS queue \"" << NarrowQueue << "\" (.ci/start-cups.sh sets it up, as root)";       \
    }

class PrintTest : public EditorTest
{
protected:
    TextEditView* View() const { return wxStaticCast(doc->GetFirstView(), TextEditView); }

    void Place(const Placement& p)
    {
        LabelSetup::Layout(doc, [&](LayoutOptions& l) {
            l.fullSheet = p.fullSheet;
            l.datLabel = p.datLabel;
            l.topLeft = p.topLeft;
            l.topRight = p.topRight;
            l.bottomLeft = p.bottomLeft;
            l.bottomRight = p.bottomRight;
        });
    }

    void SetEntry(int entry, const wxString& text) { frame->Field(entry)->SetEntryText(text); }

    void SetStyle(int entry, wxTextAttrAlignment align, const wxColour& colour, int pointSize = 8)
    {
        FieldStyle style = frame->Field(entry)->GetFieldStyle();
        style.align = align;
        style.colour = colour;
        style.pointSize = pointSize;
        frame->Field(entry)->SetFieldStyle(style);
    }

    LabelLayout Layout() const { return LabelLayout::Compute(LabelRenderer::LayoutInput(*doc)); }

    // Prints the label the way the Print command gets its page: a printout from
    // the view, printed by wx's GTK printer. Returns the PDF's path.
    wxString PrintToPdf(const wxString& name, int dpi = 300)
    {
        std::unique_ptr<wxPrintout> printout(View()->OnCreatePrintout());
        EXPECT_NE(printout, nullptr);
        if (!printout)
            return wxString();
        const wxString pdf = dir.File(name + ".pdf");
        std::string error;
        EXPECT_TRUE(printtest::ExportPdf(*printout, pdf, dpi, &error)) << error;
        return pdf;
    }

    static wxString QueueFolder()
    {
        return wxGetenv("QB_CUPS_PDF_DIR") ? wxString(wxGetenv("QB_CUPS_PDF_DIR"))
                                           : wxString("/var/spool/cups-pdf/Margins");
    }

    // Prints the label to the "Margins" queue through wxPrinter without its dialog:
    // a printout from the view, as the Print command makes. Returns the job's PDF.
    wxString PrintToMarginsQueue(const wxString& name)
    {
        const printtest::QueueJobs before(MarginsQueue);
        std::unique_ptr<wxPrintout> printout(View()->OnCreatePrintout());
        wxPrintDialogData data;
        data.GetPrintData().SetPrinterName(MarginsQueue);
        wxPrinter printer(&data);
        EXPECT_TRUE(printer.Print(nullptr, printout.get(), false)) << "error " << wxPrinter::GetLastError();
        return TakeQueueJob(before, name);
    }

    // The same on the "Narrow" queue on `paper`, through wxPrinter without its dialog.
    wxString PrintToNarrowQueue(const wxString& name, wxPaperSize paper, wxPrintout* printout = nullptr)
    {
        const printtest::QueueJobs before(NarrowQueue);
        std::unique_ptr<wxPrintout> own(printout ? nullptr : View()->OnCreatePrintout());
        wxPrintDialogData data;
        data.GetPrintData().SetPrinterName(NarrowQueue);
        data.GetPrintData().SetPaperId(paper);
        wxPrinter printer(&data);
        EXPECT_TRUE(printer.Print(nullptr, printout ? printout : own.get(), false))
            << "error " << wxPrinter::GetLastError();
        return TakeQueueJob(before, name, "/var/spool/cups-pdf/Narrow");
    }

    static bool HaveNarrowQueue()
    {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, NarrowQueue, nullptr);
        if (dest)
            cupsFreeDests(1, dest);
        return dest != nullptr;
    }

    // cups-pdf writes a job's PDF a moment after printing: waits for this run's job
    // and moves it into the test's folder.
    wxString TakeQueueJob(const printtest::QueueJobs& before, const wxString& name,
                          const wxString& folder = wxString())
    {
        const wxString mine = dir.File(name + ".pdf");
        std::string error;
        const bool taken = before.TakeNew(folder.empty() ? QueueFolder() : folder, mine, &error);
        EXPECT_TRUE(taken) << error;
        return taken ? mine : wxString();
    }

    static bool HaveMarginsQueue()
    {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, MarginsQueue, nullptr);
        if (dest)
            cupsFreeDests(1, dest);
        return dest != nullptr;
    }

    guitest::TempDir dir;
    // Cards that reach past a queue's printable area are printed anyway.
    printtest::CutWarningAnswer cutWarnings;
};

TEST_F(PrintTest, CardPrintsAtItsRealSizeInItsCorner)
{
    struct Case
    {
        const char* name;
        Placement placement;
        double x, y, width, height;
        bool offTheFoot = false;
    } cases[] = {
        {"normal, no position", {}, 9, 9, 288, 273},
        {"normal, top-left", {false, false, true}, 0, 72, 288, 273},
        {"normal, bottom-right", {false, false, false, false, false, true}, 288, 432, 288, 273},
        {"full sheet, top-right", {true, false, false, true}, 288, 72, 288, 404},
        // 18 + 432 + 404 points: the bottom edge falls off the A4 sheet (nothing is
        // scaled to fit); the lowest long line left is the back's fold line.
        {"full sheet, bottom-left", {true, false, false, false, true}, 0, 432, 288, 404, true},
        {"DAT ignores its position", {false, true, false, true}, 9, 9, 207, 216},
        {"top-left wins over bottom-right", {false, false, true, false, false, true}, 0, 72, 288, 273},
    };
    SetEntry(Entry::FrontLeft(0), "Side A");
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Place(c.placement);
        const wxString pdf = PrintToPdf(wxString::Format("case%d", n++));

        double pageWidth = 0, pageHeight = 0;
        ASSERT_TRUE(printtest::PageSize(pdf, &pageWidth, &pageHeight));
        EXPECT_NEAR(pageWidth, PageWidth, 0.5);
        EXPECT_NEAR(pageHeight, PageHeight, 0.5);

        const printtest::Raster page = printtest::Rasterize(pdf, 144);
        ASSERT_TRUE(page.IsOk());
        Box outline;
        // Longer than any separator (at most 179 points), shorter than any card edge.
        ASSERT_TRUE(printtest::FindOutline(page, 200, &outline));
        // The one-point lines run through X0 and X0 + W - 1, the card's first and
        // last point (where the fold lines end too): the card covers W points.
        EXPECT_NEAR(outline.left, ExportLeft + c.x, 0.5);
        EXPECT_NEAR(outline.top, ExportTop + c.y, 0.5);
        EXPECT_NEAR(outline.Width() + 1, c.width, 0.5);
        if (c.offTheFoot)
        {
            EXPECT_GT(ExportTop + c.y + c.height, PageHeight);
            EXPECT_NEAR(outline.bottom, ExportTop + Layout().backFold.y1, 0.5);
        }
        else
            EXPECT_NEAR(outline.Height() + 1, c.height, 0.5);
    }
}

TEST_F(PrintTest, TextsLandWhereTheLayoutPutsThem)
{
    SetEntry(Entry::Title, "Quillbox"); // centred by default; no details: the title spans the card
    SetEntry(Entry::FrontLeft(3), "Rightmost");
    SetStyle(Entry::FrontLeft(3), wxTEXT_ALIGNMENT_RIGHT, wxColour(0, 0, 255));
    SetEntry(Entry::FrontLeft(4), "Large");
    SetStyle(Entry::FrontLeft(4), wxTEXT_ALIGNMENT_LEFT, wxColour(0, 0, 0), 12);
    SetEntry(Entry::BackRight(1), "Backline");
    Place({});
    const wxString pdf = PrintToPdf("texts"); // takes the texts from the fields
    const LabelLayout layout = Layout();
    ASSERT_EQ(layout.headerMode, HeaderMode::TitleOnly);
    const double x0 = ExportLeft + layout.card.x, y0 = ExportTop + layout.card.y;
    const int w = layout.card.width, h = layout.card.height;
    const double boxLeft = ExportLeft + layout.leftBox.x, boxRight = ExportLeft + layout.rightBox.x;
    const auto words = printtest::Words(pdf);

    // Text boxes come from the printed glyph advances, the layout from the
    // context's rounded text extents: a point apart at most.
    const auto* title = FindWord(words, "Quillbox", y0 + 2);
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->box.top, y0 + 2, 1.0);
    EXPECT_NEAR((title->box.left + title->box.right) / 2, x0 + w - layout.halfWidth - 1, 1.0);

    const auto* spine = FindWord(words, "Quillbox", y0 + 198);
    ASSERT_NE(spine, nullptr);
    EXPECT_NE(spine, title);
    EXPECT_NEAR(spine->box.top, y0 + 198, 1.0);
    EXPECT_NEAR((spine->box.left + spine->box.right) / 2, x0 + layout.halfWidth, 1.0);
    EXPECT_NEAR(spine->box.Height(), LabelRenderer::SpineCellHeight, 1.0);

    const auto* right = FindWord(words, "Rightmost", y0 + 47);
    ASSERT_NE(right, nullptr);
    EXPECT_NEAR(right->box.top, y0 + 20 + 9 * 3, 1.0);
    EXPECT_NEAR(right->box.right, boxLeft + layout.leftBox.width - 1, 1.0);

    // A 12-point field prints at 11 against 7 for an 8-point one, on the same pitch.
    const auto* large = FindWord(words, "Large", y0 + 56);
    ASSERT_NE(large, nullptr);
    EXPECT_NEAR(large->box.top, y0 + 20 + 9 * 4, 1.0);
    EXPECT_NEAR(large->box.left, boxLeft, 1.0);
    EXPECT_NEAR(large->box.Height() / right->box.Height(), 11.0 / 7.0, 0.08);

    const auto* back = FindWord(words, "Backline", y0 + 236);
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->box.top, y0 + 227 + 9, 1.0);
    EXPECT_NEAR(back->box.left, boxRight, 1.0);

    // Footer: the credit ends a point inside the right edge, the version line
    // starts three points in, both directly under the card.
    const auto* credit = FindWord(words, LabelRenderer::DefaultFooterCredit, y0 + h);
    ASSERT_NE(credit, nullptr);
    EXPECT_NEAR(credit->box.top, y0 + h, 1.0);
    EXPECT_NEAR(credit->box.right, x0 + w - 1, 1.0);
    const auto* version = FindWord(words, wxString::Format("[%s]", QB_PROJECT_VERSION), y0 + h);
    ASSERT_NE(version, nullptr);
    double versionLeft = version->box.left;
    for (const auto& word : words)
        if (std::abs(word.box.top - version->box.top) < 0.5 && word.box.left < versionLeft)
            versionLeft = word.box.left;
    EXPECT_NEAR(versionLeft, x0 + 3, 1.0);

    // The entry's colour reaches the paper: blue inside its box, and only there.
    const printtest::Raster page = printtest::Rasterize(pdf, 144);
    ASSERT_TRUE(page.IsOk());
    Box blue;
    ASSERT_TRUE(printtest::FindPixels(
        page, [](const wxColour& c) { return c.Blue() > 160 && c.Red() < 120 && c.Green() < 120; }, &blue));
    EXPECT_GE(blue.left, right->box.left - 0.5);
    EXPECT_LE(blue.right, right->box.right + 0.5);
    EXPECT_GE(blue.top, right->box.top - 0.5);
    EXPECT_LE(blue.bottom, right->box.bottom + 0.5);
}

TEST_F(PrintTest, PicturesFillTheirRectanglesAtThePrintersResolution)
{
    LabelSetup::Picture(doc, SlotFront, Solid(40, 30, wxColour(255, 0, 0)));
    LabelSetup::Picture(doc, SlotFrontRight, Solid(30, 20, wxColour(0, 255, 0)));
    LabelSetup::Picture(doc, SlotBack, Solid(20, 10, wxColour(0, 0, 255)));
    Place({});
    const LabelLayout layout = Layout();
    ASSERT_EQ(layout.pictures.size(), 3u);

    const int dpi = 300;
    const wxString pdf = PrintToPdf("pictures", dpi);

    // Embedded at the printer's resolution, not at the pictures' own size.
    std::vector<std::pair<int, int>> sizes;
    for (const auto& image : printtest::Images(pdf))
        sizes.emplace_back(image.width, image.height);
    std::vector<std::pair<int, int>> expected;
    for (const PicturePlacement& p : layout.pictures)
        expected.emplace_back(wxRound(p.rect.width * dpi / 72.0), wxRound(p.rect.height * dpi / 72.0));
    EXPECT_EQ(sizes, expected);

    const printtest::Raster page = printtest::Rasterize(pdf, 144);
    ASSERT_TRUE(page.IsOk());
    struct
    {
        ImageSlot slot;
        bool (*match)(const wxColour&);
    } checks[] = {
        {SlotFront, [](const wxColour& c) { return c.Red() > 200 && c.Green() < 80 && c.Blue() < 80; }},
        {SlotFrontRight, [](const wxColour& c) { return c.Green() > 200 && c.Red() < 80 && c.Blue() < 80; }},
        {SlotBack, [](const wxColour& c) { return c.Blue() > 200 && c.Red() < 80 && c.Green() < 80; }},
    };
    for (const auto& check : checks)
    {
        SCOPED_TRACE(check.slot);
        const auto placed = std::find_if(layout.pictures.begin(), layout.pictures.end(),
                                         [&](const PicturePlacement& p) { return p.slot == check.slot; });
        ASSERT_NE(placed, layout.pictures.end());
        Box box;
        ASSERT_TRUE(printtest::FindPixels(page, check.match, &box));
        // The outline and fold lines are drawn over the pictures' edges.
        const double left = ExportLeft + placed->rect.x, top = ExportTop + placed->rect.y;
        EXPECT_NEAR(box.left, left, 1.0);
        EXPECT_NEAR(box.top, top, 1.0);
        EXPECT_NEAR(box.right, left + placed->rect.width, 1.0);
        EXPECT_NEAR(box.bottom, top + placed->rect.height, 1.0);
    }

    // Printing resampled copies; the document keeps its pictures.
    EXPECT_EQ(doc->GetContent().image[SlotFront].GetSize(), wxSize(40, 30));
    EXPECT_EQ(doc->GetContent().image[SlotBack].GetSize(), wxSize(20, 10));
}

namespace
{
// A fine test pattern larger than the front needs: a one-pixel checkerboard on the
// left, thin colour stripes in the middle, two colours meeting on a sharp slanted
// edge on the right.
wxImage FinePattern(int width, int height)
{
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    const unsigned char stripes[][3] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 230, 0}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3)
        {
            if (x < width / 3)
                p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            else if (x < 2 * width / 3)
                std::copy_n(stripes[(x / 3) % 4], 3, p);
            else
            {
                const bool above = 3 * (x - 2 * width / 3) < y;
                p[0] = above ? 20 : 250;
                p[1] = above ? 40 : 120;
                p[2] = above ? 200 : 10;
            }
        }
    return image;
}

double MeanError(const printtest::Raster& printed, const wxImage& reference)
{
    double sum = 0;
    for (size_t i = 0; i < printed.rgb.size(); ++i)
        sum += std::abs(int(printed.rgb[i]) - int(reference.GetData()[i]));
    return sum / double(printed.rgb.size());
}
} // namespace

// A label opened with a finely patterned front picture, printed at 600 dpi: the picture
// in the PDF is closer to a careful resampling of the original than the nearest-pixel
// shrinking of the full picture that printing used to do.
TEST_F(PrintTest, PicturePrintsCloserToTheOriginalThanNearestPixelShrinking)
{
    const wxImage original = FinePattern(3200, 2100);
    const wxString picture = dir.File("pattern.png");
    ASSERT_TRUE(original.SaveFile(picture, wxBITMAP_TYPE_PNG));
    LabelRecord record;
    record.imagePath[SlotFront] = picture;
    record.layout.topLeft = true;
    wxString error;
    const wxString label = dir.File("pattern.lbl");
    ASSERT_TRUE(SaveFileAtomically(label, WriteLabelXml(record, dir.Path(), "1", "test", &error), &error)) << error;
    ASSERT_TRUE(doc->OnOpenDocument(label));
    ASSERT_TRUE(doc->GetContent().image[SlotFront].IsOk());

    const wxString pdf = PrintToPdf("pattern", 600);
    const printtest::Raster printed = printtest::EmbeddedPicture(pdf, 0);
    ASSERT_TRUE(printed.IsOk());
    // The picture fills the front at the printer's resolution.
    EXPECT_NEAR(printed.width, 288 * 600 / 72.0, 1.0);
    EXPECT_NEAR(printed.height, 188 * 600 / 72.0, 1.0);

    const wxImage reference = original.Scale(printed.width, printed.height, wxIMAGE_QUALITY_BOX_AVERAGE);
    const wxImage nearest = original.Scale(printed.width, printed.height, wxIMAGE_QUALITY_NORMAL);
    const double now = MeanError(printed, reference);
    const double before = MeanError(printtest::FromImage(nearest, 1.0), reference);
    std::cout << "mean error against the careful resampling: printed " << now << ", nearest-pixel " << before
              << " (of 255)\n";
    EXPECT_LT(now, before);
}

TEST_F(PrintTest, PrintedOnAQueueWithMarginsTheCardStartsAtThePrintableArea)
{
    REQUIRE_MARGINS_QUEUE();
    struct Case
    {
        const char* name;
        Placement placement;
        double x, y, width, height;
    } cases[] = {
        {"normal, top-left", {false, false, true}, 0, 72, 288, 273},
        {"full sheet, top-right", {true, false, false, true}, 288, 72, 288, 404},
        {"DAT", {false, true}, 9, 9, 207, 216},
    };
    SetEntry(Entry::FrontLeft(0), "Side A");
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Place(c.placement);
        const wxString pdf = PrintToMarginsQueue(wxString::Format("queue%d", n++));
        ASSERT_FALSE(pdf.empty());
        double pageWidth = 0, pageHeight = 0;
        ASSERT_TRUE(printtest::PageSize(pdf, &pageWidth, &pageHeight));
        EXPECT_NEAR(pageWidth, PageWidth, 1.0);
        EXPECT_NEAR(pageHeight, PageHeight, 1.0);

        const printtest::Raster page = printtest::Rasterize(pdf, 144);
        ASSERT_TRUE(page.IsOk());
        Box outline;
        ASSERT_TRUE(printtest::FindOutline(page, 200, &outline));
        // cups-pdf rasterises through Ghostscript: a point's leeway.
        EXPECT_NEAR(outline.left, QueueLeft + c.x, 1.0);
        EXPECT_NEAR(outline.top, QueueTop + c.y, 1.0);
        EXPECT_NEAR(outline.Width() + 1, c.width, 1.0);
        EXPECT_NEAR(outline.Height() + 1, c.height, 1.0);
    }
}

// Every size and position, on both papers, lands at the printer's own printable
// corner plus (X0, Y0), not at GTK's default page-setup margin of a quarter inch.
TEST_F(PrintTest, OnANarrowMarginPrinterEveryCardStartsAtThePrintersCorner)
{
    REQUIRE_NARROW_QUEUE();
    const Placement placements[] = {
        {},
        {false, false, true},
        {false, false, false, true},
        {false, false, false, false, true},
        {false, false, false, false, false, true},
        {true},
        {true, false, true},
        {true, false, false, true},
        {true, false, false, false, true},
        {true, false, false, false, false, true},
        {false, true},
    };
    SetEntry(Entry::FrontLeft(0), "Side A");
    int n = 0;
    for (const NarrowPaper& paper : NarrowPapers)
        for (const Placement& placement : placements)
        {
            Place(placement);
            const LayoutRect card = Layout().card;
            SCOPED_TRACE(wxString::Format("%s, card at %d, %d, %d x %d", paper.name, card.x, card.y, card.width,
                                          card.height));
            const wxString pdf = PrintToNarrowQueue(wxString::Format("narrow%d", n++), paper.id);
            ASSERT_FALSE(pdf.empty());
            double pageWidth = 0, pageHeight = 0;
            ASSERT_TRUE(printtest::PageSize(pdf, &pageWidth, &pageHeight));
            EXPECT_NEAR(pageWidth, paper.width, 1.0);
            EXPECT_NEAR(pageHeight, paper.height, 1.0);
            Box outline;
            ASSERT_TRUE(printtest::FindOutline(printtest::Rasterize(pdf, 288), 200, &outline));
            EXPECT_NEAR(outline.left, paper.left + card.x, 0.5);
            EXPECT_NEAR(outline.top, paper.top + card.y, 0.5);
            EXPECT_NEAR(outline.Width() + 1, card.width, 0.5);
            if (paper.top + card.y + card.height <= paper.height)
            {
                EXPECT_NEAR(outline.Height() + 1, card.height, 0.5);
            }
        }
}

// Through the Print command and GTK's dialog, the paper left at its default: the card
// at the printer's corner (A4 used to land 6 pt right of it), the job named after the label.
TEST_F(PrintTest, PrintCommandOnANarrowMarginPrinterUsesItsCornerAndNamesTheJob)
{
    REQUIRE_NARROW_QUEUE();
    Place({false, false, true}); // top-left: 0, 72
    const printtest::QueueJobs before(NarrowQueue);
    {
        printtest::GtkPrintDialogAnswer answer(NarrowQueue);
        guitest::Command(guitest::Frame(), wxID_PRINT);
        ASSERT_TRUE(answer.Printed());
    }
    EXPECT_EQ(before.NewTitle(), doc->GetUserReadableName().utf8_string());
    const wxString pdf = TakeQueueJob(before, "command-narrow", "/var/spool/cups-pdf/Narrow");
    ASSERT_FALSE(pdf.empty());
    double pageWidth = 0, pageHeight = 0;
    ASSERT_TRUE(printtest::PageSize(pdf, &pageWidth, &pageHeight));
    const NarrowPaper& paper = pageWidth > 600 ? NarrowPapers[1] : NarrowPapers[0];
    Box outline;
    ASSERT_TRUE(printtest::FindOutline(printtest::Rasterize(pdf, 288), 200, &outline));
    EXPECT_NEAR(outline.left, paper.left, 0.5);
    EXPECT_NEAR(outline.top, paper.top + 72, 0.5);
}

// A card the printer would cut is not printed without a word: the warning says which
// edge and by how much; Cancel prints nothing, Print Anyway prints it.
TEST_F(PrintTest, CardThePrinterWouldCutIsPrintedOnlyAfterTheWarning)
{
    REQUIRE_NARROW_QUEUE();
    SetEntry(Entry::FrontLeft(0), "Side A");
    // Top-right on A4: 12 + 576 = 588 against 583.28.
    Place({false, false, false, true});
    cutWarnings.SetAnswer(wxID_CANCEL);
    {
        const printtest::QueueJobs before(NarrowQueue);
        std::unique_ptr<wxPrintout> printout(View()->OnCreatePrintout());
        wxPrintDialogData data;
        data.GetPrintData().SetPrinterName(NarrowQueue);
        data.GetPrintData().SetPaperId(wxPAPER_A4);
        wxPrinter printer(&data);
        printer.Print(nullptr, printout.get(), false);
        ASSERT_EQ(cutWarnings.messages.size(), 1u);
        EXPECT_EQ(cutWarnings.messages[0],
                  "The printer would cut the card:\n\nright edge: 1.7 mm (5 pt) beyond the printable area");
        EXPECT_EQ(cutWarnings.buttons[0], "Print Anyway");
        EXPECT_TRUE(wxDynamicCast(printout.get(), MyPrintOut)->WasCancelled());
        EXPECT_FALSE(before.AnyNew(3000)) << "a cancelled card reached the queue";
    }

    // Full sheet at the bottom: 24 + 432 + 404 = 860, off the A4 paper.
    cutWarnings.SetAnswer(wxID_OK);
    Place({true, false, false, false, true});
    const wxString pdf = PrintToNarrowQueue("cut-anyway", wxPAPER_A4);
    ASSERT_EQ(cutWarnings.messages.size(), 2u);
    EXPECT_EQ(cutWarnings.messages[1], "The printer would cut the card:\n\nbottom edge: 14.9 mm (43 pt) beyond the "
                                       "printable area, off the paper");
    ASSERT_FALSE(pdf.empty());
    Box outline;
    ASSERT_TRUE(printtest::FindOutline(printtest::Rasterize(pdf, 144), 200, &outline));
    EXPECT_NEAR(outline.left, 12, 1.0);

    // Top-right fits US Letter (14 + 576 = 590 against 598): no warning.
    Place({false, false, false, true});
    EXPECT_FALSE(PrintToNarrowQueue("letter-fits", wxPAPER_LETTER).empty());
    EXPECT_EQ(cutWarnings.messages.size(), 2u);
}

// The calibration page is drawn from the corner the cards are: its cross lies 20 mm
// across and 145 mm down from the printer's printable corner.
TEST_F(PrintTest, CalibrationPageCrossStartsFromThePrintersCorner)
{
    REQUIRE_NARROW_QUEUE();
    CalibrationPrintout page;
    const wxString pdf = PrintToNarrowQueue("calibration", wxPAPER_A4, &page);
    ASSERT_FALSE(pdf.empty());
    const printtest::Raster raster = printtest::Rasterize(pdf, 576);
    ASSERT_TRUE(raster.IsOk());
    const double p = raster.pixelsPerPoint, mm = 72 / 25.4;
    const double left = 12, top = 24;
    // Darkness-weighted centre of the cross's arms, each away from the other and the rulers.
    auto darkness = [&](int x, int y) {
        const wxColour c = raster.At(x, y);
        return 1.0 - (c.Red() + c.Green() + c.Blue()) / 765.0;
    };
    double sum = 0, moment = 0;
    for (int y = int((top + 139 * mm) * p); y < int((top + 143 * mm) * p); ++y)
        for (int x = int((left + 14 * mm) * p); x < int((left + 26 * mm) * p); ++x)
        {
            sum += darkness(x, y);
            moment += darkness(x, y) * (x + 0.5);
        }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(moment / sum / p, left + 20 * mm, 0.5);
    sum = moment = 0;
    for (int x = int((left + 13 * mm) * p); x < int((left + 17 * mm) * p); ++x)
        for (int y = int((top + 140 * mm) * p); y < int((top + 150 * mm) * p); ++y)
        {
            sum += darkness(x, y);
            moment += darkness(x, y) * (y + 0.5);
        }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(moment / sum / p, top + 145 * mm, 0.5);
}

// After a print on US Letter the preview shows US Letter, with the card where it printed.
TEST_F(PrintTest, PreviewAfterALetterPrintShowsLetter)
{
    REQUIRE_NARROW_QUEUE();
    Place({false, false, true}); // top-left: 0, 72
    // The tests after this one print on the paper they were set up with.
    wxPrintData& setup = wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData();
    const wxPaperSize setUpPaper = setup.GetPaperId();
    const CalibrationStore::PaperTenthsMM lastPaper = CalibrationStore::LastPaper(*wxGetApp().GetConfig());
    struct Restore
    {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        setup.SetPaperId(setUpPaper);
        wxGetApp().GetConfig()->DeleteEntry(wxString(CalibrationStore::Group) + "/LastPaperWidth");
        wxGetApp().GetConfig()->DeleteEntry(wxString(CalibrationStore::Group) + "/LastPaperHeight");
        CalibrationStore::SetLastPaper(*wxGetApp().GetConfig(), lastPaper);
    }};
    const printtest::QueueJobs before(NarrowQueue);
    {
        printtest::GtkPrintDialogAnswer answer(NarrowQueue, "", "na_letter");
        guitest::Command(guitest::Frame(), wxID_PRINT);
        ASSERT_TRUE(answer.Printed());
    }
    const wxString pdf = TakeQueueJob(before, "letter", "/var/spool/cups-pdf/Narrow");
    ASSERT_FALSE(pdf.empty());
    double printedWidth = 0, printedHeight = 0;
    ASSERT_TRUE(printtest::PageSize(pdf, &printedWidth, &printedHeight));
    ASSERT_NEAR(printedWidth, 612, 1.0);
    ASSERT_NEAR(printedHeight, 792, 1.0);

    guitest::Command(guitest::Frame(), wxID_PREVIEW);
    ASSERT_TRUE(guitest::WaitFor([] { return FindTopLevel("Print Preview") != nullptr; }));
    auto* window = wxDynamicCast(FindTopLevel("Print Preview"), wxPreviewFrame);
    ASSERT_NE(window, nullptr);
    double paperWidth = 0, paperHeight = 0;
    const printtest::Raster page = PreviewPage(*window, 1600, &paperWidth, &paperHeight);
    window->Close(true);
    guitest::WaitFor([] { return FindTopLevel("Print Preview") == nullptr; });
    ASSERT_TRUE(page.IsOk());
    EXPECT_NEAR(paperWidth, 612, 1.0);
    EXPECT_NEAR(paperHeight, 792, 1.0);
    Box shown;
    ASSERT_TRUE(printtest::FindOutline(page, 200, &shown));
    EXPECT_NEAR(shown.left, 14, 1.0);
    EXPECT_NEAR(shown.top, 20 + 72, 1.0);
}

TEST_F(PrintTest, PrintCommandPlacesTheCardInTheChosenPrintersPrintableArea)
{
    REQUIRE_MARGINS_QUEUE();
    struct Case
    {
        const char* printer;
        bool toFile;
        double left, top;
    } cases[] = {
        // GTK's dialog reads the queue's margins from its driver.
        {MarginsQueue, false, QueueLeft, QueueTop},
        // GTK's own file printer has no margins; its page setup has.
        {"Print to File", true, ExportLeft, ExportTop},
    };
    Place({false, false, true}); // top-left: 0, 72
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.printer);
        const wxString name = wxString::Format("command%d", n++);
        const printtest::QueueJobs before(MarginsQueue);
        const wxString file = dir.File(name + ".pdf");
        {
            printtest::GtkPrintDialogAnswer answer(c.printer, c.toFile ? "file://" + file.utf8_string() : "");
            guitest::Command(guitest::Frame(), wxID_PRINT);
            ASSERT_TRUE(answer.Printed());
        }
        wxString pdf = file;
        if (c.toFile)
        {
            double w = 0, h = 0;
            EXPECT_TRUE(guitest::WaitFor([&] { return printtest::PageSize(file, &w, &h); }, 10000));
        }
        else
            pdf = TakeQueueJob(before, name);
        ASSERT_FALSE(pdf.empty());

        const printtest::Raster page = printtest::Rasterize(pdf, 144);
        ASSERT_TRUE(page.IsOk());
        Box outline;
        ASSERT_TRUE(printtest::FindOutline(page, 200, &outline));
        EXPECT_NEAR(outline.left, c.left, 1.0);
        EXPECT_NEAR(outline.top, c.top + 72, 1.0);
        EXPECT_NEAR(outline.Width() + 1, 288, 1.0);
        EXPECT_NEAR(outline.Height() + 1, 273, 1.0);
    }
}

TEST_F(PrintTest, PreviewShowsTheCardWhereItPrintsAtEveryZoom)
{
    struct Case
    {
        const char* printer;
        double left, top;
        bool needsQueue;
    } cases[] = {
        // Not a CUPS queue: only GTK's page-setup margins, as in the export.
        {"Print to File", ExportLeft, ExportTop, false},
        {MarginsQueue, QueueLeft, QueueTop, true},
    };
    Place({false, false, false, false, false, true}); // bottom-right: 288, 432
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.printer);
        if (c.needsQueue && !HaveMarginsQueue())
            continue; // the queue's own test reports why
        wxPrintDialogData data;
        data.GetPrintData().SetPrinterName(c.printer);
        PagePreview preview(View()->OnCreatePrintout(), View()->OnCreatePrintout(), &data);
        ASSERT_TRUE(preview.IsOk());
        int pageWidthPx = 0, pageHeightPx = 0, ppi = 0, ppiY = 0;
        preview.GetPrintout()->GetPageSizePixels(&pageWidthPx, &pageHeightPx);
        preview.GetPrintout()->GetPPIPrinter(&ppi, &ppiY);
        ASSERT_GT(ppi, 0);
        const double paperWidth = pageWidthPx * 72.0 / ppi;

        for (int width : {300, 700, 1600})
        {
            SCOPED_TRACE(width);
            wxBitmap bitmap(width, wxRound(double(width) * pageHeightPx / pageWidthPx));
            ASSERT_TRUE(preview.RenderInto(bitmap));
            const double pixelsPerPoint = width / paperWidth;
            const printtest::Raster page = printtest::FromImage(bitmap.ConvertToImage(), pixelsPerPoint);
            Box outline;
            ASSERT_TRUE(printtest::FindOutline(page, 200, &outline));
            // Half a point, or a pixel where a pixel is more.
            const double tolerance = std::max(0.5, 1.0 / pixelsPerPoint);
            EXPECT_NEAR(outline.left, c.left + 288, tolerance);
            EXPECT_NEAR(outline.top, c.top + 432, tolerance);
            EXPECT_NEAR(outline.Width() + 1, 288, tolerance);
            EXPECT_NEAR(outline.Height() + 1, 273, tolerance);
        }
    }
}

TEST_F(PrintTest, PrintPreviewCommandOpensThePreviewWindow)
{
    StatusBar()->SetStatusText("idle", 1);
    guitest::Command(guitest::Frame(), wxID_PREVIEW);
    ASSERT_TRUE(guitest::WaitFor([] { return FindTopLevel("Print Preview") != nullptr; }));
    wxTopLevelWindow* window = FindTopLevel("Print Preview");
    EXPECT_NE(wxDynamicCast(window, wxPreviewFrame), nullptr);
    // The page was drawn: the renderer leaves an empty progress field behind.
    EXPECT_TRUE(guitest::WaitFor([] { return StatusBar()->GetStatusText(1).empty(); }));
    window->Close(true);
    guitest::WaitFor([] { return FindTopLevel("Print Preview") == nullptr; });
}

TEST_F(PrintTest, CancelledPrintDialogPrintsNothing)
{
    // On GTK the Print command shows wxGtkPrintDialog, whose ShowModal runs the
    // native dialog; the modal hook answers it before GTK shows anything.
    StatusBar()->SetStatusText("idle", 1);
    wxTEST_DIALOG(guitest::Command(guitest::Frame(), wxID_PRINT),
                  wxExpectDismissableModal<wxGtkPrintDialog>(wxID_CANCEL));
    guitest::Pump(50);
    EXPECT_EQ(wxPrinter::GetLastError(), wxPRINTER_CANCELLED);
    EXPECT_EQ(StatusBar()->GetStatusText(1), "idle"); // the renderer never ran
}

TEST_F(PrintTest, ViewMakesOneSinglePagePrintoutTitledAfterTheLabel)
{
    SetEntry(Entry::Details, "typed, not yet transferred");
    std::unique_ptr<wxPrintout> printout(View()->OnCreatePrintout());
    auto* mine = wxDynamicCast(printout.get(), MyPrintOut);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetTextEditView(), View());
    EXPECT_EQ(mine->GetTitle(), doc->GetUserReadableName());
    EXPECT_EQ(doc->GetContent().details, "typed, not yet transferred");
    int minPage, maxPage, from, to;
    mine->GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ((std::vector<int>{minPage, maxPage, from, to}), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(mine->HasPage(1));
    EXPECT_FALSE(mine->HasPage(2));

    std::unique_ptr<wxObject> byName(wxCreateDynamicObject("MyPrintOut"));
    auto* made = wxDynamicCast(byName.get(), MyPrintOut);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTitle(), "Printout");
    EXPECT_EQ(made->GetTextEditView(), nullptr);
    wxBitmap bitmap(100, 100);
    wxMemoryDC dc(bitmap);
    made->SetDC(&dc);
    EXPECT_TRUE(made->OnPrintPage(1)); // nothing to draw, and no harm done
    made->SetDC(nullptr);

    // A field that does not validate stops the printout.
    frame->Field(Entry::FrontLeft(0))->SetValidator(RefusingValidator());
    EXPECT_EQ(View()->OnCreatePrintout(), nullptr);
}

TEST_F(PrintTest, DrawingTransfersTheFieldsAndClearsTheProgressText)
{
    SetEntry(Entry::FrontLeft(0), "Fresh");
    StatusBar()->SetStatusText("idle", 1);
    MyPrintOut printout(View(), "direct");
    wxBitmap bitmap(600, 800);
    wxMemoryDC dc(bitmap);
    printout.SetDC(&dc);
    printout.SetPPIPrinter(72, 72);
    printout.SetPageSizePixels(600, 800);
    EXPECT_TRUE(printout.OnPrintPage(1));
    printout.SetDC(nullptr);
    EXPECT_EQ(doc->GetContent().EntryText(Entry::FrontLeft(0)), "Fresh");
    EXPECT_EQ(StatusBar()->GetStatusText(1), "");
}

namespace
{
// A calibration stored for the test's length.
class StoredCalibration
{
public:
    StoredCalibration(const wxString& printer, const PrinterCalibration& calibration) : m_printer(printer)
    {
        CalibrationStore::Save(*wxGetApp().GetConfig(), printer, calibration);
    }
    ~StoredCalibration() { CalibrationStore::Save(*wxGetApp().GetConfig(), m_printer, PrinterCalibration{}); }
    StoredCalibration(const StoredCalibration&) = delete;
    StoredCalibration& operator=(const StoredCalibration&) = delete;

private:
    wxString m_printer;
};

constexpr double PointsPerMM = 72 / 25.4;
// The calibration the tests print with: 3 mm right, 2 mm up, 98 per cent.
const PrinterCalibration TestCalibration{3.0, -2.0, 98, 98};

// Where a line drawn at `at` (points, seen from the paper's corner, uncalibrated)
// lands with TestCalibration on a page whose printable area starts at `corner`.
double Calibrated(double at, double corner, double offsetMM)
{
    return corner + offsetMM * PointsPerMM + TestCalibration.scaleX / 100 * (at - corner);
}
} // namespace

TEST_F(PrintTest, CalibrationMovesAndShrinksTheCardOnItsPrinterOnly)
{
    REQUIRE_MARGINS_QUEUE();
    Place({false, false, true}); // top-left: 0, 72
    auto outlineOf = [&](const wxString& pdf, Box* outline) {
        // Fine enough that a quarter point is several pixels.
        const printtest::Raster page = printtest::Rasterize(pdf, 576);
        ASSERT_TRUE(page.IsOk());
        ASSERT_TRUE(printtest::FindOutline(page, 200, outline));
    };

    // Another printer's calibration leaves the queue's output alone.
    Box plain;
    {
        StoredCalibration other("Margins-elsewhere", TestCalibration);
        const wxString pdf = PrintToMarginsQueue("plain");
        ASSERT_FALSE(pdf.empty());
        outlineOf(pdf, &plain);
    }
    EXPECT_NEAR(plain.left, QueueLeft, 1.0);
    EXPECT_NEAR(plain.top, QueueTop + 72, 1.0);
    EXPECT_EQ(CalibrationStore::LastPrinter(*wxGetApp().GetConfig()), MarginsQueue);

    StoredCalibration margins(MarginsQueue, TestCalibration);
    const wxString pdf = PrintToMarginsQueue("calibrated");
    ASSERT_FALSE(pdf.empty());
    Box calibrated;
    outlineOf(pdf, &calibrated);
    // Measured against the same queue's uncalibrated page, so Ghostscript's own
    // rounding drops out.
    EXPECT_NEAR(calibrated.left, Calibrated(plain.left, QueueLeft, 3.0), 0.25);
    EXPECT_NEAR(calibrated.right, Calibrated(plain.right, QueueLeft, 3.0), 0.25);
    EXPECT_NEAR(calibrated.top, Calibrated(plain.top, QueueTop, -2.0), 0.25);
    EXPECT_NEAR(calibrated.bottom, Calibrated(plain.bottom, QueueTop, -2.0), 0.25);

    // A printer without a calibration (here GTK's export, which names none) prints as before.
    const wxString exported = PrintToPdf("export");
    Box other;
    outlineOf(exported, &other);
    EXPECT_NEAR(other.left, ExportLeft, 0.5);
    EXPECT_NEAR(other.top, ExportTop + 72, 0.5);
    EXPECT_NEAR(other.Width() + 1, 288, 0.5);
}

TEST_F(PrintTest, PreviewShowsTheCalibratedPrintersPage)
{
    REQUIRE_MARGINS_QUEUE();
    Place({false, false, false, false, false, true}); // bottom-right: 288, 432
    StoredCalibration margins(MarginsQueue, TestCalibration);
    wxPrintDialogData data;
    data.GetPrintData().SetPrinterName(MarginsQueue);
    PagePreview preview(View()->OnCreatePrintout(), View()->OnCreatePrintout(), &data);
    ASSERT_TRUE(preview.IsOk());
    int pageWidthPx = 0, pageHeightPx = 0, ppi = 0, ppiY = 0;
    preview.GetPrintout()->GetPageSizePixels(&pageWidthPx, &pageHeightPx);
    preview.GetPrintout()->GetPPIPrinter(&ppi, &ppiY);
    ASSERT_GT(ppi, 0);
    const int width = 1600;
    wxBitmap bitmap(width, wxRound(double(width) * pageHeightPx / pageWidthPx));
    ASSERT_TRUE(preview.RenderInto(bitmap));
    const double pixelsPerPoint = width / (pageWidthPx * 72.0 / ppi);
    Box outline;
    ASSERT_TRUE(printtest::FindOutline(printtest::FromImage(bitmap.ConvertToImage(), pixelsPerPoint), 200, &outline));
    const double tolerance = std::max(0.5, 1.0 / pixelsPerPoint);
    // As uncalibrated previews measure: line centres 287 and 272 points apart.
    EXPECT_NEAR(outline.left, Calibrated(QueueLeft + 288, QueueLeft, 3.0), tolerance);
    EXPECT_NEAR(outline.top, Calibrated(QueueTop + 432, QueueTop, -2.0), tolerance);
    EXPECT_NEAR(outline.right, Calibrated(QueueLeft + 288 + 287, QueueLeft, 3.0), tolerance);
    EXPECT_NEAR(outline.bottom, Calibrated(QueueTop + 432 + 272, QueueTop, -2.0), tolerance);
}

namespace
{
// While it lives the print system has no default destination, whatever the machine's
// set-up: LPDEST and PRINTER cleared and, where the scheduler still names a default,
// LPDEST pointing at a queue that does not exist. The environment is put back after.
class NoDefaultDestination
{
public:
    NoDefaultDestination()
    {
        for (const char* name : {"LPDEST", "PRINTER"})
        {
            wxString value;
            if (wxGetEnv(name, &value))
                m_saved.emplace_back(name, value);
            wxUnsetEnv(name);
        }
        if (!DefaultDestination().empty())
            wxSetEnv("LPDEST", "Quillbox-no-such-queue");
    }
    ~NoDefaultDestination()
    {
        wxUnsetEnv("LPDEST");
        wxUnsetEnv("PRINTER");
        for (const auto& [name, value] : m_saved)
            wxSetEnv(name, value);
    }
    NoDefaultDestination(const NoDefaultDestination&) = delete;
    NoDefaultDestination& operator=(const NoDefaultDestination&) = delete;

    // What `lpstat -d` names as the default destination; empty when none.
    static wxString DefaultDestination()
    {
        wxArrayString output, errors;
        wxExecute("lpstat -d", output, errors, wxEXEC_SYNC | wxEXEC_NODISABLE);
        for (const wxString& line : output)
            if (line.StartsWith("system default destination: "))
                return line.AfterFirst(':').Trim(false);
        return wxString();
    }

private:
    std::vector<std::pair<wxString, wxString>> m_saved;
};

// The preview window's page, drawn by its own printout as the window draws it, at
// `width` pixels across; `paper` gets the page's size in points.
printtest::Raster PreviewPage(wxPreviewFrame& window, int width, double* paperWidth, double* paperHeight)
{
    struct Frame : wxPreviewFrame
    {
        static wxPrintPreviewBase* PreviewOf(wxPreviewFrame& f) { return f.*(&Frame::m_printPreview); }
    };
    wxPrintPreviewBase* preview = Frame::PreviewOf(window);
    wxPrintout* printout = preview ? preview->GetPrintout() : nullptr;
    if (!printout)
        return {};
    int pageWidthPx = 0, pageHeightPx = 0, ppiX = 0, ppiY = 0;
    printout->GetPageSizePixels(&pageWidthPx, &pageHeightPx);
    printout->GetPPIPrinter(&ppiX, &ppiY);
    if (pageWidthPx <= 0 || ppiX <= 0 || ppiY <= 0)
        return {};
    *paperWidth = pageWidthPx * 72.0 / ppiX;
    *paperHeight = pageHeightPx * 72.0 / ppiY;
    wxBitmap bitmap(width, wxRound(double(width) * pageHeightPx / pageWidthPx));
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        printout->SetDC(&dc);
        printout->OnPrintPage(1);
        printout->SetDC(nullptr);
    }
    return printtest::FromImage(bitmap.ConvertToImage(), width / *paperWidth);
}
} // namespace

// The common desktop: no default printer, one queue chosen in the print dialog. The
// preview afterwards shows that queue's page, printable area and calibration.
TEST_F(PrintTest, PreviewAfterAPrintShowsThePrintedPageWithNoDefaultPrinter)
{
    REQUIRE_MARGINS_QUEUE();
    NoDefaultDestination noDefault;
    ASSERT_EQ(NoDefaultDestination::DefaultDestination(), "");
    Place({false, false, true}); // top-left: 0, 72

    Box uncalibrated;
    for (bool calibrate : {false, true})
    {
        SCOPED_TRACE(calibrate ? "calibrated" : "uncalibrated");
        std::optional<StoredCalibration> calibration;
        if (calibrate)
            calibration.emplace(MarginsQueue, TestCalibration);

        const wxString name = calibrate ? "printed-calibrated" : "printed";
        const printtest::QueueJobs before(MarginsQueue);
        {
            printtest::GtkPrintDialogAnswer answer(MarginsQueue);
            guitest::Command(guitest::Frame(), wxID_PRINT);
            ASSERT_TRUE(answer.Printed());
        }
        const wxString pdf = TakeQueueJob(before, name);
        ASSERT_FALSE(pdf.empty());
        double printedWidth = 0, printedHeight = 0;
        ASSERT_TRUE(printtest::PageSize(pdf, &printedWidth, &printedHeight));
        Box printed;
        ASSERT_TRUE(printtest::FindOutline(printtest::Rasterize(pdf, 288), 200, &printed));
        if (!calibrate)
        {
            uncalibrated = printed;
            EXPECT_NEAR(printed.left, QueueLeft, 1.0);
            EXPECT_NEAR(printed.top, QueueTop + 72, 1.0);
        }
        else // the calibration moved and shrank the print
        {
            EXPECT_NEAR(printed.left, Calibrated(uncalibrated.left, QueueLeft, 3.0), 1.0);
            EXPECT_NEAR(printed.top, Calibrated(uncalibrated.top, QueueTop, -2.0), 1.0);
        }

        guitest::Command(guitest::Frame(), wxID_PREVIEW);
        ASSERT_TRUE(guitest::WaitFor([] { return FindTopLevel("Print Preview") != nullptr; }));
        auto* window = wxDynamicCast(FindTopLevel("Print Preview"), wxPreviewFrame);
        ASSERT_NE(window, nullptr);
        double paperWidth = 0, paperHeight = 0;
        const printtest::Raster page = PreviewPage(*window, 1600, &paperWidth, &paperHeight);
        window->Close(true);
        guitest::WaitFor([] { return FindTopLevel("Print Preview") == nullptr; });
        ASSERT_TRUE(page.IsOk());

        EXPECT_NEAR(paperWidth, printedWidth, 1.0);
        EXPECT_NEAR(paperHeight, printedHeight, 1.0);
        Box shown;
        ASSERT_TRUE(printtest::FindOutline(page, 200, &shown));
        EXPECT_NEAR(shown.left, printed.left, 1.0);
        EXPECT_NEAR(shown.top, printed.top, 1.0);
        EXPECT_NEAR(shown.right, printed.right, 1.0);
        EXPECT_NEAR(shown.bottom, printed.bottom, 1.0);
    }
}

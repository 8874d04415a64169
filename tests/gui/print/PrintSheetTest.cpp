// File > Print Sheet: four open labels on one page, checked on the dialog's state,
// on the PDF it exports and on what the "Margins" queue prints.

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"
#include "tests/gui/PrintOutput.h"

#include "editor/LabelMenus.h"
#include "print/CutCardWarning.h"
#include "print/PrintSheetDialog.h"
#include "print/PrintableArea.h"
#include "print/PrinterCalibration.h"

#include <cstdlib>
#include <cups/cups.h>
#include <functional>
#include <gtk/gtk.h>
#include <set>
#include <sys/stat.h>
#include <wx/choice.h>
#include <wx/confbase.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/gtk/print.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

using printtest::Box;

namespace
{
// Serves both as the CUPS queue's name and as the key its calibration is stored under.
const char* const MarginsQueue = "Margins";
// The corner of the queue's printable area in points: a quarter inch from the left and half an
// inch from the top.
constexpr double QueueLeft = 18;
constexpr double QueueTop = 36;
// About 2.835, so an offset of 3 mm moves a card by about 8.5 points.
constexpr double PointsPerMM = 72 / 25.4;

// Each corner's card, X0 and Y0, in the sheet's order.
constexpr double CornerX[SheetCornerCount] = {0, 288, 0, 288};
// The index gives the column as corner % 2 and the row as corner / 2. Cards are 288 wide, so the
// two in a row touch; they are 273 high, so the upper row ends at 345 and leaves 87 points before
// the lower one.
constexpr double CornerY[SheetCornerCount] = {72, 72, 432, 432};

// Answers the Print Sheet dialog: checks and works it, then closes it.
class AnswerSheet : public wxExpectModalBase<PrintSheetDialog, AnswerSheet>
{
public:
    explicit AnswerSheet(std::function<void(PrintSheetDialog*)> work) : m_work(std::move(work)) {}

protected:
    // Runs in place of showing the dialog. The dialog is fully built, so `m_work` can change its
    // choices and call its commands, and the value returned becomes the result of ShowModal.
    int OnInvoked(PrintSheetDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Print Sheet");
        m_work(dialog);
        return wxID_CLOSE;
    }

private:
    std::function<void(PrintSheetDialog*)> m_work;
};

// wx's testing hook, but GTK's own print dialog is let through to show: a
// GtkPrintDialogAnswer answers it as a user would.
class LetPrintDialogShow : public wxTestingModalHook
{
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    int Enter(wxDialog* dialog) override
    {
        // The cut-card warning goes on to the fixture's answer.
        if (dynamic_cast<wxGtkPrintDialog*>(dialog) || dynamic_cast<CutCardWarning*>(dialog))
            return wxID_NONE;
        return wxTestingModalHook::Enter(dialog);
    }
};

// Chooses entry `item` of a corner's choice as the user does.
void Choose(PrintSheetDialog* dialog, SheetCorner corner, int item)
{
    // SetSelection sends no event in wx, so the dialog would not notice the change. The event is
    // built by hand and handled before this returns, so callers can check the dialog at once. Item
    // 0 is the empty entry.
    wxChoice* choice = dialog->SlotChoice(corner);
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(item);
    choice->GetEventHandler()->ProcessEvent(event);
}

// The part of `raster` inside `box` (points), its pixels per point kept.
printtest::Raster Crop(const printtest::Raster& raster, const Box& box, double* left, double* top)
{
    const double p = raster.pixelsPerPoint;
    // Cut to whole pixels and clamped to the page. At 2 pixels a point, a left edge of 10.3
    // becomes pixel 20, and `left` then reports 10.0, where the crop really starts, not the 10.3
    // asked for.
    const int x0 = std::max(0, int(box.left * p)), y0 = std::max(0, int(box.top * p));
    const int x1 = std::min(raster.width, int(box.right * p)), y1 = std::min(raster.height, int(box.bottom * p));
    printtest::Raster part;
    part.pixelsPerPoint = p;
    // A box wholly off the page would give a negative size; it becomes 0 and the loop copies
    // nothing.
    part.width = std::max(0, x1 - x0);
    part.height = std::max(0, y1 - y0);
    // Pixels are three bytes each, stored row by row. In a raster 10 wide, pixel 4 of row 2 starts
    // at byte (2 * 10 + 4) * 3 = 72.
    for (int y = y0; y < y1; ++y)
        part.rgb.insert(part.rgb.end(), raster.rgb.begin() + (size_t(y) * raster.width + x0) * 3,
                        raster.rgb.begin() + (size_t(y) * raster.width + x1) * 3);
    *left = x0 / p;
    *top = y0 / p;
    return part;
}

// The card outline found in `area` (points) of the page.
bool OutlineIn(const printtest::Raster& page, const Box& area, Box* outline)
{
    // Crop fills these in while the arguments are evaluated, before FindOutline runs. The outline
    // comes back relative to the crop and is moved by them to page coordinates; when nothing is
    // found it isn't moved.
    double left = 0, top = 0;
    if (!printtest::FindOutline(Crop(page, area, &left, &top), 200, outline))
        return false;
    *outline = {outline->left + left, outline->top + top, outline->right + left, outline->bottom + top};
    return true;
}

// Each font's "emb" column of `pdffonts`.
std::vector<wxString> EmbeddedColumn(const wxString& pdf)
{
    wxArrayString lines, errors;
    std::vector<wxString> column;
    if (wxExecute("pdffonts '" + pdf + "'", lines, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0 || lines.size() < 2)
        return column;
    // The column starts one past the blank found before "emb". Three characters hold "yes" or "no
    // ", so an unembedded font never equals "yes".
    const int at = lines[0].Find(" emb ") + 1;
    for (size_t i = 2; i < lines.size(); ++i)
        column.push_back(lines[i].Mid(at, 3));
    return column;
}

bool HaveMarginsQueue()
{
    // Gives null when CUPS knows no such queue; otherwise the destination is ours to free.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, MarginsQueue, nullptr);
    if (dest)
        cupsFreeDests(1, dest);
    return dest != nullptr;
}

wxString QueueFolder()
{
    return wxGetenv("QB_CUPS_PDF_DIR") ? wxString(wxGetenv("QB_CUPS_PDF_DIR"))
                                       : wxString("/var/spool/cups-pdf/Margins");
}

#define REQUIRE_MARGINS_QUEUE()                                                                                  \
    if (!HaveMarginsQueue())                                                                                     \
    {                                                                                                            \
        if (const char* require = std::getenv("QB_REQUIRE_CUPS"); require && std::string(require) == "1")         \
            FAIL() << "no CUPS queue \"" << MarginsQueue << "\" (.ci/start-cups.sh sets it up, as root)";        \
        GTEST_SKIP() << "no CUPS queue \"" << MarginsQueue << "\" (.ci/start-cups.sh sets it up, as root)";      \
    }

// The text GTK shows on a button, mnemonic marks taken out.
wxString ShownLabel(wxWindow* button)
{
    // A missing window, or one that is not a GTK button, gives an empty string, so the caller's
    // comparison fails instead of GTK being handed a wrong widget.
    if (!button || !GTK_IS_BUTTON(button->GetHandle()))
        return wxString();
    wxString label = wxString::FromUTF8(gtk_button_get_label(GTK_BUTTON(button->GetHandle())));
    // GTK marks the mnemonic letter with an underscore: "_Print..." is shown as "Print...".
    label.Replace("_", "");
    return label;
}

// Stores the printer printed to last; empty removes it.
void SetLastPrinter(const wxString& printer)
{
    const wxString key = wxString(CalibrationStore::Group) + "/LastPrinter";
    // The entry is deleted rather than written empty, so a config that had no last printer gets
    // back to that state.
    if (printer.empty())
        wxGetApp().GetConfig()->DeleteEntry(key);
    else
        wxGetApp().GetConfig()->Write(key, printer);
}

// Indexed by corner like CornerX. The words all differ, so a word found in the PDF can be traced
// to its card.
const char* const Titles[SheetCornerCount] = {"Alpha", "Bravo", "Charlie", "Delta"};
const char* const Rows[SheetCornerCount] = {"Apple", "Banana", "Cherry", "Damson"};
} // namespace

class PrintSheetTest : public EditorTest
{
protected:
    // Four labels, each named in its corner's flag: the sheet starts with them there.
    void OpenFourLabels()
    {
        labels = {doc};
        for (int i = 1; i < SheetCornerCount; ++i)
            labels.push_back(guitest::NewLabel());
        for (int i = 0; i < SheetCornerCount; ++i)
        {
            ASSERT_NE(labels[i], nullptr);
            MDIChild* editor = guitest::EditorOf(labels[i]);
            editor->Field(Entry::Title)->SetEntryText(Titles[i]);
            editor->Field(Entry::FrontLeft(0))->SetEntryText(Rows[i]);
            LabelSetup::Layout(labels[i], [&](LayoutOptions& l) {
                l.topLeft = i == 0;
                l.topRight = i == 1;
                l.bottomLeft = i == 2;
                l.bottomRight = i == 3;
            });
        }
    }

    // The sheet dialog of the File menu, worked by `work`.
    void WithSheet(const std::function<void(PrintSheetDialog*)>& work)
    {
        // Used instead of wxTEST_DIALOG, whose plain hook would catch GTK's print dialog as well.
        // It is in force for as long as this object lives.
        LetPrintDialogShow hook(__FILE__, __LINE__, "WithSheet");
        const AnswerSheet answer(work);
        // The hook keeps a pointer to the expectation, so `answer` has to be a named object that
        // outlives the command.
        hook.AddExpectation(answer);
        guitest::Command(guitest::EditorOf(guitest::CurrentLabel()), Cmd::PrintSheet);
        // If the command opened no dialog, `work` and its checks would never have run; this turns
        // that into a failure.
        hook.CheckUnmetExpectations();
    }

    // The sheet of the four labels printed to the "Margins" queue through the dialog's
    // Print button and GTK's print dialog.
    wxString PrintSheetToQueue(const wxString& name, const std::function<void(PrintSheetDialog*)>& choose = {})
    {
        const printtest::QueueJobs before(MarginsQueue);
        bool printed = false;
        WithSheet([&](PrintSheetDialog* dialog) {
            if (choose)
                choose(dialog);
            printtest::GtkPrintDialogAnswer answer(MarginsQueue);
            dialog->PrintSheet();
            printed = answer.Printed();
        });
        EXPECT_TRUE(printed);
        const wxString pdf = dir.File(name + ".pdf");
        std::string error;
        EXPECT_TRUE(printed && before.TakeNew(QueueFolder(), pdf, &error)) << error;
        return pdf;
    }

    // The four cards' outlines, corner by corner, on a page whose printable area
    // starts at (left, top).
    std::vector<Box> Outlines(const wxString& pdf, double left, double top, int dpi)
    {
        const printtest::Raster page = printtest::Rasterize(pdf, dpi);
        EXPECT_TRUE(page.IsOk());
        std::vector<Box> outlines;
        for (int corner = 0; corner < SheetCornerCount; ++corner)
        {
            // Neighbouring cards touch: each is looked for in its own quarter.
            const double x = left + CornerX[corner], y = top + CornerY[corner];
            // The two areas of a row meet at the shared edge. With the printable corner at 18, the
            // left one runs from 0 to 306 and the right one from 306 to 636. Reaching 36 points
            // above and 300 below a card's top, an area stays clear of the other row: the upper
            // ends 60 points before the lower cards begin.
            const Box area{corner % 2 ? x : 0, y - 36, corner % 2 ? x + 330 : x + 288, y + 300};
            Box outline;
            EXPECT_TRUE(OutlineIn(page, area, &outline)) << "no card at corner " << corner;
            // Added even when no card was found, so that an index in the result is still the
            // corner.
            outlines.push_back(outline);
        }
        return outlines;
    }

    // Labels printed on a sheet keep their flags and stay unmodified.
    void ExpectLabelsUnchanged()
    {
        for (int i = 0; i < int(labels.size()); ++i)
        {
            SCOPED_TRACE(Titles[i]);
            EXPECT_FALSE(labels[i]->IsModified());
            EXPECT_EQ(labels[i]->GetLayout().topLeft, i == 0);
            EXPECT_EQ(labels[i]->GetLayout().topRight, i == 1);
            EXPECT_EQ(labels[i]->GetLayout().bottomLeft, i == 2);
            EXPECT_EQ(labels[i]->GetLayout().bottomRight, i == 3);
        }
    }

    std::vector<LabelDocument*> labels;
    guitest::TempDir dir;
    // The right-hand cards reach past the "Margins" queue's printable area: printed anyway.
    printtest::CutWarningAnswer cutWarnings;
};

TEST_F(PrintSheetTest, DialogStartsFromTheLabelsCornersAndOffersNormalLabelsOnly)
{
    OpenFourLabels();
    // Bravo gives up its corner to Alpha; Charlie is a full-sheet label, not offered;
    // Delta (active) goes to the first corner left free.
    LabelSetup::Layout(labels[1], [&](LayoutOptions& l) {
        l.topRight = false;
        l.topLeft = true;
    });
    LabelSetup::Layout(labels[2], [&](LayoutOptions& l) { l.fullSheet = true; });
    LabelSetup::Layout(labels[3], [&](LayoutOptions& l) { l.bottomRight = false; });
    const wxString charlie = labels[2]->GetUserReadableName();
    WithSheet([&](PrintSheetDialog* dialog) {
        EXPECT_EQ(dialog->Offered(), (std::vector<int>{0, 1, 3}));
        EXPECT_EQ(dialog->Slots(), (SheetSlots{0, 3, NoSheetLabel, NoSheetLabel}));
        wxChoice* choice = dialog->SlotChoice(SheetCorner::BottomLeft);
        ASSERT_EQ(choice->GetCount(), 4u);
        EXPECT_EQ(choice->GetString(0), "(empty)");
        EXPECT_EQ(choice->GetString(1), labels[0]->GetUserReadableName());
        EXPECT_EQ(choice->GetString(3), labels[3]->GetUserReadableName());
        EXPECT_EQ(choice->GetSelection(), 0);
        EXPECT_EQ(dialog->SlotChoice(SheetCorner::TopRight)->GetSelection(), 3);
        EXPECT_TRUE(dialog->NoteText().Contains("Full-sheet and DAT labels")) << dialog->NoteText();
        EXPECT_TRUE(dialog->NoteText().Contains(charlie)) << dialog->NoteText();
        EXPECT_EQ(ShownLabel(dialog->FindWindow(PrintSheetDialog::PrintId)), "Print...");
        EXPECT_EQ(ShownLabel(dialog->FindWindow(PrintSheetDialog::ExportId)), "Export as PDF...");
        EXPECT_EQ(ShownLabel(dialog->FindWindow(PrintSheetDialog::CloseId)), "Close");

        // The same card twice, a corner emptied.
        Choose(dialog, SheetCorner::BottomRight, 1);
        Choose(dialog, SheetCorner::TopRight, 0);
        EXPECT_EQ(dialog->Slots(), (SheetSlots{0, NoSheetLabel, NoSheetLabel, 0}));
        EXPECT_TRUE(dialog->FindWindow(PrintSheetDialog::PrintId)->IsEnabled());
        for (SheetCorner corner : SheetCorners)
            Choose(dialog, corner, 0);
        EXPECT_FALSE(dialog->FindWindow(PrintSheetDialog::PrintId)->IsEnabled()) << "nothing to print";
    });
    LabelSetup::Layout(labels[1], [&](LayoutOptions& l) {
        l.topLeft = false;
        l.topRight = true;
    });
    LabelSetup::Layout(labels[2], [&](LayoutOptions& l) { l.fullSheet = false; });
    LabelSetup::Layout(labels[3], [&](LayoutOptions& l) { l.bottomRight = true; });
    ExpectLabelsUnchanged();
}

TEST_F(PrintSheetTest, ExportedSheetHasEachCardAtItsCornerWithItsTexts)
{
    OpenFourLabels();
    const wxString pdf = dir.File("sheet.pdf");
    // Set before the dialog opens, because the paper it exports on is expected to come from the
    // print setup.
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
    // A calibration must not reach a PDF.
    CalibrationStore::Save(*wxGetApp().GetConfig(), MarginsQueue, {5, 5, 95, 95});
    // The file dialog opens from within the sheet dialog's answer, while ExportSheet is still
    // running, so its expectation comes second. GTK's print dialog is not involved, so the plain
    // hook will do.
    wxTEST_DIALOG(guitest::Command(guitest::EditorOf(guitest::CurrentLabel()), Cmd::PrintSheet),
                  AnswerSheet([](PrintSheetDialog* dialog) {
                      EXPECT_EQ(dialog->Slots(), (SheetSlots{0, 1, 2, 3}));
                      EXPECT_EQ(dialog->Paper(), PdfPaper::A4);
                      dialog->ExportSheet();
                  }),
                  guitest::AnswerFileDialog(pdf));
    // Reset before the first ASSERT, which would end the test and leave the calibration for the
    // tests after it.
    CalibrationStore::Save(*wxGetApp().GetConfig(), MarginsQueue, PrinterCalibration{});
    ASSERT_TRUE(wxFileExists(pdf));

    double w = 0, h = 0;
    ASSERT_TRUE(printtest::PageSize(pdf, &w, &h));
    EXPECT_NEAR(w, 595.28, 0.5);
    EXPECT_NEAR(h, 841.89, 0.5);
    // A PDF has no unprintable margin: each card at its X0, Y0 from the paper's corner.
    const std::vector<Box> outlines = Outlines(pdf, 0, 0, 144);
    for (int corner = 0; corner < int(outlines.size()); ++corner)
    {
        SCOPED_TRACE(corner);
        EXPECT_NEAR(outlines[corner].left, CornerX[corner], 0.5);
        EXPECT_NEAR(outlines[corner].top, CornerY[corner], 0.5);
        EXPECT_NEAR(outlines[corner].Width() + 1, 288, 0.5);
        EXPECT_NEAR(outlines[corner].Height() + 1, 273, 0.5);
    }
    // Every label's texts, as text, on its own card.
    const std::vector<printtest::Word> words = printtest::Words(pdf);
    // Each occurrence of a word has to lie on its own card, so "Bravo" must stay within 288 to 576
    // across and 72 to 345 down. A copy on another card fails even if the right one is there too.
    for (int corner = 0; corner < SheetCornerCount; ++corner)
        for (const char* text : {Titles[corner], Rows[corner]})
        {
            SCOPED_TRACE(text);
            int found = 0;
            for (const printtest::Word& word : words)
                if (word.text == text)
                {
                    ++found;
                    EXPECT_GE(word.box.left, CornerX[corner]);
                    EXPECT_LT(word.box.right, CornerX[corner] + 288);
                    EXPECT_GE(word.box.top, CornerY[corner]);
                    EXPECT_LT(word.box.bottom, CornerY[corner] + 273);
                }
            // At least one and not exactly one, since a label's title can be drawn more than once.
            EXPECT_GE(found, 1);
        }
    const std::vector<wxString> embedded = EmbeddedColumn(pdf);
    EXPECT_FALSE(embedded.empty());
    for (const wxString& e : embedded)
        EXPECT_EQ(e, "yes");
    ExpectLabelsUnchanged();
}

TEST_F(PrintSheetTest, FailedExportSaysWhyAndKeepsWhatWasThere)
{
    // A target that is no regular file: the export fails at the atomic write,
    // after the whole PDF was made.
    const wxString fifo = dir.File("sheet.pdf");
    ASSERT_EQ(mkfifo(fifo.fn_str(), 0600), 0);
    LabelSetup::Layout(doc, [&](LayoutOptions& l) { l.topLeft = true; });
    struct ExpectMessage : wxExpectModalBase<wxMessageDialog, ExpectMessage>
    {
        int OnInvoked(wxMessageDialog* dialog) const override
        {
            EXPECT_TRUE(dialog->GetMessage().Contains("sheet.pdf")) << dialog->GetMessage();
            EXPECT_EQ(dialog->GetTitle(), "Export as PDF");
            return wxID_OK;
        }
    };
    wxTEST_DIALOG(guitest::Command(frame, Cmd::PrintSheet),
                  AnswerSheet([](PrintSheetDialog* dialog) { dialog->ExportSheet(); }),
                  guitest::AnswerFileDialog(fifo), ExpectMessage());
    struct stat st;
    ASSERT_EQ(stat(fifo.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    wxArrayString files;
    wxDir::GetAllFiles(dir.Path(), &files, wxEmptyString, wxDIR_FILES);
    EXPECT_EQ(files.size(), 1u) << "only the pipe";
}

TEST_F(PrintSheetTest, PrintedSheetPutsEveryCardAtThePrintableCornerAndAppliesTheCalibration)
{
    REQUIRE_MARGINS_QUEUE();
    OpenFourLabels();
    const wxString lastPrinter = CalibrationStore::LastPrinter(*wxGetApp().GetConfig());
    const wxString plain = PrintSheetToQueue("plain");
    ASSERT_TRUE(wxFileExists(plain));
    // The right-hand cards reach 16.7 pt past the queue's printable area (18 + 576 against
    // 595.28 - 18): one warning names both, each with its edge.
    ASSERT_EQ(cutWarnings.messages.size(), 1u);
    const wxString warning = cutWarnings.messages[0];
    EXPECT_TRUE(warning.StartsWith("The printer would cut some cards:")) << warning;
    EXPECT_EQ(warning.Freq('\n'), 6) << warning;
    for (int corner : {1, 3})
        EXPECT_TRUE(warning.Contains(labels[corner]->GetUserReadableName() +
                                     "\nright edge: 5.9 mm (17 pt) beyond the printable area"))
            << warning;
    EXPECT_FALSE(warning.Contains(labels[0]->GetUserReadableName() + "\n")) << warning;
    const std::vector<Box> uncalibrated = Outlines(plain, QueueLeft, QueueTop, 576);
    for (int corner = 0; corner < int(uncalibrated.size()); ++corner)
    {
        SCOPED_TRACE(corner);
        EXPECT_NEAR(uncalibrated[corner].left, QueueLeft + CornerX[corner], 0.5);
        EXPECT_NEAR(uncalibrated[corner].top, QueueTop + CornerY[corner], 0.5);
    }

    // With the queue's calibration, the top-left and bottom-right cards (apart, so
    // that each outline is found whole) move and shrink about the printable corner.
    const PrinterCalibration calibration{3.0, -2.0, 98, 98};
    CalibrationStore::Save(*wxGetApp().GetConfig(), MarginsQueue, calibration);
    const wxString moved = PrintSheetToQueue("calibrated", [](PrintSheetDialog* dialog) {
        Choose(dialog, SheetCorner::TopRight, 0);
        Choose(dialog, SheetCorner::BottomLeft, 0);
    });
    CalibrationStore::Save(*wxGetApp().GetConfig(), MarginsQueue, PrinterCalibration{});
    SetLastPrinter(lastPrinter);
    ASSERT_TRUE(wxFileExists(moved));
    auto calibrated = [&](double at, double corner, double offsetMM) {
        return corner + offsetMM * PointsPerMM + calibration.scaleX / 100 * (at - corner);
    };
    // Measured against the same queue's uncalibrated sheet, so Ghostscript's own
    // rounding drops out, both fine enough that a quarter point is several pixels.
    // There the neighbouring cards' touching edges run into one
    // another, so only the free edges count: top-left's left, bottom-right's right
    // (together the whole sheet's width) and both cards' tops and bottoms.
    const printtest::Raster page = printtest::Rasterize(moved, 576);
    ASSERT_TRUE(page.IsOk());
    for (int corner : {0, 3})
    {
        SCOPED_TRACE(corner);
        const Box& was = uncalibrated[corner];
        const Box expected{calibrated(was.left, QueueLeft, 3.0), calibrated(was.top, QueueTop, -2.0),
                           calibrated(was.right, QueueLeft, 3.0), calibrated(was.bottom, QueueTop, -2.0)};
        const Box area{expected.left - 20, expected.top - 20, expected.right + 20, expected.bottom + 20};
        Box outline;
        ASSERT_TRUE(OutlineIn(page, area, &outline));
        if (corner == 0)
            EXPECT_NEAR(outline.left, expected.left, 0.25);
        else
            EXPECT_NEAR(outline.right, expected.right, 0.25);
        EXPECT_NEAR(outline.top, expected.top, 0.25);
        EXPECT_NEAR(outline.bottom, expected.bottom, 0.25);
        EXPECT_NEAR(outline.Width() + 1, 288 * calibration.scaleX / 100, 0.5);
    }
    // Nothing where the emptied corners were.
    for (int corner : {1, 2})
    {
        Box outline;
        const double x = QueueLeft + CornerX[corner], y = QueueTop + CornerY[corner];
        EXPECT_FALSE(OutlineIn(page, {x + 10, y - 10, x + 280, y + 290}, &outline)) << corner;
    }
    ExpectLabelsUnchanged();
}

TEST_F(PrintSheetTest, PreviewShowsThePrintSetupsPaperAndFollowsTheCorners)
{
    labels = {doc};
    frame->Field(Entry::Title)->SetEntryText("Alpha");
    LabelSetup::Layout(doc, [&](LayoutOptions& l) { l.topLeft = true; });
    auto& setup = wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData();
    struct Case
    {
        wxPaperSize paper;
        double width, height;
    } cases[] = {{wxPAPER_A4, 595.28, 841.89}, {wxPAPER_LETTER, 612, 792}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.paper);
        setup.SetPaperId(c.paper);
        WithSheet([&](PrintSheetDialog* dialog) {
            const wxSize size(400, 400);
            auto render = [&] {
                wxBitmap bitmap(size);
                wxMemoryDC dc(bitmap);
                dialog->DrawPreview(dc, size);
                dc.SelectObject(wxNullBitmap);
                return printtest::FromImage(bitmap.ConvertToImage(), 1.0);
            };
            auto isDark = [](const wxColour& px) { return px.Red() < 100 && px.Green() < 100 && px.Blue() < 100; };
            printtest::Raster preview = render();
            Box paper;
            ASSERT_TRUE(printtest::FindPixels(preview, [](const wxColour& px) { return px == *wxWHITE; }, &paper));
            EXPECT_NEAR(paper.Width() / paper.Height(), c.width / c.height, 0.01);
            // Quarters of the paper, without the margins.
            auto quarter = [&](int corner) {
                const double x = paper.left + paper.Width() / 2 * (corner % 2);
                const double y = paper.top + paper.Height() / 2 * (corner / 2);
                return Box{x + 2, y + 2, x + paper.Width() / 2 - 2, y + paper.Height() / 2 - 2};
            };
            auto cardIn = [&](int corner) {
                double left = 0, top = 0;
                Box dark;
                return printtest::FindPixels(Crop(preview, quarter(corner), &left, &top), isDark, &dark);
            };
            EXPECT_TRUE(cardIn(0));
            EXPECT_FALSE(cardIn(3));
            Choose(dialog, SheetCorner::BottomRight, 1);
            preview = render();
            EXPECT_TRUE(cardIn(3)) << "the preview follows the corners";
            Choose(dialog, SheetCorner::TopLeft, 0);
            preview = render();
            EXPECT_FALSE(cardIn(0));
        });
    }
    setup.SetPaperId(wxPAPER_A4);
}

TEST_F(PrintSheetTest, SheetGoesToThePrintSetupsPrinterElseTheLastElseTheDefault)
{
    wxConfigBase& config = *wxGetApp().GetConfig();
    const wxString lastPrinter = CalibrationStore::LastPrinter(config);
    // The dialog takes its labels from this list, so none need to be opened for the test.
    const std::vector<SheetLabel> sheet{{"one", doc, nullptr}};
    struct Case
    {
        const char* setup;
        const char* last;
        wxString expected;
    } cases[] = {
        {"Chosen", "Earlier", "Chosen"},
        {"", "Earlier", "Earlier"},
        {"", "", DefaultPrinterName()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // An empty name deletes the entry, so the last case runs as if nothing had been printed
        // yet.
        SetLastPrinter(c.last);
        wxPrintData data;
        data.SetPrinterName(c.setup);
        // Built but never shown, so the printer has to be settled by the constructor. For that
        // reason the config is changed first.
        PrintSheetDialog dialog(guitest::Frame(), sheet, 0, data, &config);
        EXPECT_EQ(dialog.Printer(), c.expected);
    }
    // Puts back the printer found at the start, or removes the entry if there was none.
    SetLastPrinter(lastPrinter);
}

// One label in two corners of the sheet: its picture is in the exported PDF once,
// drawn twice.
TEST_F(PrintSheetTest, ExportedSheetKeepsAPictureSharedByTwoCardsOnce)
{
    wxImage picture(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            picture.SetRGB(x, y, x * 255 / 300, y * 255 / 200, 128);
    LabelSetup::Picture(doc, SlotFront, picture);
    LabelSetup::Layout(doc, [](LayoutOptions& l) { l.topLeft = true; });
    const wxString pdf = dir.File("shared.pdf");
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
    wxTEST_DIALOG(guitest::Command(guitest::EditorOf(doc), Cmd::PrintSheet),
                  AnswerSheet([](PrintSheetDialog* dialog) {
                      Choose(dialog, SheetCorner::BottomLeft, 1);
                      EXPECT_EQ(dialog->Slots(), (SheetSlots{0, NoSheetLabel, 0, NoSheetLabel}));
                      dialog->ExportSheet();
                  }),
                  guitest::AnswerFileDialog(pdf));
    ASSERT_TRUE(wxFileExists(pdf));
    wxArrayString lines, errors;
    wxExecute("pdfimages -list '" + pdf + "'", lines, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    std::set<wxString> objects;
    int drawn = 0;
    for (size_t i = 2; i < lines.size(); ++i)
    {
        wxArrayString columns = wxSplit(lines[i], ' ');
        columns.erase(std::remove(columns.begin(), columns.end(), wxString()), columns.end());
        if (columns.size() > 11 && columns[2] == "image")
        {
            ++drawn;
            objects.insert(columns[10] + " " + columns[11]);
        }
    }
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(objects.size(), 1u);
}

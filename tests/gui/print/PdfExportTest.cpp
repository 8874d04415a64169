// Export as PDF, checked on the PDF it writes: paper, the card's place, text as
// text, embedded fonts, vector lines and pictures at print resolution.

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"
#include "tests/gui/PrintOutput.h"

#include "editor/CheckLabelDialog.h"
#include "editor/LabelMenus.h"
#include "print/CutCardWarning.h"
#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/PdfExport.h"
#include "print/PrinterCalibration.h"
#include "print/PrintShopDialog.h"
#include "print/PrintShopExport.h"

#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <wx/choicdlg.h>
#include <wx/cmndata.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/utils.h>

using printtest::Box;

namespace
{
// Picks a paper in the export's paper question, after checking what it offered.
class ChoosePaper : public wxExpectModalBase<wxSingleChoiceDialog, ChoosePaper>
{
public:
    // A negative `choice` cancels the question; otherwise it is the row to pick, 0 for A4 and 1
    // for US Letter.
    ChoosePaper(int choice, int expectedDefault) : m_choice(choice), m_expectedDefault(expectedDefault) {}

protected:
    int OnInvoked(wxSingleChoiceDialog* dialog) const override
    {
        // Checked before SetSelection below, which would overwrite the row the export had
        // preselected.
        EXPECT_EQ(dialog->GetSelection(), m_expectedDefault);
        if (m_choice < 0)
            return wxID_CANCEL;
        dialog->SetSelection(m_choice);
        return wxID_OK;
    }

private:
    int m_choice;
    int m_expectedDefault;
};

// The rows of `pdffonts`: each font's "emb" column.
std::vector<wxString> EmbeddedColumn(const wxString& pdf)
{
    wxArrayString lines, errors;
    std::vector<wxString> column;
    // wxEXEC_NOEVENTS keeps the GUI from handling events while the tool runs. A failed run, or
    // output without the two heading lines, gives an empty column, so callers must check for that
    // before they loop over it.
    if (wxExecute("pdffonts '" + pdf + "'", lines, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0 || lines.size() < 2)
        return column;
    // Find gives the index of the blank before "emb", and adding 1 reaches its first letter. With
    // the blank at 40, each row is read from 41 to 43, as "yes" or "no ".
    const int at = lines[0].Find(" emb ") + 1;
    // Row 0 holds the column names and row 1 the dashes under them, so fonts start at 2.
    for (size_t i = 2; i < lines.size(); ++i)
        column.push_back(lines[i].Mid(at, 3));
    return column;
}

wxImage Solid(int width, int height, const wxColour& colour)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

// Pale, so that the card's outline stays the darkest long line on the page.
wxImage Gradient(int width, int height)
{
    wxImage image(width, height);
    // Integer division keeps red and green between 235 and 254: at width 640 the last column adds
    // 639 * 20 / 640 = 19.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, 235 + (x * 20) / width, 235 + (y * 20) / height, 240);
    return image;
}
} // namespace

class PdfExportTest : public EditorTest
{
protected:
    // Export as PDF as the user gives it: a file name, then a paper.
    void ExportByCommand(const wxString& path, int paper, int expectedDefault)
    {
        // The expectations are met in this order, file dialog first and paper second. A dialog
        // that is missing or comes out of turn fails the test.
        wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), guitest::AnswerFileDialog(path),
                      ChoosePaper(paper, expectedDefault));
    }

    // Computed afresh from the document on each call, so set the entries, pictures and corner
    // before calling it.
    LabelLayout Layout() const { return LabelLayout::Compute(LabelRenderer::LayoutInput(*doc)); }

    guitest::TempDir dir;
};

TEST_F(PdfExportTest, WritesOnePageOfTheChosenPaperWithTheCardAtItsPlace)
{
    frame->Field(Entry::Title)->SetEntryText("Quillbox");
    frame->Field(Entry::FrontLeft(0))->SetEntryText("Overture");
    frame->Field(Entry::BackRight(1))->SetEntryText("Finale");
    LabelSetup::Picture(doc, SlotFront, Gradient(640, 480));
    LabelSetup::Picture(doc, SlotBack, Gradient(200, 100));
    // A calibration for the default printer must not reach the PDF.
    const wxString printer = CalibrationStore::LastPrinter(*wxGetApp().GetConfig());
    CalibrationStore::Save(*wxGetApp().GetConfig(), "Margins", {5, 5, 95, 95});
    CalibrationStore::Save(*wxGetApp().GetConfig(), printer.empty() ? "x" : printer, {5, 5, 95, 95});

    struct Case
    {
        const char* name;
        wxPaperSize setUp; // the print setup's paper
        int choice;        // 0 A4, 1 US Letter
        bool bottomRight;
        double pageWidth, pageHeight, x, y;
    } cases[] = {
        {"A4, no position", wxPAPER_A4, 0, false, 595.28, 841.89, 9, 9},
        {"US Letter, bottom-right", wxPAPER_LETTER, 1, true, 612, 792, 288, 432},
        {"A4 although the setup says Letter", wxPAPER_LETTER, 0, false, 595.28, 841.89, 9, 9},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabelSetup::Layout(doc, [&](LayoutOptions& l) { l.bottomRight = c.bottomRight; });
        wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(c.setUp);
        const wxString pdf = dir.File(wxString::Format("label%d.pdf", n++));
        ExportByCommand(pdf, c.choice, c.setUp == wxPAPER_LETTER ? 1 : 0);
        ASSERT_TRUE(wxFileExists(pdf));

        double w = 0, h = 0;
        ASSERT_TRUE(printtest::PageSize(pdf, &w, &h));
        EXPECT_NEAR(w, c.pageWidth, 0.5);
        EXPECT_NEAR(h, c.pageHeight, 0.5);
        wxArrayString info, errors;
        wxExecute("pdfinfo '" + pdf + "'", info, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS);
        EXPECT_NE(std::find_if(info.begin(), info.end(),
                               [](const wxString& line) {
                                   return line.StartsWith("Pages:") && line.AfterFirst(':').Trim(false) == "1";
                               }),
                  info.end());

        // No unprintable margin: the card's points count from the paper's corner.
        const printtest::Raster page = printtest::Rasterize(pdf, 144);
        ASSERT_TRUE(page.IsOk());
        Box outline;
        ASSERT_TRUE(printtest::FindOutline(page, 200, &outline));
        EXPECT_NEAR(outline.left, c.x, 0.5);
        EXPECT_NEAR(outline.top, c.y, 0.5);
        EXPECT_NEAR(outline.Width() + 1, 288, 0.5);
        EXPECT_NEAR(outline.Height() + 1, 273, 0.5);

        // The entries are text.
        std::multiset<wxString> words;
        for (const auto& word : printtest::Words(pdf))
            if (word.text != "Quillbox" || words.count("Quillbox") == 0) // title and spine
                words.insert(word.text);
        for (const char* text : {"Quillbox", "Overture", "Finale"})
            EXPECT_EQ(words.count(text), 1u) << text;

        const std::vector<wxString> embedded = EmbeddedColumn(pdf);
        EXPECT_FALSE(embedded.empty());
        for (const wxString& e : embedded)
            EXPECT_EQ(e, "yes");

        // Only the two pictures are images (lines and text are vectors), each at
        // the export's resolution or finer.
        const LabelLayout layout = Layout();
        const auto images = printtest::Images(pdf);
        ASSERT_EQ(images.size(), layout.pictures.size());
        for (size_t i = 0; i < images.size(); ++i)
        {
            EXPECT_GE(images[i].width / (layout.pictures[i].rect.width / 72.0), ExportDpi - 1.0);
            EXPECT_GE(images[i].height / (layout.pictures[i].rect.height / 72.0), ExportDpi - 1.0);
        }
    }
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
    CalibrationStore::Save(*wxGetApp().GetConfig(), "Margins", PrinterCalibration{});
    CalibrationStore::Save(*wxGetApp().GetConfig(), printer.empty() ? "x" : printer, PrinterCalibration{});
}

TEST_F(PdfExportTest, OffersTheLabelsNameAndWritesNothingWhenCancelled)
{
    const wxString pdf = dir.File("kept.pdf");
    guitest::WriteFile(pdf, "earlier export");
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
    struct OfferedName : wxExpectModalBase<wxFileDialog, OfferedName>
    {
        int OnInvoked(wxFileDialog* dialog) const override
        {
            const wxString label = guitest::CurrentLabel()->GetUserReadableName();
            // GetName drops the folder and the last extension: a label shown as "tape.abc" must be
            // offered as "tape.pdf".
            EXPECT_EQ(dialog->GetFilename(), wxFileName(label).GetName() + ".pdf");
            EXPECT_TRUE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
            return wxID_CANCEL;
        }
    };
    // Cancelled at the first dialog. No paper answer is queued, so a paper question after the
    // cancel would fail the test.
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), OfferedName());
    // This time the existing file is accepted as the target and the paper question is cancelled.
    ExportByCommand(pdf, -1, 0);
    EXPECT_EQ(guitest::ReadFile(pdf), "earlier export");
}

TEST_F(PdfExportTest, FailureSaysWhyAndLeavesNoFile)
{
    MyPrintOut direct(wxStaticCast(doc->GetFirstView(), TextEditView), "direct");
    const wxString before = wxFileName::GetTempDir();
    wxArrayString scratchBefore;
    // Counted before and after rather than expected to be zero, since the shared temp folder may
    // hold files from other runs.
    wxDir::GetAllFiles(before, &scratchBefore, "quillbox-export*", wxDIR_FILES);

    struct Case
    {
        const char* name;
        wxString path;
    } cases[] = {
        {"folder missing", dir.Path() + "/missing/label.pdf"},
        {"target is a folder", dir.File("folder.pdf")},
    };
    // Has to exist before the loop reaches the second case, whose path is this folder.
    wxMkdir(dir.File("folder.pdf"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString error;
        EXPECT_FALSE(ExportPdf(direct, c.path, PdfPaper::A4, &error));
        EXPECT_FALSE(error.empty());
        // wxFileExists is false for a folder, so the check holds for the second case too; the
        // folder itself is checked after the loop.
        EXPECT_FALSE(wxFileExists(c.path));
    }
    EXPECT_TRUE(wxDirExists(dir.File("folder.pdf")));
    wxArrayString scratchAfter;
    wxDir::GetAllFiles(before, &scratchAfter, "quillbox-export*", wxDIR_FILES);
    EXPECT_EQ(scratchAfter.size(), scratchBefore.size()) << "a scratch PDF was left behind";
    wxArrayString left;
    wxDir::GetAllFiles(dir.Path(), &left, wxEmptyString, wxDIR_FILES);
    // The message is evaluated just when the check fails, so left[0] is not read from an empty
    // list.
    EXPECT_TRUE(left.empty()) << left[0];
}

TEST_F(PdfExportTest, CommandReportsAFailureWithAMessage)
{
    // A target that is no regular file is refused: the export reaches the
    // atomic write and fails there, after the whole PDF was made.
    const wxString fifo = dir.File("pipe.pdf");
    ASSERT_EQ(mkfifo(fifo.fn_str(), 0600), 0);
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
    struct ExpectMessage : wxExpectModalBase<wxMessageDialog, ExpectMessage>
    {
        int OnInvoked(wxMessageDialog* dialog) const override
        {
            EXPECT_TRUE(dialog->GetMessage().Contains("pipe.pdf")) << dialog->GetMessage();
            EXPECT_EQ(dialog->GetTitle(), "Export as PDF");
            return wxID_OK;
        }
    };
    // Three dialogs in turn: the file, the paper (A4, which is also preselected) and then the
    // error message.
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), guitest::AnswerFileDialog(fifo), ChoosePaper(0, 0),
                  ExpectMessage());
    struct stat st;
    ASSERT_EQ(stat(fifo.fn_str(), &st), 0);
    // Renaming a finished file over the pipe would have left a regular file here.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    wxArrayString files;
    wxDir::GetAllFiles(dir.Path(), &files, wxEmptyString, wxDIR_FILES);
    // The pipe is itself listed as a file, so a count of 1 means no temporary file was left beside
    // it.
    EXPECT_EQ(files.size(), 1u) << "only the pipe";
}

// A card at X0 = 0 on the borderless page keeps its left line whole: the line lies
// inside the page, a point wide, instead of half of it past the paper's edge.
TEST_F(PdfExportTest, LeftOutlineAtThePagesEdgeStaysWholeOnThePage)
{
    LabelSetup::Layout(doc, [](LayoutOptions& l) { l.topLeft = true; });
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
    const wxString pdf = dir.File("edge.pdf");
    ExportByCommand(pdf, 0, 0);
    const printtest::Raster page = printtest::Rasterize(pdf, 1152);
    ASSERT_TRUE(page.IsOk());
    const double p = page.pixelsPerPoint;
    // Down the middle of the left edge, the first point is dark (to a device pixel of
    // the export's 300 dpi).
    int light = 0, total = 0;
    for (int y = int(100 * p); y < int(300 * p); y += 7)
        for (int x = 0; x < int(0.9 * p); ++x, ++total)
            if (page.At(x, y).Red() > 128)
                ++light;
    EXPECT_EQ(light, 0) << "of " << total;
    // And no wider than the other lines: light again past the first point.
    EXPECT_GT(page.At(int(1.5 * p), int(200 * p)).Red(), 128);
}

namespace
{
// Answers the cut-card warning of an export after checking its text.
class AnswerCutWarning : public wxExpectModalBase<CutCardWarning, AnswerCutWarning>
{
public:
    AnswerCutWarning(const wxString& message, int answer) : m_message(message), m_answer(answer) {}

protected:
    int OnInvoked(CutCardWarning* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), m_message);
        EXPECT_EQ(dialog->GetOKLabel(), "Export Anyway");
        return m_answer;
    }

private:
    wxString m_message;
    int m_answer;
};

wxString PdfInfo(const wxString& pdf, const wxString& field)
{
    wxArrayString info, errors;
    wxExecute("pdfinfo '" + pdf + "'", info, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    for (const wxString& line : info)
        if (line.StartsWith(field + ":"))
            return line.AfterFirst(':').Trim(false);
    return wxString();
}
} // namespace

// A full-sheet card at the bottom runs off US Letter (432 + 404 = 836 against 792):
// the export says so first; Cancel writes nothing, Export Anyway writes the page.
TEST_F(PdfExportTest, CardLeavingThePaperIsExportedOnlyAfterTheWarning)
{
    LabelSetup::Layout(doc, [](LayoutOptions& l) {
        l.fullSheet = true;
        l.bottomLeft = true;
    });
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_LETTER);
    const wxString message = "The card does not fit on the paper:\n\nbottom edge: 15.5 mm (44 pt) off the paper";
    const wxString cancelled = dir.File("cancelled.pdf");
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), guitest::AnswerFileDialog(cancelled), ChoosePaper(1, 1),
                  AnswerCutWarning(message, wxID_CANCEL));
    EXPECT_FALSE(wxFileExists(cancelled));

    const wxString anyway = dir.File("anyway.pdf");
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), guitest::AnswerFileDialog(anyway), ChoosePaper(1, 1),
                  AnswerCutWarning(message, wxID_OK));
    EXPECT_TRUE(wxFileExists(anyway));

    // On A4 it fits (836 against 842): no warning.
    const wxString a4 = dir.File("a4.pdf");
    ExportByCommand(a4, 0, 1);
    EXPECT_TRUE(wxFileExists(a4));
    wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData().SetPaperId(wxPAPER_A4);
}

// With no paper in the print setup, the export starts from the last one chosen; the
// PDF's title is the label's name.
TEST_F(PdfExportTest, StartsFromTheLastPaperChosenAndTitlesThePdfAfterTheLabel)
{
    wxPrintData& setup = wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData();
    const wxPaperSize before = setup.GetPaperId();
    setup.SetPaperId(wxPAPER_NONE);
    const wxString first = dir.File("first.pdf"), second = dir.File("second.pdf"), third = dir.File("third.pdf");
    ExportByCommand(first, 1, StartingExportPaper(wxPAPER_NONE, wxGetApp().GetConfig()) == PdfPaper::Letter ? 1 : 0);
    ExportByCommand(second, 0, 1); // US Letter chosen last
    ExportByCommand(third, 0, 0);  // then A4
    setup.SetPaperId(before);
    ASSERT_TRUE(wxFileExists(second));
    EXPECT_EQ(PdfInfo(second, "Title"), PdfTitle(doc->GetUserReadableName()));
    EXPECT_FALSE(PdfInfo(second, "Title").empty());
    EXPECT_FALSE(PdfInfo(second, "Title").EndsWith(".lbl"));
}

namespace
{
// Works the Export for Print Shop dialog as a user would, then takes its default
// button: the file chooser (answered by the next expectation) and Export.
class AnswerPrintShop : public wxExpectModalBase<PrintShopDialog, AnswerPrintShop>
{
public:
    explicit AnswerPrintShop(std::function<void(PrintShopDialog*)> work) : m_work(std::move(work)) {}

protected:
    int OnInvoked(PrintShopDialog* dialog) const override
    {
        m_work(dialog);
        return dialog->ChooseFile() ? wxID_OK : wxID_CANCEL;
    }

private:
    std::function<void(PrintShopDialog*)> m_work;
};

std::vector<wxString> PdfInfoBoxes(const wxString& pdf)
{
    wxArrayString info, errors;
    wxExecute("pdfinfo -box '" + pdf + "'", info, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    return std::vector<wxString>(info.begin(), info.end());
}

// The four numbers of a box line of pdfinfo -box ("TrimBox:  x0 y0 x1 y1").
bool BoxOf(const std::vector<wxString>& info, const wxString& name, double box[4])
{
    for (const wxString& line : info)
        if (line.StartsWith(name + ":"))
            return std::sscanf(line.AfterFirst(':').utf8_str().data(), "%lf %lf %lf %lf", &box[0], &box[1], &box[2],
                               &box[3]) == 4;
    return false;
}

// The colour spaces pdfimages -list gives, one per picture.
std::vector<wxString> ImageColours(const wxString& pdf)
{
    wxArrayString lines, errors;
    std::vector<wxString> colours;
    wxExecute("pdfimages -list '" + pdf + "'", lines, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    for (size_t i = 2; i < lines.size(); ++i)
    {
        wxArrayString columns = wxSplit(lines[i], ' ');
        columns.erase(std::remove(columns.begin(), columns.end(), wxString()), columns.end());
        if (columns.size() > 5)
            colours.push_back(columns[5]);
    }
    return colours;
}

bool IsRed(const wxColour& c)
{
    return c.Red() > 200 && c.Green() < 80 && c.Blue() < 80;
}
bool IsWhite(const wxColour& c)
{
    return c.Red() > 245 && c.Green() > 245 && c.Blue() > 245;
}
} // namespace

// The card at its trim with 3 mm of bleed and marks: the boxes, the marks beyond the
// bleed, the front picture reaching into the bleed, no outline or fold lines, the
// fonts embedded, the label's name as title; what a print shop would object to listed.
TEST_F(PdfExportTest, PrintShopPdfHasTrimBleedMarksAndNoOutline)
{
    frame->Field(Entry::Title)->SetEntryText("Quillbox");
    frame->Field(Entry::FrontLeft(3))->SetEntryText("Overture");
    LabelSetup::Picture(doc, SlotFront, Solid(900, 600, wxColour(255, 0, 0)));
    LabelSetup::Layout(doc, [](LayoutOptions& l) { l.topRight = true; }); // the sheet's place plays no part
    const wxString pdf = dir.File("shop.pdf");
    std::vector<wxString> problems;
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPrintShop), AnswerPrintShop([&](PrintShopDialog* dialog) {
                      EXPECT_EQ(dialog->Options().bleedMM, 3.0);
                      EXPECT_TRUE(dialog->Options().marks);
                      problems = dialog->Problems();
                  }),
                  guitest::AnswerFileDialog(pdf));
    ASSERT_TRUE(wxFileExists(pdf));
    // Check Label's own rows come first, but for a picture's resolution, which the print
    // shop's check gives once, with the bleed counted.
    std::vector<LabelFinding> findings = CheckLabelInFrame(*doc, *frame);
    ASSERT_NE(std::find_if(findings.begin(), findings.end(),
                           [](const LabelFinding& f) { return f.problem == LabelProblem::LowResolution; }),
              findings.end())
        << "the front picture is under 300 ppi on the card too";
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [](const LabelFinding& f) { return f.problem == LabelProblem::LowResolution; }),
                   findings.end());
    ASSERT_GE(problems.size(), findings.size());
    for (size_t i = 0; i < findings.size(); ++i)
        EXPECT_EQ(problems[i], FindingText(findings[i]));
    // The title 2 points below the top trim; the front picture at 900 px over 4 in + bleed.
    EXPECT_NE(std::find(problems.begin(), problems.end(), "\"Quillbox\" is within 2 mm of the trim."),
              problems.end());
    EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                            [](const wxString& p) { return p.Lower().Contains("front picture"); }),
              1);

    const double mm = 72 / 25.4, bleed = 3 * mm;
    // The page: whole millimetres around the card, bleed and marks (3 + 14 + 4 pt).
    const double pageWidth = std::ceil((288 + 2 * (bleed + 21)) / mm) * mm;
    const double pageHeight = std::ceil((273 + 2 * (bleed + 21)) / mm) * mm;
    const double marginX = (pageWidth - 288) / 2, marginY = (pageHeight - 273) / 2;
    const std::vector<wxString> info = PdfInfoBoxes(pdf);
    double media[4], trim[4], bleedBox[4];
    ASSERT_TRUE(BoxOf(info, "MediaBox", media));
    ASSERT_TRUE(BoxOf(info, "TrimBox", trim));
    ASSERT_TRUE(BoxOf(info, "BleedBox", bleedBox));
    EXPECT_NEAR(media[2], pageWidth, 0.5);
    EXPECT_NEAR(media[3], pageHeight, 0.5);
    const double expectedTrim[4] = {marginX, marginY, marginX + 288, marginY + 273};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(trim[i], expectedTrim[i], 0.01) << i;
        EXPECT_NEAR(bleedBox[i], expectedTrim[i] + (i < 2 ? -bleed : bleed), 0.01) << i;
    }
    EXPECT_EQ(PdfInfo(pdf, "Title"), PdfTitle(doc->GetUserReadableName()));
    for (const wxString& e : EmbeddedColumn(pdf))
        EXPECT_EQ(e, "yes");
    EXPECT_FALSE(EmbeddedColumn(pdf).empty());

    const printtest::Raster page = printtest::Rasterize(pdf, 576);
    ASSERT_TRUE(page.IsOk());
    const double p = page.pixelsPerPoint;
    auto at = [&](double x, double y) { return page.At(int(x * p), int(y * p)); };
    const double left = marginX, top = marginY, right = marginX + 288, bottom = marginY + 273;
    // The front picture fills its rectangle and the bleed at the left and top, not beyond.
    EXPECT_TRUE(IsRed(at(left + 100, top + 100)));
    EXPECT_TRUE(IsRed(at(left - bleed + 1, top + 100)));
    EXPECT_TRUE(IsRed(at(left + 100, top - bleed + 1)));
    EXPECT_TRUE(IsWhite(at(left - bleed - 1.5, top + 100)));
    // No outline and no fold line: white where they were drawn.
    EXPECT_TRUE(IsWhite(at(left + 150, bottom - 0.3)));
    EXPECT_TRUE(IsWhite(at(right - 0.3, top + 250)));
    EXPECT_TRUE(IsWhite(at(left + 150, top + 224)));
    // The marks: thin lines beyond the bleed on the trim and fold lines, nothing between.
    const double markMiddle = bleed + 3 + 7;
    // A quarter-point line: dark within a fifth of a point of where it belongs.
    auto dark = [&](double x, double y) {
        for (double dy = -0.2; dy <= 0.2; dy += 1 / p)
            for (double dx = -0.2; dx <= 0.2; dx += 1 / p)
                if (at(x + dx, y + dy).Red() < 160)
                    return true;
        return false;
    };
    EXPECT_TRUE(dark(left - markMiddle, top));
    EXPECT_TRUE(dark(right + markMiddle, bottom));
    EXPECT_TRUE(dark(left, top - markMiddle));
    EXPECT_TRUE(dark(right, bottom + markMiddle));
    EXPECT_TRUE(dark(left - markMiddle, top + 188));
    EXPECT_TRUE(dark(right + markMiddle, top + 224));
    EXPECT_FALSE(dark(left - bleed - 1.5, bottom));
    EXPECT_FALSE(dark(left - markMiddle, top + 100));
}

TEST_F(PdfExportTest, PrintShopPdfInCmykWhenConverted)
{
    if (GhostscriptProgram().empty())
        GTEST_SKIP() << "Ghostscript is not installed (.ci/install-deps.sh --tests installs it)";
    LabelSetup::Picture(doc, SlotFront, Solid(900, 600, wxColour(255, 0, 0)));
    const wxString pdf = dir.File("cmyk.pdf");
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPrintShop), AnswerPrintShop([&](PrintShopDialog* dialog) {
                      PrintShopOptions options = dialog->Options();
                      options.cmyk = true;
                      dialog->SetOptions(options);
                      EXPECT_TRUE(dialog->Options().cmyk);
                  }),
                  guitest::AnswerFileDialog(pdf));
    ASSERT_TRUE(wxFileExists(pdf));
    const std::vector<wxString> colours = ImageColours(pdf);
    ASSERT_FALSE(colours.empty());
    for (const wxString& c : colours)
        EXPECT_EQ(c, "cmyk");
    double trim[4];
    ASSERT_TRUE(BoxOf(PdfInfoBoxes(pdf), "TrimBox", trim));
    EXPECT_EQ(PdfInfo(pdf, "Title"), PdfTitle(doc->GetUserReadableName()));
}

TEST_F(PdfExportTest, WithoutGhostscriptTheCmykChoiceSaysWhy)
{
    wxString path;
    wxGetEnv("PATH", &path);
    wxSetEnv("PATH", dir.Path());
    bool enabled = true;
    wxString note;
    {
        PrintShopDialog dialog(frame, *doc, {}, dir.Path(), "x.pdf");
        enabled = dialog.FindWindow(PrintShopDialog::CmykId)->IsEnabled();
        note = dialog.CmykNote();
        EXPECT_FALSE(dialog.Options().cmyk);
    }
    wxSetEnv("PATH", path);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(note, "Converting to CMYK needs Ghostscript, which is not installed.");
}

// Export as Image: a PNG of the card at the chosen resolution, its pHYs saying so,
// the bleed around the trim when asked for, white where nothing is drawn.
TEST_F(PdfExportTest, ImageExportIsAPngAtTheChosenResolution)
{
    LabelSetup::Picture(doc, SlotFront, Solid(900, 600, wxColour(255, 0, 0)));
    struct Case
    {
        int choice, dpi;
        double bleedMM;
    } cases[] = {{0, 300, 0}, {3, 600, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dpi);
        const wxString png = dir.File(wxString::Format("card%d.png", c.choice));
        wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportImage),
                      ChoosePaper(c.choice, 0), // the export's resolution question
                      guitest::AnswerFileDialog(png));
        ASSERT_TRUE(wxFileExists(png));
        wxImage image;
        ASSERT_TRUE(image.LoadFile(png, wxBITMAP_TYPE_PNG));
        const double side = 2 * c.bleedMM * 72 / 25.4;
        EXPECT_NEAR(image.GetWidth(), (288 + side) * c.dpi / 72, 1.0);
        EXPECT_NEAR(image.GetHeight(), (273 + side) * c.dpi / 72, 1.0);
        // pHYs counts pixels per metre; wx reads it back per centimetre.
        ASSERT_EQ(image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONUNIT), wxIMAGE_RESOLUTION_CM);
        EXPECT_NEAR(image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONX) * 2.54, c.dpi, 1.5);
        EXPECT_NEAR(image.GetOptionInt(wxIMAGE_OPTION_RESOLUTIONY) * 2.54, c.dpi, 1.5);
        // Red at the front's corner (into the bleed when there is one), white on the back.
        EXPECT_TRUE(IsRed(wxColour(image.GetRed(2, 2), image.GetGreen(2, 2), image.GetBlue(2, 2))));
        const int backY = int((273 + side / 2 - 20) * c.dpi / 72);
        EXPECT_TRUE(IsWhite(wxColour(image.GetRed(image.GetWidth() / 2, backY),
                                     image.GetGreen(image.GetWidth() / 2, backY),
                                     image.GetBlue(image.GetWidth() / 2, backY))));
    }
}

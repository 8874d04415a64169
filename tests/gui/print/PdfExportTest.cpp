// Export as PDF, checked on the PDF it writes: paper, the card's place, text as
// text, embedded fonts, vector lines and pictures at print resolution.

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"
#include "tests/gui/PrintOutput.h"

#include "editor/LabelMenus.h"
#include "print/CutCardWarning.h"
#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/PdfExport.h"
#include "print/PrinterCalibration.h"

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
    ChoosePaper(int choice, int expectedDefault) : m_choice(choice), m_expectedDefault(expectedDefault) {}

protected:
    int OnInvoked(wxSingleChoiceDialog* dialog) const override
    {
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
    if (wxExecute("pdffonts '" + pdf + "'", lines, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0 || lines.size() < 2)
        return column;
    const int at = lines[0].Find(" emb ") + 1;
    for (size_t i = 2; i < lines.size(); ++i)
        column.push_back(lines[i].Mid(at, 3));
    return column;
}

// Pale, so that the card's outline stays the darkest long line on the page.
wxImage Gradient(int width, int height)
{
    wxImage image(width, height);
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
        wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), guitest::AnswerFileDialog(path),
                      ChoosePaper(paper, expectedDefault));
    }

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
            EXPECT_EQ(dialog->GetFilename(), wxFileName(label).GetName() + ".pdf");
            EXPECT_TRUE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
            return wxID_CANCEL;
        }
    };
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), OfferedName());
    ExportByCommand(pdf, -1, 0);
    EXPECT_EQ(guitest::ReadFile(pdf), "earlier export");
}

TEST_F(PdfExportTest, FailureSaysWhyAndLeavesNoFile)
{
    MyPrintOut direct(wxStaticCast(doc->GetFirstView(), TextEditView), "direct");
    const wxString before = wxFileName::GetTempDir();
    wxArrayString scratchBefore;
    wxDir::GetAllFiles(before, &scratchBefore, "quillbox-export*", wxDIR_FILES);

    struct Case
    {
        const char* name;
        wxString path;
    } cases[] = {
        {"folder missing", dir.Path() + "/missing/label.pdf"},
        {"target is a folder", dir.File("folder.pdf")},
    };
    wxMkdir(dir.File("folder.pdf"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString error;
        EXPECT_FALSE(ExportPdf(direct, c.path, PdfPaper::A4, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(wxFileExists(c.path));
    }
    EXPECT_TRUE(wxDirExists(dir.File("folder.pdf")));
    wxArrayString scratchAfter;
    wxDir::GetAllFiles(before, &scratchAfter, "quillbox-export*", wxDIR_FILES);
    EXPECT_EQ(scratchAfter.size(), scratchBefore.size()) << "a scratch PDF was left behind";
    wxArrayString left;
    wxDir::GetAllFiles(dir.Path(), &left, wxEmptyString, wxDIR_FILES);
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
    wxTEST_DIALOG(guitest::Command(frame, Cmd::ExportPdf), guitest::AnswerFileDialog(fifo), ChoosePaper(0, 0),
                  ExpectMessage());
    struct stat st;
    ASSERT_EQ(stat(fifo.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    wxArrayString files;
    wxDir::GetAllFiles(dir.Path(), &files, wxEmptyString, wxDIR_FILES);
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

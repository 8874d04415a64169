// The label options that make real content print right: long entries fitted into their
// boxes, pictures kept at their proportions, the footer left off; checked on exported PDFs.
// A label without the options prints as it always has.

#include "tests/gui/EditorFixture.h"
#include "tests/gui/PrintOutput.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/LabelSetup.h"

#include "label/LabelFile.h"
#include "editor/LabelMenus.h"
#include "pictures/PictureFile.h"
#include "print/CardFit.h"
#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/PdfExport.h"
#include "print/SheetLayout.h"
#include "print/SheetPrintout.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <wx/filename.h>

using printtest::Box;

namespace
{
// A picture of `width` x `height` in pale grey with a black square in its middle, a
// quarter of its width on each side.
wxImage SquareInTheMiddle(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 230, 230, 230);
    const int side = width / 4;
    image.SetRGB(wxRect((width - side) / 2, (height - side) / 2, side, side), 0, 0, 0);
    return image;
}

wxImage Stripes(int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, 200 + (x / 7 % 2) * 40, 220, 200 + (y / 5 % 2) * 40);
    return image;
}

// A page's drawing up to its footer line, which carries the program's version: the last
// text the renderer places with a font of its own.
std::string BeforeFooter(const std::string& content)
{
    const size_t placed = content.rfind(" Tm\n");
    const size_t line = placed == std::string::npos ? placed : content.rfind('\n', placed);
    return line == std::string::npos ? std::string() : content.substr(0, line + 1);
}

wxString ReadText(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return wxString::FromUTF8(out.str());
}
} // namespace

class CardFitTest : public EditorTest
{
protected:
    TextEditView* View() const { return wxStaticCast(doc->GetFirstView(), TextEditView); }

    void SetEntry(int entry, const wxString& text, wxTextAttrAlignment align = wxTEXT_ALIGNMENT_LEFT,
                  int pointSize = 8)
    {
        EntryField* field = frame->Field(entry);
        field->SetEntryText(text);
        FieldStyle style = field->GetFieldStyle();
        if (!Entry::IsHeader(entry))
            style.align = align;
        style.pointSize = pointSize;
        field->SetFieldStyle(style);
    }

    // A mixtape maker's label: a long title and details, long titles on both sides in
    // every alignment, notes on the back, a portrait photo on the front.
    void FillWithLongEntries()
    {
        SetEntry(Entry::Title, "The Long Summer Drive Home Through The Mountains Mix", wxTEXT_ALIGNMENT_CENTRE, 12);
        SetEntry(Entry::Details, "Recorded on chrome tape from the radio, July and August", wxTEXT_ALIGNMENT_CENTRE,
                 10);
        const wxTextAttrAlignment aligns[] = {wxTEXT_ALIGNMENT_LEFT, wxTEXT_ALIGNMENT_CENTRE, wxTEXT_ALIGNMENT_RIGHT};
        for (int row = 0; row < 10; ++row)
        {
            const wxTextAttrAlignment align = aligns[row % 3];
            SetEntry(Entry::FrontLeft(row),
                     wxString::Format("%02d. A Song Whose Title Goes On And On Past Its Column %d", row + 1, row),
                     align, 8 + row % 3);
            SetEntry(Entry::FrontRight(row), wxString::Format("%02d. Short B%d", row + 11, row), align);
        }
        SetEntry(Entry::FrontRight(10), "21. The Final Track Of Side B Runs Off The Card Edge Entirely", wxTEXT_ALIGNMENT_RIGHT,
                 12);
        for (int row = 0; row < 5; ++row)
        {
            SetEntry(Entry::BackLeft(row), wxString::Format("Liner note %d that is much too long for the back", row));
            SetEntry(Entry::BackRight(row), wxString::Format("Credit %d", row), wxTEXT_ALIGNMENT_RIGHT);
        }
        LabelSetup::Picture(doc, SlotFront, SquareInTheMiddle(600, 900));
        LabelSetup::Picture(doc, SlotBack, Stripes(300, 80));
    }

    wxString Export(const wxString& name, LabelDocument* label = nullptr)
    {
        TextEditView* view = label ? wxStaticCast(label->GetFirstView(), TextEditView) : View();
        std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
        EXPECT_NE(printout, nullptr);
        if (!printout)
            return wxString();
        wxStaticCast(printout.get(), MyPrintOut)->SetCalibrations(nullptr);
        const wxString pdf = dir.File(name + ".pdf");
        wxString error;
        EXPECT_TRUE(ExportPdf(*printout, pdf, PdfPaper::A4, &error)) << error;
        return pdf;
    }

    LabelLayout Layout() const { return LabelLayout::Compute(LabelRenderer::LayoutInput(*doc)); }

    guitest::TempDir dir;
};

TEST_F(CardFitTest, ALabelWithoutTheOptionsPrintsAsItAlwaysHas)
{
    FillWithLongEntries();
    const std::string page = printtest::PageContent(Export("plain"));
    const std::string content = BeforeFooter(page);
    ASSERT_FALSE(content.empty());
    ASSERT_LT(content.size(), page.size());
    // What the program drew before the options existed, up to the footer line.
    const wxString expectedPath = wxString(QB_TEST_DATA) + "/long-entries-page.txt";
    const std::string expected = ReadText(expectedPath).utf8_string();
    if (content != expected)
    {
        const wxString actual = wxFileName::GetTempDir() + "/quillbox-long-entries-page.txt";
        std::ofstream(actual.utf8_string(), std::ios::binary) << content;
        FAIL() << "the page differs from " << expectedPath << "; it is in " << actual;
    }
}

namespace
{
// Every placed text of the layout with the box it is fitted into, by its top.
struct PlacedBox
{
    int entry;
    int y;
    LayoutBox box;
};

// The texts the fields hold, where the layout places them.
std::vector<PlacedBox> PlacedBoxes(const LabelLayout& layout, const MDIChild* frame)
{
    std::vector<PlacedBox> boxes;
    for (const auto* texts : {&layout.header, &layout.rows})
        for (const TextPlacement& p : *texts)
            if (!frame->Field(p.entry)->GetValue().empty())
                boxes.push_back({p.entry, p.y, layout.FitBox(p.area)});
    for (const SpinePlacement& p : layout.spine)
        if (!frame->Field(p.entry)->GetValue().empty())
            boxes.push_back({p.entry, p.y, layout.SpineBox()});
    return boxes;
}

// The words of the card (the footer under it left out) that lie in none of the boxes
// placed at their height, a point of slack for the measuring.
std::vector<printtest::Word> WordsOutsideTheirBoxes(const std::vector<printtest::Word>& words,
                                                   const std::vector<PlacedBox>& boxes, const LayoutRect& card)
{
    std::vector<printtest::Word> outside;
    for (const printtest::Word& word : words)
    {
        if (word.box.top >= card.y + card.height - 0.5)
            continue;
        bool inside = false;
        for (const PlacedBox& b : boxes)
            inside = inside || (std::abs(word.box.top - b.y) <= 1.5 && word.box.left >= b.box.x - 1.0 &&
                                word.box.right <= b.box.x + b.box.width + 1.0);
        if (!inside)
            outside.push_back(word);
    }
    return outside;
}
} // namespace

TEST_F(CardFitTest, WithFitOnEveryWordOfEveryEntryIsInsideItsBox)
{
    FillWithLongEntries();
    const LabelLayout layout = Layout();
    const std::vector<PlacedBox> placed = PlacedBoxes(layout, frame);
    ASSERT_GT(placed.size(), 30u);

    // As printed today the long entries run over their boxes and off the card.
    const auto plainWords = printtest::Words(Export("plain"));
    ASSERT_FALSE(plainWords.empty());
    EXPECT_FALSE(WordsOutsideTheirBoxes(plainWords, placed, layout.card).empty());

    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.fitEntries = true; });
    const auto words = printtest::Words(Export("fitted"));
    ASSERT_FALSE(words.empty());
    for (const printtest::Word& word : WordsOutsideTheirBoxes(words, placed, layout.card))
        ADD_FAILURE() << "'" << word.text << "' at " << word.box.left << ".." << word.box.right << ", top "
                      << word.box.top;

    // Every entry still shows: each box holds a word, and the longest entries were cut.
    for (const PlacedBox& b : placed)
    {
        const bool shown = std::any_of(words.begin(), words.end(), [&](const printtest::Word& w) {
            return std::abs(w.box.top - b.y) <= 1.5 && w.box.left >= b.box.x - 1.0 &&
                   w.box.right <= b.box.x + b.box.width + 1.0;
        });
        EXPECT_TRUE(shown) << "entry " << b.entry << " at " << b.y;
    }
    const bool cut = std::any_of(words.begin(), words.end(),
                                 [](const printtest::Word& w) { return w.text.EndsWith(wxString(FitEllipsis)); });
    EXPECT_TRUE(cut);
}

TEST_F(CardFitTest, WithProportionsKeptAPortraitPhotoIsCroppedNotSquashed)
{
    FillWithLongEntries(); // the portrait picture on the front
    // The black square's width over its height in the front picture as printed.
    auto squareAspect = [&](const wxString& name) {
        const printtest::Raster front = printtest::EmbeddedPicture(Export(name), 0);
        EXPECT_TRUE(front.IsOk());
        Box square;
        EXPECT_TRUE(printtest::FindPixels(front, [](const wxColour& c) { return c.Red() < 100; }, &square));
        // The picture fills the front's rectangle.
        const LayoutRect rect = Layout().pictures.front().rect;
        EXPECT_NEAR(double(front.width) / front.height, double(rect.width) / rect.height, 0.01);
        return square.Width() / square.Height();
    };
    EXPECT_GT(squareAspect("stretched"), 1.5) << "stretched as the front is wide";
    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.cropPictures = true; });
    EXPECT_NEAR(squareAspect("cropped"), 1.0, 0.01);
}

// A label opened with Keep Picture Proportions holds only the part of its picture that
// it can draw, and prints it as it printed the whole picture cropped. Turning the option
// off loads the picture whole again; undo and redo draw right either way.
TEST_F(CardFitTest, AnOpenedLabelHoldsOnlyTheKeptPartOfItsPicture)
{
    const wxSize portrait(600, 1200);
    ASSERT_TRUE(SquareInTheMiddle(portrait.x, portrait.y).SaveFile(dir.File("portrait.png"), wxBITMAP_TYPE_PNG));
    LabelRecord record;
    record.imagePath[SlotFront] = dir.File("portrait.png");
    guitest::WriteFile(dir.File("whole.lbl"), WriteLabelXml(record, dir.Path(), "4", "notice", nullptr));
    record.layout.cropPictures = true;
    guitest::WriteFile(dir.File("cropped.lbl"), WriteLabelXml(record, dir.Path(), "4", "notice", nullptr));
    auto open = [&](const char* name) {
        auto* opened = wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(dir.File(name), wxDOC_SILENT),
                                     LabelDocument);
        guitest::Pump(30);
        return opened;
    };
    LabelDocument* whole = open("whole.lbl");
    LabelDocument* cropped = open("cropped.lbl");
    ASSERT_TRUE(whole && cropped);
    const wxImage& held = cropped->GetContent().image[SlotFront];
    const wxImage& all = whole->GetContent().image[SlotFront];
    EXPECT_FALSE(whole->IsPictureCropped(SlotFront));
    EXPECT_TRUE(cropped->IsPictureCropped(SlotFront));
    EXPECT_EQ(all.GetSize(), portrait);
    EXPECT_EQ(held.GetSize(), KeptPicturePart(portrait, LabelLayout::KeptProportions(SlotFront)).GetSize());
    EXPECT_LT(double(held.GetWidth()) * held.GetHeight(), 0.7 * all.GetWidth() * all.GetHeight())
        << "the part kept is what is held";

    auto squareAspect = [&](LabelDocument* label, const wxString& name) {
        const printtest::Raster front = printtest::EmbeddedPicture(Export(name, label), 0);
        EXPECT_TRUE(front.IsOk());
        Box square;
        EXPECT_TRUE(printtest::FindPixels(front, [](const wxColour& c) { return c.Red() < 100; }, &square));
        return square.Width() / square.Height();
    };
    EXPECT_NEAR(squareAspect(cropped, "held-cropped"), 1.0, 0.01);
    // The whole picture cropped as it is drawn: the same.
    LabelSetup::Layout(whole, [](LayoutOptions& o) { o.cropPictures = true; });
    EXPECT_NEAR(squareAspect(whole, "drawn-cropped"), 1.0, 0.01);

    MDIChild* editor = guitest::EditorOf(cropped);
    ASSERT_NE(editor, nullptr);
    auto toggle = [&](bool mark) {
        editor->GetMenuBar()->Check(Cmd::CropPictures, mark);
        guitest::Command(editor, Cmd::CropPictures, mark);
    };
    toggle(false);
    EXPECT_FALSE(cropped->GetLayout().cropPictures);
    EXPECT_FALSE(cropped->IsPictureCropped(SlotFront));
    EXPECT_EQ(cropped->GetContent().image[SlotFront].GetSize(), portrait) << "loaded whole again";
    EXPECT_GT(squareAspect(cropped, "off"), 1.5) << "stretched over the front, as without the option";
    guitest::Command(editor, wxID_UNDO);
    EXPECT_TRUE(cropped->GetLayout().cropPictures);
    EXPECT_NEAR(squareAspect(cropped, "undone"), 1.0, 0.01);
    guitest::Command(editor, wxID_REDO);
    EXPECT_FALSE(cropped->GetLayout().cropPictures);
    EXPECT_GT(squareAspect(cropped, "redone"), 1.5);

    // A picture whose file is gone by then keeps its part, and the user is told.
    ASSERT_TRUE(wxCopyFile(dir.File("portrait.png"), dir.File("going.png")));
    record.imagePath[SlotFront] = dir.File("going.png");
    guitest::WriteFile(dir.File("going.lbl"), WriteLabelXml(record, dir.Path(), "4", "notice", nullptr));
    LabelDocument* going = open("going.lbl");
    ASSERT_NE(going, nullptr);
    ASSERT_TRUE(going->IsPictureCropped(SlotFront));
    const wxSize part = going->GetContent().image[SlotFront].GetSize();
    ASSERT_TRUE(wxRemoveFile(dir.File("going.png")));
    CaptureLog log;
    editor = guitest::EditorOf(going);
    toggle(false);
    EXPECT_FALSE(going->GetLayout().cropPictures);
    EXPECT_EQ(going->GetContent().image[SlotFront].GetSize(), part);
    EXPECT_TRUE(going->IsPictureCropped(SlotFront));
    EXPECT_NE(log.text.Find("Failed to load image from file"), wxNOT_FOUND) << log.text;
}

TEST_F(CardFitTest, TheFooterIsLeftOffAndNothingElseChanges)
{
    FillWithLongEntries();
    const wxString plainPdf = Export("plain");
    const std::string plain = printtest::PageContent(plainPdf);
    auto hasFooter = [](const wxString& pdf) {
        const auto words = printtest::Words(pdf);
        return std::any_of(words.begin(), words.end(), [](const printtest::Word& w) {
            return w.text == LabelRenderer::DefaultFooterCredit;
        });
    };
    EXPECT_TRUE(hasFooter(plainPdf));

    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.footer = false; });
    const wxString bare = Export("no-footer");
    EXPECT_FALSE(hasFooter(bare));
    for (const printtest::Word& word : printtest::Words(bare))
        EXPECT_LT(word.box.top, Layout().card.y + Layout().card.height) << word.text;
    const std::string content = printtest::PageContent(bare);
    EXPECT_EQ(content.compare(0, BeforeFooter(plain).size(), BeforeFooter(plain)), 0) << "the same page before it";
}

TEST_F(CardFitTest, PrintSheetFitsTheEntriesToo)
{
    FillWithLongEntries();
    // The sheet draws the label's own texts, as the dialog has them taken from the fields.
    ASSERT_TRUE(frame->TransferDataFromWindow());
    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.fitEntries = true; });
    const std::vector<SheetLabel> labels{{"fitted", doc, FieldStylesOf(frame)}};
    const SheetSlots slots{NoSheetLabel, 0, NoSheetLabel, NoSheetLabel};
    SheetPrintout printout(labels, slots, "sheet");
    const wxString pdf = dir.File("sheet.pdf");
    wxString error;
    ASSERT_TRUE(ExportPdf(printout, pdf, PdfPaper::A4, &error)) << error;

    const LabelLayout layout =
        LabelLayout::Compute(AtSheetCorner(LabelRenderer::LayoutInput(*doc), SheetCorner::TopRight));
    const auto words = printtest::Words(pdf);
    ASSERT_GT(words.size(), 30u);
    for (const printtest::Word& word : WordsOutsideTheirBoxes(words, PlacedBoxes(layout, frame), layout.card))
        ADD_FAILURE() << "'" << word.text << "' at " << word.box.left << ".." << word.box.right << ", top "
                      << word.box.top;
}

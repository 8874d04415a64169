// The label options that make real content print right: long entries fitted into their
// boxes, pictures kept at their proportions, the footer left off; checked on exported PDFs.
// A label without the options prints as it always has.

#include "tests/gui/EditorFixture.h"
#include "tests/gui/PrintOutput.h"
#include "tests/support/LabelSetup.h"

#include "print/CardFit.h"
#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/PdfExport.h"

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

    wxString Export(const wxString& name)
    {
        std::unique_ptr<wxPrintout> printout(View()->OnCreatePrintout());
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

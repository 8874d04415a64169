// qpdf's own smart pointers are std::shared_ptr throughout.
#define POINTERHOLDER_TRANSITION 4

#include "print/PrintShopExport.h"

#include "label/LabelContent.h"
#include "label/LabelDocument.h"
#include "label/SafeFile.h"
#include "print/PdfExport.h"
#include "pictures/PictureFile.h"

#include <cmath>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/pen.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace
{
// Marks are drawn in hundredths of a point: a quarter-point line on every context.
constexpr int Hundredths = 100;
} // namespace

void DrawPrintShopCard(wxDC& dc, const LabelDocument& doc, const EntryStyles& styles, const PrintShopPage& page)
{
    const LabelLayoutInput input = LabelRenderer::LayoutInput(doc);
    double scaleX = 1, scaleY = 1;
    // The scale and origin found here are put back before returning, since both are changed on the
    // way.
    dc.GetUserScale(&scaleX, &scaleY);
    // The device origin counts pixels while the shifts are points, hence the multiplication: at
    // 300 dpi the scale is 300/72, and a shift of 12 points moves the origin by 50 pixels.
    const wxPoint origin = dc.GetDeviceOrigin();

    // The layout's points moved so that the card's corner is at the trim's.
    dc.SetDeviceOrigin(origin.x + int(std::lround(page.ShiftX() * scaleX)),
                       origin.y + int(std::lround(page.ShiftY() * scaleY)));
    LabelRenderer renderer(dc, input, doc.GetContent(), styles);
    LabelRenderer::Drawing drawn;
    drawn.outline = false;
    drawn.foldLines = false;
    drawn.footer = false;
    drawn.bleed = page.bleed;
    renderer.SetDrawing(drawn);
    renderer.Draw();
    // The marks are given from the page's corner, not the card's, so the shift must be undone
    // before they are drawn.
    dc.SetDeviceOrigin(origin.x, origin.y);

    if (page.marks.empty())
        return;
    // DrawLine takes whole numbers, so the unit is made a hundred times smaller to keep fractions
    // of a point. A mark at 12.25 points is drawn at 1225 units, which lands on the same pixel
    // position as 12.25 would at the old scale.
    dc.SetUserScale(scaleX / Hundredths, scaleY / Hundredths);
    dc.SetPen(wxPen(*wxBLACK, int(std::lround(PrintShopPage::MarkWidth * Hundredths)), wxPENSTYLE_SOLID));
    auto at = [](double points) { return int(std::lround(points * Hundredths)); };
    for (const MarkLine& mark : page.marks)
        dc.DrawLine(at(mark.x1), at(mark.y1), at(mark.x2), at(mark.y2));
    dc.SetUserScale(scaleX, scaleY);
}

// The page is worked out once, from the document as it is now, so that Page() can give the paper
// size before anything is drawn. The document is kept by reference and must outlive the printout.
PrintShopPrintout::PrintShopPrintout(const LabelDocument& doc, EntryStyles styles, const PrintShopOptions& options,
                                     const wxString& title)
    : MyPrintOut(nullptr, title), m_doc(doc), m_styles(std::move(styles)),
      m_page(PrintShopPage::For(LabelLayout::Compute(LabelRenderer::LayoutInput(doc)), options))
{
}

bool PrintShopPrintout::OnPrintPage(int)
{
    // Without a context there is nothing to draw on, but the page still counts as done: returning
    // false would make wx cancel the job.
    wxDC* dc = GetDC();
    if (!dc)
        return true;
    // Has to come first, as DrawPrintShopCard expects one logical unit to be one point.
    MapPointsToPage(*dc);
    DrawPrintShopCard(*dc, m_doc, m_styles, m_page);
    return true;
}

std::vector<DrawnText> MeasureTexts(const LabelDocument& doc, const EntryStyles& styles)
{
    // The screen's 96 pixels an inch, scaled to points as the printer's context is.
    wxBitmap scratch(64, 64);
    wxMemoryDC dc(scratch);
    // At 96 pixels an inch the scale is 96/72, so 12 points cover 16 pixels, and text extents come
    // back in points. The 96 also stands in when the context reports no resolution.
    const double ppi = dc.GetPPI().x > 0 ? dc.GetPPI().x : 96;
    dc.SetUserScale(ppi / 72, ppi / 72);
    // The texts only: the pictures keep their places in the layout but are not drawn.
    LabelContent content = doc.GetContent();
    for (wxImage& image : content.image)
        image = wxImage();
    LabelRenderer renderer(dc, LabelRenderer::LayoutInput(doc), content, styles);
    LabelRenderer::Drawing drawn;
    drawn.outline = drawn.foldLines = drawn.footer = false;
    renderer.SetDrawing(drawn);
    renderer.Draw();

    // Each placed text's top from the layout, its height from its font.
    const LabelLayout& layout = renderer.GetLayout();
    std::vector<DrawnText> texts;
    for (const PlacedText& placed : renderer.GetPlaced())
    {
        const wxString& text = content.EntryText(placed.entry);
        if (text.empty() || placed.width <= 0)
            continue;
        int y = 0;
        // Spine texts keep this fixed height. Others get theirs measured below.
        int height = LabelRenderer::SpineCellHeight;
        bool found = false;
        if (placed.part == CardPart::Spine)
            for (const SpinePlacement& spine : layout.spine)
                if (spine.entry == placed.entry)
                {
                    y = spine.y;
                    found = true;
                }
        // Also reached by a spine text that has no spine placement, which is then looked for in
        // the header and rows. The loops do not stop at a match, so with several placements of one
        // entry the last one counts.
        if (!found)
        {
            for (const std::vector<TextPlacement>* list : {&layout.header, &layout.rows})
                for (const TextPlacement& t : *list)
                    if (t.entry == placed.entry)
                    {
                        y = t.y;
                        found = true;
                    }
            const FieldStyle* style = styles ? styles(placed.entry) : nullptr;
            const FieldStyle fallback = LabelRecord::DefaultStyles()[placed.entry];
            const FieldStyle& used = style ? *style : fallback;
            // The extent depends on the font selected at that moment, so the font is set first. It
            // is made one point below the style's size: 9 for a 10-point style.
            dc.SetFont(used.MakeFont(used.pointSize - 1));
            height = dc.GetTextExtent(text).y;
        }
        // A text found in no list has no known top and is left out. The numbers are left, top,
        // right and bottom: x 20, width 50, y 100 and height 12 give 20, 100, 70, 112.
        if (found)
            texts.push_back({text, double(placed.x), double(y), double(placed.x + placed.width), double(y + height)});
    }
    return texts;
}

std::vector<wxString> CheckForPrintShop(const LabelDocument& doc, const EntryStyles& styles,
                                        const PrintShopOptions& options)
{
    // Computed from the same input MeasureTexts uses, so pictures and texts are compared in the
    // same coordinates.
    const LabelLayout layout = LabelLayout::Compute(LabelRenderer::LayoutInput(doc));
    std::vector<DrawnPicture> pictures;
    for (const PicturePlacement& placed : layout.pictures)
    {
        const wxImage& image = doc.GetContent().image[placed.slot];
        // Carries both the placed rectangle and the picture's size in pixels, which together tell
        // how finely it will print.
        pictures.push_back({placed.slot, placed.rect, image.GetWidth(), image.GetHeight()});
    }
    return PrintShopProblems(layout, MeasureTexts(doc, styles), pictures, options);
}

wxString GhostscriptProgram()
{
    wxString path;
    if (!wxGetEnv("PATH", &path))
        return wxString();
    // Directories are tried in PATH order and the first executable gs wins, as in a shell.
    wxStringTokenizer dirs(path, ":");
    while (dirs.HasMoreTokens())
    {
        const wxString dir = dirs.GetNextToken();
        // An empty entry traditionally means the current directory. It is passed over, so only
        // directories that are named get searched.
        if (dir.empty())
            continue;
        const wxString program = dir + "/gs";
        if (wxFileName::IsFileExecutable(program))
            return program;
    }
    return wxString();
}

bool ConvertToCmyk(const wxString& in, const wxString& out, wxString* error)
{
    // Looked up anew for each conversion, so the call does not depend on what a dialog found
    // earlier.
    const wxString gs = GhostscriptProgram();
    if (gs.empty())
    {
        if (error)
            *error = _("Ghostscript is not installed.");
        return false;
    }
    const wxString outputArgument = "-sOutputFile=" + out;
    const wxString args[] = {gs,
                             "-q",
                             "-dSAFER",
                             "-dBATCH",
                             "-dNOPAUSE",
                             "-sDEVICE=pdfwrite",
                             "-sColorConversionStrategy=CMYK",
                             "-sProcessColorModel=DeviceCMYK",
                             "-dAutoRotatePages=/None",
                             outputArgument,
                             in};
    // The pointers are taken from the strings in args, which therefore have to stay alive and
    // unchanged until wxExecute returns. The null marks the end of the list.
    std::vector<const wchar_t*> argv;
    for (const wxString& a : args)
        argv.push_back(a.wc_str());
    argv.push_back(nullptr);
    // Arguments as a list: no shell sees the file names.
    const long code = wxExecute(argv.data(), wxEXEC_SYNC | wxEXEC_NOEVENTS);
    // A zero exit code is not enough: the output must exist as well, since the next step reads it.
    if (code == 0 && wxFileExists(out))
        return true;
    if (error)
        *error = wxString::Format(_("Ghostscript could not convert the PDF to CMYK (exit code %ld)."), code);
    return false;
}

bool SetPrintShopBoxes(const wxString& file, const PrintShopPage& page, const wxString& title, std::string& bytes,
                       wxString* error)
{
    // qpdf reports its failures as exceptions. They end here, as does the one for a PDF without
    // pages, and become a false return with a message.
    try
    {
        QPDF pdf;
        // qpdf reads objects from the file as they are needed, so the file must stay in place
        // until PdfBytes has finished.
        pdf.processFile(file.utf8_string().c_str());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pages.empty())
            throw std::runtime_error("no page");
        // Builds a PDF array of numbers with three decimals: 595.27559 becomes 595.276.
        auto box = [](const PdfBox& b) {
            std::vector<QPDFObjectHandle> items;
            for (double v : b)
                items.push_back(QPDFObjectHandle::newReal(v, 3));
            return QPDFObjectHandle::newArray(items);
        };
        // Only the first page gets the boxes; the printout draws a single card page.
        QPDFObjectHandle pageObject = pages.front().getObjectHandle();
        pageObject.replaceKey("/TrimBox", box(page.TrimBox()));
        pageObject.replaceKey("/BleedBox", box(page.BleedBox()));
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary())
        {
            // PDF wants the trailer's /Info to be a reference, so a new dictionary is made an
            // indirect object before it is attached.
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.utf8_string()));
        // Assigned last, so after a failure the caller's bytes are as they were.
        bytes = PdfBytes(pdf);
        return true;
    }
    catch (const std::exception& e)
    {
        if (error)
            *error = wxString::Format(_("The PDF's trim and bleed boxes could not be set: %s"),
                                      wxString::FromUTF8(e.what()));
        return false;
    }
}

bool ExportForPrintShop(const LabelDocument& doc, const EntryStyles& styles, const PrintShopOptions& options,
                        const wxString& path, const wxString& title, wxString* error)
{
    const wxString drawn = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/quillbox-shop");
    if (drawn.empty())
    {
        if (error)
            *error = _("No temporary file could be made for the PDF.");
        return false;
    }
    PrintShopPrintout printout(doc, styles, options, title);
    // From here each step runs only if those before it succeeded, so error keeps the message of
    // the first failure.
    bool ok = ExportPageWithGtk(printout, drawn, printout.Page().width, printout.Page().height, ExportDpi, error);
    wxString boxed = drawn;
    wxString converted;
    if (ok && options.cmyk)
    {
        // Built on the temporary file's unique name, so that two exports do not share it.
        converted = drawn + "-cmyk.pdf";
        ok = ConvertToCmyk(drawn, converted, error);
        boxed = converted;
    }
    std::string bytes;
    // Comes after the conversion because Ghostscript writes a new PDF: the boxes and title go on
    // the file that is delivered.
    ok = ok && SetPrintShopBoxes(boxed, printout.Page(), title, bytes, error);
    // The result is in memory by now, so the temporary files go whether or not the steps
    // succeeded. A failed conversion can leave a partial file too, hence the test for the file and
    // not for ok.
    wxRemoveFile(drawn);
    if (!converted.empty() && wxFileExists(converted))
        wxRemoveFile(converted);
    return ok && SaveFileAtomically(path, bytes, error);
}

wxImage CardImage(const LabelDocument& doc, const EntryStyles& styles, int dpi, double bleedMM)
{
    PrintShopOptions options;
    options.bleedMM = bleedMM;
    options.marks = false;
    const PrintShopPage page =
        PrintShopPage::For(LabelLayout::Compute(LabelRenderer::LayoutInput(doc)), options, false);
    // Turns points into pixels: at 300 dpi a page 340 points wide becomes 1416.67, rounded to 1417
    // pixels.
    const double scale = dpi / 72.0;
    wxBitmap bitmap(int(std::lround(page.width * scale)), int(std::lround(page.height * scale)), 24);
    {
        // Lives in its own block because the bitmap must be released from the context before it is
        // converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        // A new bitmap's contents are undefined, so the white must be laid down before drawing.
        dc.Clear();
        dc.SetUserScale(scale, scale);
        dc.SetTextForeground(*wxBLACK);
        DrawPrintShopCard(dc, doc, styles, page);
    }
    wxImage image = bitmap.ConvertToImage();
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONUNIT, wxIMAGE_RESOLUTION_INCHES);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONX, dpi);
    image.SetOption(wxIMAGE_OPTION_RESOLUTIONY, dpi);
    return image;
}

bool ExportCardImage(const LabelDocument& doc, const EntryStyles& styles, int dpi, double bleedMM,
                     const wxString& path, wxString* error)
{
    const wxImage image = CardImage(doc, styles, dpi, bleedMM);
    wxMemoryOutputStream out;
    // The PNG is made in memory first, so a failure here leaves the file at path untouched. wx's
    // PNG handler must have been registered before.
    if (!image.IsOk() || !image.SaveFile(out, wxBITMAP_TYPE_PNG))
    {
        if (error)
            *error = _("The picture could not be made.");
        return false;
    }
    // CopyTo fills a buffer that already exists, so the string is given its full length first.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return SaveFileAtomically(path, bytes, error);
}

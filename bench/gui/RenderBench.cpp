// Drawing a label with five 12-megapixel pictures: one page at 600 dpi, one
// preview page at 100 % zoom, and beside each the floor, the bare rescaling of
// the same five pictures to the same pixel sizes. Each with the pictures at full
// size, as they were once held, and ("Held") at the size the loader holds them.
// Then Export as PDF beside printing the same page to a PDF file through GTK
// (what "Print to File" does).

#include "app/QuillboxApp.h"
#include "label/LabelDocument.h"
#include "tests/support/LabelSetup.h"
#include "pictures/PictureFile.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"
#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/PdfExport.h"
#include "print/PrintShopExport.h"

#include <gtk/gtk.h>
#include <memory>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>

#include <benchmark/benchmark.h>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/print.h>

namespace
{
constexpr int PictureWidth = 4240; // 12 megapixels, the size of a camera picture
constexpr int PictureHeight = 2832;
constexpr int Dpi = 600;
// The preview shows a page at 100 % zoom with 0.8 screen pixels per point.
constexpr double PreviewPixelsPerPoint = 0.8;

void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

wxImage Gradient(int seed)
{
    wxImage image(PictureWidth, PictureHeight, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x, p += 3)
        {
            p[0] = static_cast<unsigned char>(x * 255 / PictureWidth + seed * 50);
            p[1] = static_cast<unsigned char>(y * 255 / PictureHeight);
            p[2] = static_cast<unsigned char>((x + y) * 255 / (PictureWidth + PictureHeight) - seed * 30);
        }
    return image;
}

// One open label with all five pictures and a filled-in track list, made once: the
// pictures at full size, or reduced as the loader holds them.
TextEditView* LabelWithPictures(bool held = false)
{
    static TextEditView* views[2] = {nullptr, nullptr};
    TextEditView*& view = views[held];
    if (view)
        return view;
    wxDocument* doc = wxGetApp().GetDocManager()->CreateDocument(wxString(), wxDOC_NEW);
    Settle();
    auto* label = wxStaticCast(doc, LabelDocument);
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        const wxImage full = Gradient(slot);
        LabelSetup::Picture(label, slot, held ? ReducePicture(full, LabelLayout::PictureTarget(static_cast<ImageSlot>(slot))) : full);
    }
    view = wxStaticCast(doc->GetFirstView(), TextEditView);
    MDIChild* editor = view->GetEditorFrame();
    editor->Field(Entry::Title)->SetEntryText("Benchmark Mixtape");
    editor->Field(Entry::Details)->SetEntryText("Side A / Side B");
    for (int row = 0; row < Entry::Rows; ++row)
    {
        editor->Field(Entry::FrontLeft(row))->SetEntryText(wxString::Format("%02d. Front track %d", row + 1, row));
        editor->Field(Entry::FrontRight(row))->SetEntryText(wxString::Format("%02d. Other side %d", row + 1, row));
    }
    for (int row = 0; row < 5; ++row)
    {
        editor->Field(Entry::BackLeft(row))->SetEntryText(wxString::Format("Note %d", row));
        editor->Field(Entry::BackRight(row))->SetEntryText(wxString::Format("Credit %d", row));
    }
    return view;
}

// The pixel sizes the renderer resamples the pictures to at `pixelsPerPoint`.
std::vector<wxSize> PictureSizes(TextEditView* view, double pixelsPerPoint)
{
    const LabelLayout layout = LabelLayout::Compute(LabelRenderer::LayoutInput(*view->GetLabelDocument()));
    std::vector<wxSize> sizes;
    for (const PicturePlacement& p : layout.pictures)
        sizes.emplace_back(wxRound(p.rect.width * pixelsPerPoint), wxRound(p.rect.height * pixelsPerPoint));
    return sizes;
}

void RescaleFloor(benchmark::State& state, double pixelsPerPoint, bool held = false)
{
    TextEditView* view = LabelWithPictures(held);
    const std::vector<wxSize> sizes = PictureSizes(view, pixelsPerPoint);
    const auto& images = view->GetLabelDocument()->GetContent().image;
    const ImageSlot slots[] = {SlotFront, SlotFrontRight, SlotSpine, SlotBack, SlotBackRight};
    for (auto _ : state)
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            wxImage scaled = images[slots[i]].Scale(sizes[i].x, sizes[i].y, wxIMAGE_QUALITY_NORMAL);
            benchmark::DoNotOptimize(scaled.GetData());
        }
    state.counters["pictures"] = double(sizes.size());
}

void BM_RescaleFloor600dpi(benchmark::State& state)
{
    RescaleFloor(state, Dpi / 72.0);
}
BENCHMARK(BM_RescaleFloor600dpi)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RescaleFloor600dpiHeld(benchmark::State& state)
{
    RescaleFloor(state, Dpi / 72.0, true);
}
BENCHMARK(BM_RescaleFloor600dpiHeld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The card and its footer on a 600 dpi page: everything the renderer draws.
void RenderPage600dpi(benchmark::State& state, bool held)
{
    TextEditView* view = LabelWithPictures(held);
    const int width = (9 + 288 + 3) * Dpi / 72;
    const int height = (9 + 273 + 12) * Dpi / 72;
    wxBitmap page(width, height, 24);
    MyPrintOut printout(view, "bench");
    printout.SetPPIPrinter(Dpi, Dpi);
    printout.SetPageSizePixels(width, height);
    for (auto _ : state)
    {
        wxMemoryDC dc(page);
        printout.SetDC(&dc);
        printout.OnPrintPage(1);
        printout.SetDC(nullptr);
    }
}

void BM_RenderPage600dpi(benchmark::State& state)
{
    RenderPage600dpi(state, false);
}
BENCHMARK(BM_RenderPage600dpi)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenderPage600dpiHeld(benchmark::State& state)
{
    RenderPage600dpi(state, true);
}
BENCHMARK(BM_RenderPage600dpiHeld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RescaleFloorPreview100(benchmark::State& state)
{
    RescaleFloor(state, PreviewPixelsPerPoint);
}
BENCHMARK(BM_RescaleFloorPreview100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RescaleFloorPreview100Held(benchmark::State& state)
{
    RescaleFloor(state, PreviewPixelsPerPoint, true);
}
BENCHMARK(BM_RescaleFloorPreview100Held)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One rendering of the preview page at 100 %, as the preview window does it on
// a zoom or page change, in the real preview window.
void PreviewPage100(benchmark::State& state, bool held)
{
    TextEditView* view = LabelWithPictures(held);
    auto* preview = new wxPrintPreview(view->OnCreatePrintout(), view->OnCreatePrintout());
    auto* frame = new wxPreviewFrame(preview, wxTheApp->GetTopWindow(), "Print Preview");
    frame->Initialize();
    frame->Show();
    preview->SetZoom(100);
    Settle();
    for (auto _ : state)
        preview->RenderPage(1);
    frame->Close(true);
    Settle();
}

void BM_PreviewPage100(benchmark::State& state)
{
    PreviewPage100(state, false);
}
BENCHMARK(BM_PreviewPage100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PreviewPage100Held(benchmark::State& state)
{
    PreviewPage100(state, true);
}
BENCHMARK(BM_PreviewPage100Held)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Export as PDF of the label, whole: drawing, the PDF, and the atomic write.
void BM_ExportPdf(benchmark::State& state)
{
    TextEditView* view = LabelWithPictures();
    const wxString pdf = wxFileName::CreateTempFileName("qb-bench-export");
    for (auto _ : state)
    {
        std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
        wxString error;
        if (!ExportPdf(*printout, pdf, PdfPaper::A4, &error))
            state.SkipWithError(error.utf8_str());
    }
    state.counters["bytes"] = double(wxFileName::GetSize(pdf).ToDouble());
    wxRemoveFile(pdf);
}
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

// Export for Print Shop of the same label: the card alone with 3 mm of bleed (the
// pictures reach into it) and marks, the boxes set by qpdf, the atomic write; with
// state.range(0) also Ghostscript's conversion to CMYK.
void BM_ExportPrintShop(benchmark::State& state)
{
    TextEditView* view = LabelWithPictures();
    PrintShopOptions options;
    options.cmyk = state.range(0) != 0;
    if (options.cmyk && GhostscriptProgram().empty())
    {
        state.SkipWithError("Ghostscript is not installed");
        return;
    }
    const wxString pdf = wxFileName::CreateTempFileName("qb-bench-shop");
    for (auto _ : state)
    {
        wxString error;
        if (!ExportForPrintShop(*view->GetLabelDocument(), {}, options, pdf, "bench", &error))
            state.SkipWithError(error.utf8_str());
    }
    state.counters["bytes"] = double(wxFileName::GetSize(pdf).ToDouble());
    wxRemoveFile(pdf);
}
BENCHMARK(BM_ExportPrintShop)->Arg(0)->Arg(1)->ArgName("cmyk")->Unit(benchmark::kMillisecond)->Iterations(5);

// The problem list the dialog shows, for the same label.
void BM_CheckForPrintShop(benchmark::State& state)
{
    TextEditView* view = LabelWithPictures();
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckForPrintShop(*view->GetLabelDocument(), {}, PrintShopOptions{}));
}
BENCHMARK(BM_CheckForPrintShop)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same label with every front and back entry wider than its box, exported with
// Fit Long Entries off and on.
void ExportLongEntries(benchmark::State& state, bool fit)
{
    TextEditView* view = LabelWithPictures(true);
    MDIChild* editor = view->GetEditorFrame();
    std::vector<wxString> before;
    for (int e = 0; e < Entry::Count; ++e)
        before.push_back(editor->Field(e)->GetValue());
    editor->Field(Entry::Title)->SetEntryText("The Long Summer Drive Home Through The Mountains Mix");
    editor->Field(Entry::Details)->SetEntryText("Recorded on chrome tape from the radio, July and August");
    for (int row = 0; row < Entry::Rows; ++row)
    {
        editor->Field(Entry::FrontLeft(row))
            ->SetEntryText(wxString::Format("%02d. A song whose title runs on past the end of its list", row + 1));
        editor->Field(Entry::FrontRight(row))
            ->SetEntryText(wxString::Format("%02d. The other side's title runs on past the card's edge", row + 1));
    }
    LabelDocument* label = view->GetLabelDocument();
    LabelSetup::Layout(label, [fit](LayoutOptions& o) { o.fitEntries = fit; });
    const wxString pdf = wxFileName::CreateTempFileName("qb-bench-export");
    for (auto _ : state)
    {
        std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
        wxString error;
        if (!ExportPdf(*printout, pdf, PdfPaper::A4, &error))
            state.SkipWithError(error.utf8_str());
    }
    state.counters["bytes"] = double(wxFileName::GetSize(pdf).ToDouble());
    wxRemoveFile(pdf);
    LabelSetup::Layout(label, [](LayoutOptions& o) { o.fitEntries = false; });
    for (int e = 0; e < Entry::Count; ++e)
        editor->Field(e)->SetEntryText(before[e]);
}

void BM_ExportPdfLongEntries(benchmark::State& state)
{
    ExportLongEntries(state, false);
}
BENCHMARK(BM_ExportPdfLongEntries)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ExportPdfLongEntriesFitted(benchmark::State& state)
{
    ExportLongEntries(state, true);
}
BENCHMARK(BM_ExportPdfLongEntriesFitted)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same page printed by wx's GTK printer into GTK's own PDF output at the
// same resolution, as GTK's "Print to File" printer writes it (its print
// backend draws through the same cairo PDF surface), with its margins.
void BM_PrintToFileGtk(benchmark::State& state)
{
    TextEditView* view = LabelWithPictures();
    const wxString pdf = wxFileName::CreateTempFileName("qb-bench-print");
    for (auto _ : state)
    {
        std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
        wxString error;
        if (!ExportPdfWithGtk(*printout, pdf, PdfPaper::A4, ExportDpi, PdfMargins::GtkDefault, &error))
            state.SkipWithError(error.utf8_str());
    }
    state.counters["bytes"] = double(wxFileName::GetSize(pdf).ToDouble());
    wxRemoveFile(pdf);
}
BENCHMARK(BM_PrintToFileGtk)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

// Print Sheet's export of four labels, each holding five 12-megapixel pictures (as
// the loader holds them), beside exporting the same four labels one page each.
// The sheet draws every card once, like the single pages together, on one page.

#include "app/QuillboxApp.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"
#include "label/LabelDocument.h"
#include "tests/support/LabelSetup.h"
#include "pictures/PictureFile.h"
#include "print/LabelLayout.h"
#include "print/PdfExport.h"
#include "print/SheetPrintout.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include <wx/docview.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

namespace
{
// 4240 x 2832 is 12,007,680 pixels, so at three bytes a pixel each picture takes about 36 MB
// before it is reduced.
constexpr int PictureWidth = 4240; // 12 megapixels
constexpr int PictureHeight = 2832;

// Runs the event loop by hand, since no main loop turns between the steps here. Three rounds,
// because handling one event or idle call can queue more work for the next.
void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

wxImage Picture(int seed)
{
    // The buffer is left uncleared (false) because the loops below write all three bytes of each
    // pixel.
    wxImage image(PictureWidth, PictureHeight, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x, p += 3)
        {
            // The sums may leave 0..255 and the cast wraps them modulo 256: with seed 1 the right
            // edge gives 254 + 37 = 291, stored as 35. The seed shifts each channel by a different
            // amount, so the pictures differ.
            p[0] = static_cast<unsigned char>(x * 255 / PictureWidth + seed * 37);
            p[1] = static_cast<unsigned char>(y * 255 / PictureHeight + seed * 11);
            p[2] = static_cast<unsigned char>((x + y) * 255 / (PictureWidth + PictureHeight) - seed * 23);
        }
    return image;
}

// Four open labels, one per corner, each with five pictures and full track lists; made once.
const std::vector<TextEditView*>& FourLabels()
{
    // Kept for the whole run so that both benchmarks export the same labels. The pointers don't
    // own the views, so these documents must stay open while a benchmark may still run.
    static std::vector<TextEditView*> views;
    if (!views.empty())
        return views;
    for (int corner = 0; corner < SheetCornerCount; ++corner)
    {
        wxDocument* doc = wxGetApp().GetDocManager()->CreateDocument(wxString(), wxDOC_NEW);
        Settle();
        auto* label = wxStaticCast(doc, LabelDocument);
        // The seed numbers the pictures across all labels: with five slots, corner 2 and slot 3
        // give 13. Each full-size picture is a temporary, gone before the next is made.
        for (int slot = 0; slot < SlotCount; ++slot)
            LabelSetup::Picture(label, slot,
                                ReducePicture(Picture(corner * SlotCount + slot),
                                              LabelLayout::PictureTarget(static_cast<ImageSlot>(slot))));
        // Sets all four flags, so exactly one corner is on whatever the layout held before.
        LabelSetup::Layout(label, [&](LayoutOptions& l) {
            l.topLeft = corner == 0;
            l.topRight = corner == 1;
            l.bottomLeft = corner == 2;
            l.bottomRight = corner == 3;
        });
        auto* view = wxStaticCast(doc->GetFirstView(), TextEditView);
        MDIChild* editor = view->GetEditorFrame();
        editor->Field(Entry::Title)->SetEntryText(wxString::Format("Mixtape %d", corner + 1));
        for (int row = 0; row < Entry::Rows; ++row)
        {
            editor->Field(Entry::FrontLeft(row))->SetEntryText(wxString::Format("%02d. Front track", row + 1));
            editor->Field(Entry::FrontRight(row))->SetEntryText(wxString::Format("%02d. Other side", row + 1));
        }
        views.push_back(view);
    }
    return views;
}

void BM_ExportSheetOfFour(benchmark::State& state)
{
    // Gathered before the timed loop, so collecting names and field styles isn't measured.
    std::vector<SheetLabel> labels;
    for (TextEditView* view : FourLabels())
        labels.push_back({view->GetDocument()->GetUserReadableName(), view->GetLabelDocument(),
                          FieldStylesOf(view->GetEditorFrame())});
    const SheetSlots slots{0, 1, 2, 3};
    const wxString pdf = wxFileName::CreateTempFileName("qb-bench-sheet");
    for (auto _ : state)
    {
        // Built anew in each pass, so its construction counts towards the time.
        SheetPrintout printout(labels, slots, "Sheet");
        wxString error;
        if (!ExportPdf(printout, pdf, PdfPaper::A4, &error))
            state.SkipWithError(error.utf8_str());
    }
    // Read after the loop: the size of the last pass's file, not a sum over passes.
    state.counters["bytes"] = double(wxFileName::GetSize(pdf).ToDouble());
    wxRemoveFile(pdf);
}
BENCHMARK(BM_ExportSheetOfFour)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportFourSingles(benchmark::State& state)
{
    const wxString pdf = wxFileName::CreateTempFileName("qb-bench-single");
    double bytes = 0;
    for (auto _ : state)
    {
        // Reset in each pass, so the counter ends as the total of four files, not of all twelve
        // exports.
        bytes = 0;
        for (TextEditView* view : FourLabels())
        {
            std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
            wxString error;
            if (!ExportPdf(*printout, pdf, PdfPaper::A4, &error))
                state.SkipWithError(error.utf8_str());
            // The next label overwrites the same file, so its size must be added now.
            bytes += wxFileName::GetSize(pdf).ToDouble();
        }
    }
    state.counters["bytes"] = bytes;
    wxRemoveFile(pdf);
}
BENCHMARK(BM_ExportFourSingles)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

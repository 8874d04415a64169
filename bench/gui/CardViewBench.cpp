// One card-view repaint after a keystroke, at 100 %: the typed text is read from
// the fields, the card drawn again and painted. Once with five 12-megapixel
// pictures (scaled once for the view and then reused), once without any. Then a label of
// long entries (every front row wider than its box, as are the typed ones) with Fit Long
// Entries off and on.

#include "app/MainWindow.h"
#include "app/QuillboxApp.h"
#include "label/LabelDocument.h"
#include "tests/support/LabelSetup.h"
#include "editor/CardView.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"

#include <benchmark/benchmark.h>
#include <wx/docview.h>
#include <wx/image.h>

namespace
{
constexpr int PictureWidth = 4240; // 12 megapixels
constexpr int PictureHeight = 2832;

// The benchmark holds the GUI thread, so pending events and idle work are run by hand here. Each
// round also sleeps 10 ms to give timers and the display time to act.
void Pump(int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(10);
    }
}

// Each picture takes 4240 x 2832 x 3 bytes, about 36 MB. The seed shifts red and blue so that the
// slots hold different pictures.
wxImage Picture(int seed)
{
    // The memory is not cleared first, because the loop writes every pixel.
    wxImage image(PictureWidth, PictureHeight, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x, p += 3)
        {
            // Sums above 255 wrap round: at the right edge seed 4 gives 254 + 200 = 454, stored as
            // 198.
            p[0] = static_cast<unsigned char>(x * 255 / PictureWidth + seed * 50);
            p[1] = static_cast<unsigned char>(y * 255 / PictureHeight);
            p[2] = static_cast<unsigned char>((x ^ y) + seed * 30);
        }
    return image;
}

// Opens a new label, fills it, shows it in the card view and then times one changed entry per
// round. Set-up and closing stay outside the timed loop, and the label is closed again so that the
// next benchmark starts with its own.
void RepaintAfterKeystroke(benchmark::State& state, bool pictures, bool longEntries = false, bool fit = false)
{
    auto* main = wxStaticCast(wxTheApp->GetTopWindow(), MainWindow);
    wxDocument* doc = wxGetApp().GetDocManager()->CreateDocument(wxString(), wxDOC_NEW);
    Pump(3);
    auto* label = wxStaticCast(doc, LabelDocument);
    MDIChild* editor = label->GetEditorFrame();
    if (pictures)
        for (int slot = 0; slot < SlotCount; ++slot)
            LabelSetup::Picture(label, slot, Picture(slot));
    editor->Field(Entry::Title)->SetEntryText("Benchmark Mixtape");
    editor->Field(Entry::Details)->SetEntryText("Side A / Side B");
    for (int row = 0; row < Entry::Rows; ++row)
    {
        editor->Field(Entry::FrontLeft(row))->SetEntryText(wxString::Format("%02d. Front track %d", row + 1, row));
        editor->Field(Entry::FrontRight(row))->SetEntryText(wxString::Format("%02d. Other side %d", row + 1, row));
    }
    // These replace the short rows set above; the title and details stay short.
    if (longEntries)
        for (int row = 0; row < Entry::Rows; ++row)
        {
            editor->Field(Entry::FrontLeft(row))
                ->SetEntryText(wxString::Format("%02d. A song whose title runs on past the end of its list", row + 1));
            editor->Field(Entry::FrontRight(row))
                ->SetEntryText(wxString::Format("%02d. The other side's title runs on past the card's edge", row + 1));
        }
    LabelSetup::Layout(label, [fit](LayoutOptions& o) { o.fitEntries = fit; });

    main->ShowCardView(true);
    CardView* view = main->GetCardView();
    view->SetZoom(100);
    // The view may need several rounds to take up the new label and get its size. The wait is
    // limited to 100 rounds, about a second of sleeping, so it cannot hang.
    for (int i = 0; i < 100 && (view->GetShownLabel() != label || view->GetCanvas()->GetSize().y < 200); ++i)
        Pump(1);
    view->Sync(); // the first drawing scales the pictures for this size
    Pump(3);

    EntryField* field = editor->Field(Entry::FrontLeft(3));
    const wxString start = longEntries ? "Typed into an entry that is already far too long for its box " : "Typed";
    wxString text = start;
    for (auto _ : state)
    {
        // One letter is added each round, so the text differs from the last one drawn: "Typed" has
        // 5 letters and gets an a, then 6 and gets a b.
        text += (text.length() % 2) ? 'a' : 'b';
        // Going back to the start after 35 added letters keeps the cost of a round from growing
        // with the number of rounds.
        if (text.length() > start.length() + 35)
            text = start;
        // In wxWidgets ChangeValue sets the text without sending a text event; the Sync below is
        // what brings it to the card.
        field->ChangeValue(text);
        // A round in which nothing was redrawn would give a time that means nothing, so it is
        // reported as an error.
        if (!view->Sync())
            state.SkipWithError("the keystroke did not redraw the card");
        // Asks for the waiting repaint at once, so that painting falls within the timed round and
        // is not left to the event loop.
        view->GetCanvas()->Update();
    }
    state.counters["pictures"] = pictures ? SlotCount : 0;
    state.counters["width_px"] = view->GetCardBitmap().GetWidth();

    main->ShowCardView(false);
    // wxDocument asks about saving when a modified document is closed, and nobody is here to
    // answer. The marks of the label and of its fields are therefore cleared first.
    doc->Modify(false);
    for (EntryField* f : editor->Fields())
        f->DiscardEdits();
    wxGetApp().GetDocManager()->CloseDocument(doc, true);
    Pump(3);
}

void BM_CardViewRepaintFivePictures(benchmark::State& state)
{
    RepaintAfterKeystroke(state, true);
}
BENCHMARK(BM_CardViewRepaintFivePictures)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_CardViewRepaintBare(benchmark::State& state)
{
    RepaintAfterKeystroke(state, false);
}
BENCHMARK(BM_CardViewRepaintBare)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Has the five pictures too, so against BM_CardViewRepaintFivePictures it shows what the long
// texts cost.
void BM_CardViewRepaintLongEntries(benchmark::State& state)
{
    RepaintAfterKeystroke(state, true, true, false);
}
BENCHMARK(BM_CardViewRepaintLongEntries)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Differs from the benchmark above only in the fitting option, so the gap between the two is the
// cost of fitting.
void BM_CardViewRepaintLongEntriesFitted(benchmark::State& state)
{
    RepaintAfterKeystroke(state, true, true, true);
}
BENCHMARK(BM_CardViewRepaintLongEntriesFitted)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

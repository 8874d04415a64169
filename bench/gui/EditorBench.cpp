// Opening and closing a label's editor (frame with its 74 fields shown), and what
// each open label adds to the resident memory. BM_BareFrameOf74Fields is the floor
// the others compare with: the same window tree of plain text fields, nothing of ours.

#include "editor/LabelMenus.h"
#include "app/MainWindow.h"
#include "app/QuillboxApp.h"
#include "label/LabelDocument.h"
#include "tests/support/LabelSetup.h"
#include "label/LabelFile.h"
#include "label/LabelHistory.h"
#include "label/SafeFile.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <fstream>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/mdi.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/textctrl.h>

namespace
{
void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// Not inlined, so that a profiler can tell the timed parts by name.
[[gnu::noinline]] wxDocument* OpenNewLabel()
{
    wxDocManager* manager = wxGetApp().GetDocManager();
    wxDocument* doc = manager->CreateDocument(wxString(), wxDOC_NEW);
    Settle();
    return doc;
}

void CloseLabel(wxDocument* doc)
{
    wxGetApp().GetDocManager()->CloseDocument(doc, true);
    Settle();
}

double ResidentMB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A tab like a label's, with 74 plain text fields in the editor's layout, shown and
// drawn; with the editor's menu bar if asked.
[[gnu::noinline]] wxWindow* OpenBareFrame(bool withMenuBar = false)
{
    auto* parent = wxStaticCast(wxTheApp->GetTopWindow(), wxMDIParentFrame);
    auto* frame = new wxMDIChildFrame(parent, wxID_ANY, "bare", wxDefaultPosition, wxSize(399, 299));
    if (withMenuBar)
    {
        wxMenu *file = nullptr, *options = nullptr, *edit = nullptr;
        frame->SetMenuBar(BuildLabelMenuBar(MenuBarKind::Editor, &file, &options, &edit));
    }
    auto* panel = new wxScrolledWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER);
    panel->SetScrollbars(1, 1, 0, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);
    auto* header = new wxGridSizer(0, 2, 0, 0);
    top->Add(header, 0, wxEXPAND | wxALL, 2);
    for (int i = 0; i < 2; ++i)
        header->Add(new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_RICH), 0,
                    wxEXPAND | wxALL, 5);
    top->Add(new wxStaticLine(panel, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
    for (int blockIndex = 0; blockIndex < 2; ++blockIndex)
    {
        auto* block = new wxBoxSizer(wxHORIZONTAL);
        top->Add(block, 0, wxEXPAND | wxALL, 3);
        for (int side = 0; side < 2; ++side)
        {
            if (side == 1)
                block->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                           wxEXPAND | wxALL, 1);
            auto* column = new wxBoxSizer(wxVERTICAL);
            block->Add(column, 1, wxALL, 2);
            for (int row = 0; row < Entry::Rows; ++row)
                column->Add(new wxTextCtrl(panel, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_RICH), 0,
                            wxEXPAND | wxALL, 0);
        }
    }
    panel->FitInside();
    frame->Show();
    Settle();
    return frame;
}

void BM_BareFrameOf74Fields(benchmark::State& state)
{
    const bool withMenuBar = state.range(0) != 0;
    OpenBareFrame(withMenuBar)->Destroy(); // the first pays for one-off set-up
    Settle();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        wxWindow* frame = OpenBareFrame(withMenuBar);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        frame->Destroy();
        Settle();
    }
}
// Without a menu bar (the floor), and with the editor's menu bar, which a label's frame
// must have: the share of the menu bar in opening a label.
BENCHMARK(BM_BareFrameOf74Fields)
    ->ArgName("menu_bar")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseManualTime();

void BM_OpenNewLabel(benchmark::State& state)
{
    CloseLabel(OpenNewLabel()); // the first label pays for one-off set-up
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        wxDocument* doc = OpenNewLabel();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        CloseLabel(doc);
    }
}
BENCHMARK(BM_OpenNewLabel)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

void BM_CloseLabel(benchmark::State& state)
{
    for (auto _ : state)
    {
        wxDocument* doc = OpenNewLabel();
        const auto start = std::chrono::steady_clock::now();
        CloseLabel(doc);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_CloseLabel)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

// A full label file: 74 entries, each with its own style, on a full sheet; an empty path
// when it could not be written.
wxString WriteBenchLabel()
{
    LabelRecord record;
    for (int e = 0; e < Entry::Count; ++e)
    {
        record.text[e] = wxString::Format("Entry number %d with some text", e);
        record.style[e].face = e % 2 ? "Liberation Serif" : "Arial";
        record.style[e].pointSize = 8 + e % 5;
        record.style[e].weight = e % 3 ? wxFONTWEIGHT_NORMAL : wxFONTWEIGHT_BOLD;
        record.style[e].colour = wxColour(e, 2 * e, 3 * e);
        record.style[e].align = e % 2 ? wxTEXT_ALIGNMENT_RIGHT : wxTEXT_ALIGNMENT_CENTRE;
    }
    record.layout.fullSheet = true;
    wxString error;
    const wxString path = wxFileName::CreateTempFileName("qb-bench") + ".lbl";
    const std::string xml = WriteLabelXml(record, wxFileName(path).GetPath(), "1", "bench", &error);
    if (xml.empty() || !SaveFileAtomically(path, xml, &error))
        return wxString();
    return path;
}

// Opening a label file as File > Open does: the frame with its 74 fields, reading the
// file, applying 74 styles (all different), filling the fields, until the frame is drawn.
[[gnu::noinline]] wxDocument* OpenLabelFile(const wxString& path)
{
    wxDocument* doc = wxGetApp().GetDocManager()->CreateDocument(path, wxDOC_SILENT);
    Settle();
    return doc;
}

void BM_OpenLabelFile(benchmark::State& state)
{
    const wxString path = WriteBenchLabel();
    if (path.empty())
    {
        state.SkipWithError("the label file was not written");
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        wxDocument* doc = OpenLabelFile(path);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!doc)
            state.SkipWithError("the label did not open");
        else
            CloseLabel(doc);
    }
    wxRemoveFile(path);
}
BENCHMARK(BM_OpenLabelFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

// The targets side by side: each iteration opens the bare frame (the floor), a new label
// and the label file in turn, so that the machine's speed, which drifts here by half
// within minutes, weighs alike on all three. Counters: the median time of each and the
// ratios of the medians to the floor.
void BM_EditorAgainstFloor(benchmark::State& state)
{
    const wxString path = WriteBenchLabel();
    if (path.empty())
    {
        state.SkipWithError("the label file was not written");
        return;
    }
    // One-off set-up (fonts, style sheets) is paid before the first measured round.
    OpenBareFrame()->Destroy();
    Settle();
    CloseLabel(OpenNewLabel());
    if (wxDocument* doc = OpenLabelFile(path))
        CloseLabel(doc);
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> floor, fresh, opened;
    for (auto _ : state)
    {
        auto start = Clock::now();
        wxWindow* frame = OpenBareFrame();
        floor.push_back(since(start));
        frame->Destroy();
        Settle();

        start = Clock::now();
        wxDocument* doc = OpenNewLabel();
        fresh.push_back(since(start));
        CloseLabel(doc);

        start = Clock::now();
        doc = OpenLabelFile(path);
        opened.push_back(since(start));
        if (!doc)
        {
            state.SkipWithError("the label did not open");
            break;
        }
        CloseLabel(doc);
        state.SetIterationTime(1e-3 * (floor.back() + fresh.back() + opened.back()));
    }
    wxRemoveFile(path);
    if (floor.empty())
        return;
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const double floorMs = median(floor);
    state.counters["floor_ms"] = floorMs;
    state.counters["new_label_ms"] = median(fresh);
    state.counters["open_file_ms"] = median(opened);
    state.counters["new_label_x"] = median(fresh) / floorMs;
    state.counters["open_file_x"] = median(opened) / floorMs;
}
BENCHMARK(BM_EditorAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(6.0)->UseManualTime();

// The document's own part of opening: read the file, apply the 74 styles, fill the fields
// of a frame that already exists.
void BM_ReadLabelIntoFields(benchmark::State& state)
{
    const wxString path = WriteBenchLabel();
    if (path.empty())
    {
        state.SkipWithError("the label file was not written");
        return;
    }
    for (auto _ : state)
    {
        wxDocument* doc = OpenNewLabel();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = doc->OnOpenDocument(path);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok)
            state.SkipWithError("the label did not open");
        doc->Modify(false);
        CloseLabel(doc);
    }
    wxRemoveFile(path);
}
BENCHMARK(BM_ReadLabelIntoFields)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

// Move Down on a full-sheet label whose 72 track entries all hold text, with the undo
// history recording each move (at its cap, so the oldest step is dropped each time) and
// without any history, as the label would run without undo. The two are measured in
// turn on the same label, so that the machine's load drifts alike for both; each Move
// Down is followed by an untimed Move up that takes the texts back into place.
// Times are the GUI thread's processor time.
void BM_MoveDownFullSheetUndoCost(benchmark::State& state)
{
    auto* doc = wxStaticCast(OpenNewLabel(), LabelDocument);
    MDIChild* frame = doc->GetEditorFrame();
    LabelSetup::Layout(doc, [&](LayoutOptions& l) { l.fullSheet = true; });
    doc->UpdateAllViews();
    for (int e = 0; e < Entry::Count; ++e)
        frame->Field(e)->SetEntryText(wxString::Format("Track number %d, a title of some length", e));
    wxCommandProcessor* history = doc->GetCommandProcessor();
    EntryField* focus = frame->Field(Entry::FrontLeft(0));
    focus->SetFocus();
    Settle();
    auto* mainFrame = wxStaticCast(wxTheApp->GetTopWindow(), MainWindow);
    wxCommandEvent down(wxEVT_MENU, wxID_DOWN), up(wxEVT_MENU, wxID_UP);
    // The thread's own processor time: the machine may be busy with other work.
    const auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
    };
    const auto moveDown = [&] {
        const double start = threadSeconds();
        mainFrame->OnEntryMoveDown(down);
        const double seconds = threadSeconds() - start;
        mainFrame->OnEntryMoveUp(up);
        return seconds;
    };
    if (wxWindow::FindFocus() != focus)
        state.SkipWithError("the entry field did not take the focus");
    else
    {
        // Fill the history to its cap first.
        for (int i = 0; i < LabelHistory::DefaultLimit; ++i)
            moveDown();
        double with = 0, without = 0;
        for (auto _ : state)
        {
            const double withHistory = moveDown();
            doc->SetCommandProcessor(nullptr);
            without += moveDown();
            doc->SetCommandProcessor(history);
            with += withHistory;
            state.SetIterationTime(withHistory);
        }
        const double n = double(state.iterations());
        state.counters["with_history_us"] = 1e6 * with / n;
        state.counters["without_us"] = 1e6 * without / n;
        state.counters["added_us"] = 1e6 * (with - without) / n;
        state.counters["added_pct"] = 100.0 * (with - without) / without;
        state.counters["steps_kept"] = double(history->GetCommands().GetCount());
        // The texts must still be there, or the moves measured shifted empty entries.
        if (frame->Field(Entry::BackRight(16))->GetValue().empty())
            state.SkipWithError("the entries ran empty");
    }
    doc->SetCommandProcessor(history);
    doc->Modify(false);
    CloseLabel(doc);
}
BENCHMARK(BM_MoveDownFullSheetUndoCost)->Unit(benchmark::kMicrosecond)->MinTime(3.0)->UseManualTime();

// Memory: 20 labels kept open at once; the counter is the growth per label.
void BM_MemoryPerOpenLabel(benchmark::State& state)
{
    for (auto _ : state)
    {
        CloseLabel(OpenNewLabel());
        const double before = ResidentMB();
        std::vector<wxDocument*> docs;
        for (int i = 0; i < 20; ++i)
            docs.push_back(OpenNewLabel());
        const double after = ResidentMB();
        for (wxDocument* doc : docs)
            CloseLabel(doc);
        state.counters["MB_per_label"] = (after - before) / 20.0;
    }
}
BENCHMARK(BM_MemoryPerOpenLabel)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace

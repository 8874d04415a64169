// Opening and closing a label's editor (frame with its 74 fields shown), and what
// each open label adds to the resident memory.

#include "app/MainWindow.h"
#include "app/QuillboxApp.h"
#include "document/LabelDocument.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/docview.h>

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

wxDocument* OpenNewLabel()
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

void BM_OpenNewLabel(benchmark::State& state)
{
    CloseLabel(OpenNewLabel()); // the first label pays for one-off set-up
    for (auto _ : state)
    {
        wxDocument* doc = OpenNewLabel();
        state.PauseTiming();
        CloseLabel(doc);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenNewLabel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CloseLabel(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        wxDocument* doc = OpenNewLabel();
        state.ResumeTiming();
        CloseLabel(doc);
    }
}
BENCHMARK(BM_CloseLabel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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

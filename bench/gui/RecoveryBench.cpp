// A recovery snapshot of a full label beside a plain Save of the same label: what the
// snapshot costs the GUI thread (reading the fields and writing the label into a string,
// then handing it over) and what its writer thread then spends on disk.

#include "app/QuillboxApp.h"
#include "app/RecoveryKeeper.h"
#include "label/LabelDocument.h"
#include "label/LabelFile.h"
#include "label/SafeFile.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/filefn.h>
#include <wx/filename.h>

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

// 74 entries, each with a style of its own, and a picture path.
wxString WriteFullLabel(const wxString& folder)
{
    LabelRecord record;
    for (int e = 0; e < Entry::Count; ++e)
    {
        record.text[e] = wxString::Format("Track %02d - A song title of ordinary length", e);
        record.style[e].face = e % 2 ? "Liberation Serif" : "Arial";
        record.style[e].pointSize = 8 + e % 5;
        record.style[e].weight = e % 3 ? wxFONTWEIGHT_NORMAL : wxFONTWEIGHT_BOLD;
        record.style[e].underline = e % 5 == 0;
        record.style[e].colour = wxColour(e, 2 * e, 3 * e);
        record.style[e].align = e % 2 ? wxTEXT_ALIGNMENT_RIGHT : wxTEXT_ALIGNMENT_CENTRE;
    }
    record.layout.fullSheet = true;
    wxString error;
    const wxString path = folder + "/full.lbl";
    const std::string xml = WriteLabelXml(record, folder, "1", "bench", &error);
    return !xml.empty() && SaveFileAtomically(path, xml, &error) ? path : wxString();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_SnapshotBesideSave(benchmark::State& state)
{
    RecoveryKeeper* keeper = wxGetApp().GetRecovery();
    const wxString folder = wxFileName::CreateTempFileName("qb-bench");
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    const wxString path = WriteFullLabel(folder);
    auto* doc = wxDynamicCast(path.empty() ? nullptr : wxGetApp().GetDocManager()->CreateDocument(path, wxDOC_SILENT),
                              LabelDocument);
    if (!keeper || !doc)
    {
        state.SkipWithError("the label did not open");
        return;
    }
    Settle();
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };
    std::vector<double> snapshot, written, save;
    for (auto _ : state)
    {
        doc->Modify(true);
        auto start = Clock::now();
        keeper->SnapshotNow(doc); // the GUI thread's part
        snapshot.push_back(since(start));
        start = Clock::now();
        keeper->Flush(); // the writer thread's part, waited for here only to time it
        written.push_back(since(start));

        start = Clock::now();
        const bool saved = doc->OnSaveDocument(path);
        save.push_back(since(start));
        if (!saved)
        {
            state.SkipWithError("the label was not saved");
            break;
        }
        state.SetIterationTime(1e-6 * (snapshot.back() + save.back()));
    }
    state.counters["snapshot_gui_us"] = Median(snapshot);
    state.counters["snapshot_disk_us"] = Median(written);
    state.counters["save_us"] = Median(save);
    doc->Modify(false);
    wxGetApp().GetDocManager()->CloseDocument(doc, true);
    Settle();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_SnapshotBesideSave)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseManualTime();
} // namespace

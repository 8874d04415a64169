// Reading the largest version lists the update check accepts (1 MiB): the time grows with
// the size of the list, not with its number of lines or the depth of its group headings.
#include "update/VersionList.h"

#include <benchmark/benchmark.h>
#include <string>
#include <wx/init.h>

namespace
{
void ReadAnswer(benchmark::State& state, const std::string& list)
{
    static wxInitializer initializer;
    for (auto _ : state)
    {
        wxString text;
        if (!VersionList::Decode(list, &text))
        {
            state.SkipWithError("the list was not decoded");
            break;
        }
        const wxString latest = VersionList::RootValue(text, "quillx");
        if (latest != "4.2.0")
        {
            state.SkipWithError("the version was not found");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}

void BM_ListOfEmptyLines(benchmark::State& state)
{
    ReadAnswer(state, std::string(1000000, '\n') + "quillx=4.2.0\n");
}
BENCHMARK(BM_ListOfEmptyLines)->Unit(benchmark::kMillisecond);

void BM_ListWithDeepHeading(benchmark::State& state)
{
    std::string heading = "[";
    for (int i = 0; i < 500000; ++i)
        heading += "a/";
    ReadAnswer(state, "quillx=4.2.0\n" + heading + "a]\nquillx=1\n");
}
BENCHMARK(BM_ListWithDeepHeading)->Unit(benchmark::kMillisecond);

void BM_ListOfKeys(benchmark::State& state)
{
    std::string list;
    while (list.size() < 1000000)
        list += "product" + std::to_string(list.size()) + " = \"9.9.9\"\n";
    ReadAnswer(state, list + "quillx=4.2.0\n");
}
BENCHMARK(BM_ListOfKeys)->Unit(benchmark::kMillisecond);
} // namespace

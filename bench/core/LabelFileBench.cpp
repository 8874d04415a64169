/*
 * Times turning a label record into XML and reading that XML back. Both benchmarks use the same
 * fully styled record from FullLabel, and both call InitialiseColours before they build it. The
 * reading benchmark writes its XML once, ahead of the timed loop, so only the reading is measured.
 */
#include "label/LabelFile.h"

#include <benchmark/benchmark.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/init.h>

namespace
{

// The colour table is made by the application object; there is none here.
void InitialiseColours()
{
    // Being static, this starts the framework at the first call and keeps it up until the program
    // ends, so the second benchmark reuses it.
    static wxInitializer initializer;
    if (!wxTheColourDatabase)
        wxInitializeStockLists();
}

// Every entry filled, every kind of style attribute in use, no pictures.
LabelRecord FullLabel()
{
    LabelRecord record;
    for (int e = 0; e < Entry::Count; ++e)
    {
        record.text[e] = wxString::Format("Track %02d - A song title of ordinary length", e);
        FieldStyle& s = record.style[e];
        // The different divisors mix the attributes, so a combination comes back only after 60
        // entries. Entry 0 is 8 point, italic, bold and underlined; entry 7 is 10 point with none
        // of these.
        s.pointSize = 8 + e % 5;
        s.family = e % 2 ? wxFONTFAMILY_ROMAN : wxFONTFAMILY_SWISS;
        s.style = e % 3 ? wxFONTSTYLE_NORMAL : wxFONTSTYLE_ITALIC;
        s.weight = e % 4 ? wxFONTWEIGHT_NORMAL : wxFONTWEIGHT_BOLD;
        s.underline = e % 5 == 0;
        s.face = e % 2 ? "Times New Roman" : "Arial";
        s.colour = e % 2 ? wxColour(255, 0, 0) : wxColour(18, 52, 86);
        s.align = e % 3 ? wxTEXT_ALIGNMENT_LEFT : wxTEXT_ALIGNMENT_RIGHT;
    }
    record.layout.fullSheet = true;
    record.layout.frontHideLine = true;
    record.layout.topLeft = true;
    return record;
}

void BM_WriteFullLabel(benchmark::State& state)
{
    InitialiseColours();
    const LabelRecord record = FullLabel();
    wxString error;
    for (auto _ : state)
    {
        const std::string xml = WriteLabelXml(record, "/labels", "4.1.0", "Notice", &error);
        if (xml.empty())
        {
            state.SkipWithError(("the label was not written: " + error).utf8_string().c_str());
            break;
        }
        // Keeps the compiler from dropping a result that nothing else uses.
        benchmark::DoNotOptimize(xml.data());
    }
}
BENCHMARK(BM_WriteFullLabel)->Unit(benchmark::kMicrosecond);

void BM_ReadFullLabel(benchmark::State& state)
{
    InitialiseColours();
    wxString error;
    const std::string xml = WriteLabelXml(FullLabel(), "/labels", "4.1.0", "Notice", &error);
    if (xml.empty())
    {
        // Without XML there is nothing to read, so the benchmark ends with an error before its
        // loop starts.
        state.SkipWithError(("the label was not written: " + error).utf8_string().c_str());
        return;
    }
    for (auto _ : state)
    {
        const LabelReadResult read = ReadLabelXml(xml.data(), xml.size(), "/labels");
        if (!read.ok)
        {
            state.SkipWithError("the label was not read back");
            break;
        }
        benchmark::DoNotOptimize(read.record.text.data());
    }
    // Bytes over all rounds, from which the library reports a reading rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ReadFullLabel)->Unit(benchmark::kMicrosecond);

} // namespace

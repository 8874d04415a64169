// Opening a label with five 12-megapixel JPEG background pictures, as File > Open
// does, with the time and the memory it adds; beside it the floors: the five files
// decoded at full size by the framework, and a bare libjpeg-turbo decode of the same
// files at the scale the loader picks. The pictures are decoded by quillbox-pictures
// processes, so the processor time counted is the program's and its helpers'.

#include "app/QuillboxApp.h"
#include "pictures/JpegDecode.h"
#include "label/LabelDocument.h"
#include "label/LabelFile.h"
#include "pictures/PictureFile.h"
#include "label/SafeFile.h"
#include "print/LabelLayout.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>
#include <wx/docview.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>

namespace
{
constexpr int PhotoWidth = 4240; // 12 megapixels, a phone camera's picture
constexpr int PhotoHeight = 2832;

void Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}

// CPU time of the whole process, every thread, in milliseconds.
double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// CPU time of the helper processes: those that ended and were waited for, and those that
// are still there (kept for the next pictures), from /proc.
double HelpersCpuMs()
{
    rusage ended{};
    getrusage(RUSAGE_CHILDREN, &ended);
    double ms = ended.ru_utime.tv_sec * 1e3 + ended.ru_utime.tv_usec / 1e3 + ended.ru_stime.tv_sec * 1e3 +
                ended.ru_stime.tv_usec / 1e3;
    const double tickMs = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream fields(line.substr(close + 2));
        std::string state;
        long long parent = 0, skip = 0, user = 0, system = 0;
        fields >> state >> parent;
        if (parent != getpid())
            continue;
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        fields >> user >> system;
        ms += double(user + system) * tickMs;
    }
    return ms;
}

long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

// Gradients with some grain, so the files are about as large as a camera's.
wxImage Photo(int seed)
{
    wxImage image(PhotoWidth, PhotoHeight, false);
    std::minstd_rand noise(seed + 1);
    unsigned char* p = image.GetData();
    for (int y = 0; y < PhotoHeight; ++y)
        for (int x = 0; x < PhotoWidth; ++x, p += 3)
        {
            const int grain = int(noise() % 25) - 12;
            p[0] = wxByte(std::clamp(x * 255 / PhotoWidth + seed * 40 + grain, 0, 255));
            p[1] = wxByte(std::clamp(y * 255 / PhotoHeight + grain, 0, 255));
            p[2] = wxByte(std::clamp(((x / 64 + y / 64) % 2) * 120 + seed * 20 + grain, 0, 255));
        }
    return image;
}

// Five JPEG files (quality 90) and a label that uses them in its five slots, made once.
struct Fixture
{
    wxString folder;
    std::vector<wxString> photos;
    wxString label;

    ~Fixture()
    {
        if (!folder.empty())
            std::filesystem::remove_all(std::string(folder.fn_str()));
    }
};

const Fixture& PhotoLabel()
{
    static Fixture fixture;
    if (!fixture.label.empty())
        return fixture;
    fixture.folder = wxFileName::CreateTempFileName("qb-photos");
    wxRemoveFile(fixture.folder);
    wxMkdir(fixture.folder);
    LabelRecord record;
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        wxImage photo = Photo(slot);
        photo.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        const wxString path = fixture.folder + wxString::Format("/photo%d.jpg", slot);
        photo.SaveFile(path, wxBITMAP_TYPE_JPEG);
        fixture.photos.push_back(path);
        record.imagePath[slot] = path;
    }
    record.text[Entry::Title] = "Holiday 2026";
    fixture.label = fixture.folder + "/photos.lbl";
    wxString error;
    SaveFileAtomically(fixture.label, WriteLabelXml(record, fixture.folder, "1", "bench", &error), &error);
    return fixture;
}

void CloseLabel(wxDocument* doc)
{
    wxGetApp().GetDocManager()->CloseDocument(doc, true);
    Settle();
}

// What djpeg costs for the five files: each decoded at full size by libjpeg-turbo, one
// after another, nothing written (the least of three rounds).
double FullDecodeFloorCpuMs(const Fixture& fixture)
{
    static double floor = 0;
    if (floor > 0)
        return floor;
    for (int round = 0; round < 3; ++round)
    {
        const double before = ProcessCpuMs();
        for (const wxString& path : fixture.photos)
        {
            std::ifstream in(path.fn_str(), std::ios::binary);
            const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                                   std::istreambuf_iterator<char>());
            tjhandle decoder = tjInitDecompress();
            int width = 0, height = 0, subsampling = 0, colourSpace = 0;
            tjDecompressHeader3(decoder, bytes.data(), bytes.size(), &width, &height, &subsampling, &colourSpace);
            std::vector<unsigned char> rgb(size_t(width) * height * 3);
            tjDecompress2(decoder, bytes.data(), bytes.size(), rgb.data(), width, 0, height, TJPF_RGB, 0);
            benchmark::DoNotOptimize(rgb.data());
            tjDestroy(decoder);
        }
        const double ms = ProcessCpuMs() - before;
        floor = round == 0 ? ms : std::min(floor, ms);
    }
    return floor;
}

// File > Open of the label, until its frame is up: wall time, and the memory the open
// label adds (resident) and needed at its peak while opening.
void BM_OpenLabelWithFivePhotos(benchmark::State& state)
{
    const Fixture& fixture = PhotoLabel();
    wxDocManager* manager = wxGetApp().GetDocManager();
    CloseLabel(manager->CreateDocument(wxString(), wxDOC_NEW)); // one-off set-up of the first frame
    double added = 0, peak = 0, cpu = 0, helpers = 0;
    for (auto _ : state)
    {
        std::ofstream("/proc/self/clear_refs") << "5"; // restart the peak count
        const long before = StatusKb("VmRSS:");
        const double cpuBefore = ProcessCpuMs();
        const double helpersBefore = HelpersCpuMs();
        const auto start = std::chrono::steady_clock::now();
        wxDocument* doc = manager->CreateDocument(fixture.label, wxDOC_SILENT);
        Settle();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += ProcessCpuMs() - cpuBefore;
        helpers += HelpersCpuMs() - helpersBefore;
        added += (StatusKb("VmRSS:") - before) / 1024.0;
        peak += (StatusKb("VmHWM:") - before) / 1024.0;
        if (!doc)
        {
            state.SkipWithError("the label did not open");
            break;
        }
        for (const wxImage& image : wxStaticCast(doc, LabelDocument)->GetContent().image)
            if (!image.IsOk())
                state.SkipWithError("a picture did not load");
        CloseLabel(doc);
    }
    state.counters["added_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = benchmark::Counter(peak, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu + helpers, benchmark::Counter::kAvgIterations);
    state.counters["helpers_cpu_ms"] = benchmark::Counter(helpers, benchmark::Counter::kAvgIterations);
    // Against the floor of djpeg: libjpeg-turbo decoding the five files at full size.
    state.counters["cpu_x_full_decode"] =
        benchmark::Counter((cpu + helpers) / FullDecodeFloorCpuMs(fixture), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenLabelWithFivePhotos)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseManualTime();

// Floor of the way pictures used to load: the framework decodes each file at full size.
void BM_FrameworkFullDecodeFive(benchmark::State& state)
{
    const Fixture& fixture = PhotoLabel();
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state)
        for (const wxString& path : fixture.photos)
        {
            wxImage image(path, wxBITMAP_TYPE_ANY);
            benchmark::DoNotOptimize(image.GetData());
        }
    state.counters["cpu_ms"] = benchmark::Counter(ProcessCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameworkFullDecodeFive)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The smallest of all the decoder's scales whose result still covers `atLeast`.
wxSize SmallestTurboScale(const wxSize& original, const wxSize& atLeast)
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    wxSize best = original;
    for (int i = 0; factors && i < count; ++i)
    {
        const wxSize scaled(TJSCALED(original.x, factors[i]), TJSCALED(original.y, factors[i]));
        if (scaled.x >= atLeast.x && scaled.y >= atLeast.y && scaled.x <= best.x && scaled.y <= best.y)
            best = scaled;
    }
    return best;
}

// The physical floor: libjpeg-turbo alone decoding each file, nothing reduced or
// converted, at the smallest of its scales that covers the slot (5/8 for these
// photos) or at the scale the loader picks (the full size: the library has no vector
// code for 5/8); one after another (the CPU it takes) and spread over the machine's
// cores (the wall time it can take).
void TurboScaledDecode(const wxString& path, ImageSlot slot, bool loadersScale)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    tjDecompressHeader3(decoder, bytes.data(), bytes.size(), &width, &height, &subsampling, &colourSpace);
    const wxSize held = HeldPictureSize(wxSize(width, height), LabelLayout::PictureTarget(slot));
    const wxSize scaled = loadersScale ? JpegDecodeSize(wxSize(width, height), held)
                                       : SmallestTurboScale(wxSize(width, height), held);
    std::vector<unsigned char> rgb(size_t(scaled.x) * scaled.y * 3);
    tjDecompress2(decoder, bytes.data(), bytes.size(), rgb.data(), scaled.x, 0, scaled.y, TJPF_RGB, 0);
    benchmark::DoNotOptimize(rgb.data());
    tjDestroy(decoder);
}

void BM_TurboScaledDecodeFive(benchmark::State& state)
{
    const Fixture& fixture = PhotoLabel();
    const int threads = int(state.range(0));
    const bool loadersScale = state.range(1) != 0;
    const double cpuBefore = ProcessCpuMs();
    for (auto _ : state)
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int slot = t; slot < SlotCount; slot += threads)
                    TurboScaledDecode(fixture.photos[slot], static_cast<ImageSlot>(slot), loadersScale);
            });
        for (std::thread& worker : workers)
            worker.join();
    }
    state.counters["threads"] = threads;
    state.counters["cpu_ms"] = benchmark::Counter(ProcessCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TurboScaledDecodeFive)
    ->ArgNames({"threads", "loaders_scale"})
    ->ArgsProduct({{1, int(std::max(1u, std::thread::hardware_concurrency()))}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The loader alone, without the frame: the five pictures decoded, reduced and held;
// cropped: only the part that Keep Picture Proportions draws.
void BM_LoadFivePictures(benchmark::State& state)
{
    const Fixture& fixture = PhotoLabel();
    const bool cropped = state.range(0) != 0;
    std::vector<PictureRequest> requests;
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        const auto s = static_cast<ImageSlot>(slot);
        requests.push_back({fixture.photos[slot], LabelLayout::PictureTarget(s),
                            cropped ? LabelLayout::KeptProportions(s) : PictureCrop()});
    }
    double held = 0, added = 0;
    const double cpuBefore = ProcessCpuMs() + HelpersCpuMs();
    for (auto _ : state)
    {
        const long before = StatusKb("VmRSS:");
        std::vector<wxImage> pictures;
        LoadBackgroundPictures(requests, pictures);
        added += (StatusKb("VmRSS:") - before) / 1024.0;
        held = 0;
        for (const wxImage& picture : pictures)
            held += picture.GetWidth() * double(picture.GetHeight()) * 3 / (1024 * 1024);
    }
    state.counters["held_MB"] = held;
    state.counters["added_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() + HelpersCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadFivePictures)
    ->ArgName("cropped")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
} // namespace

// The reduction every large background picture goes through once, when it is loaded:
// a 12-megapixel photo (decoded at full size) to the front's 600 dpi size.

#include "pictures/PictureFile.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
void BM_ReducePhotoToFront(benchmark::State& state)
{
    const wxSize from(4240, 2832), to(2400, 1603);
    std::vector<unsigned char> source(size_t(from.x) * from.y * 3), target(size_t(to.x) * to.y * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 7 + i / 4000);
    for (auto _ : state)
    {
        ReducePixels(source.data(), from, 3, target.data(), to);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_ReducePhotoToFront)->Unit(benchmark::kMillisecond);
} // namespace

#include "pictures/AreaReduce.h"

#include <algorithm>
#include <cstring>

namespace
{
// The pass across works on whole pixels packed into 64 bits, one 21-bit field per
// channel, so that one multiplication weighs all three channels: an 8-bit value times
// a 12-bit weight, summed over weights that add up to 4096, stays under 2^20.
constexpr int AcrossBits = 12;
constexpr int FieldBits = 21;
constexpr uint64_t FieldMask = (uint64_t(1) << FieldBits) - 1;
constexpr uint64_t AcrossHalf = uint64_t(1) << (AcrossBits - 1);
constexpr uint64_t AcrossRounding = AcrossHalf | AcrossHalf << FieldBits | AcrossHalf << (2 * FieldBits);

// One target row from a row of packed source pixels: `Taps` weighted source pixels per
// target pixel. A fixed count lets the compiler unroll the inner loop.
template <int Channels, int Taps>
void ReduceAcross(const uint64_t* row, const AreaReducer::Weights& across, int width, unsigned char* out)
{
    const int* first = across.first.data();
    const uint32_t* weights = across.weight.data();
    const int taps = Taps > 0 ? Taps : across.taps;
    for (int x = 0; x < width; ++x, out += Channels, weights += taps)
    {
        const uint64_t* in = row + first[x];
        uint64_t sum = AcrossRounding;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * in[k];
        for (int c = 0; c < Channels; ++c)
            out[c] = static_cast<unsigned char>(((sum >> (c * FieldBits)) & FieldMask) >> AcrossBits);
    }
}

template <int Channels>
void ReduceAcrossRow(const uint64_t* row, const AreaReducer::Weights& across, int width, unsigned char* out)
{
    switch (across.taps)
    {
    case 1: ReduceAcross<Channels, 1>(row, across, width, out); break;
    case 2: ReduceAcross<Channels, 2>(row, across, width, out); break;
    case 3: ReduceAcross<Channels, 3>(row, across, width, out); break;
    case 4: ReduceAcross<Channels, 4>(row, across, width, out); break;
    default: ReduceAcross<Channels, 0>(row, across, width, out); break; // very large reductions
    }
}
} // namespace

AreaReducer::Weights AreaReducer::AreaWeights(int from, int to, int bits)
{
    const uint32_t one = uint32_t(1) << bits;
    Weights w;
    w.first.resize(to);
    // In units of 1/to of a source pixel, target pixel i spans [i * from, (i + 1) * from)
    // and source pixel j spans [j * to, (j + 1) * to).
    for (int i = 0; i < to; ++i)
    {
        const long long begin = static_cast<long long>(i) * from;
        const int first = static_cast<int>(begin / to);
        const int last = static_cast<int>((begin + from - 1) / to);
        w.taps = std::max(w.taps, last - first + 1);
    }
    w.weight.assign(size_t(to) * w.taps, 0);
    for (int i = 0; i < to; ++i)
    {
        const long long begin = static_cast<long long>(i) * from;
        const long long end = begin + from;
        const int first = static_cast<int>(begin / to);
        const int last = static_cast<int>((end - 1) / to);
        w.first[i] = first;
        uint32_t* weights = w.weight.data() + size_t(i) * w.taps;
        uint32_t sum = 0;
        int largest = 0;
        for (int j = first; j <= last; ++j)
        {
            const long long overlap =
                std::min(end, static_cast<long long>(j + 1) * to) - std::max(begin, static_cast<long long>(j) * to);
            const auto weight = static_cast<uint32_t>((overlap * one + from / 2) / from);
            if (weight > weights[largest])
                largest = j - first;
            weights[j - first] = weight;
            sum += weight;
        }
        // Rounding may leave the sum a little off: the largest share takes the difference.
        weights[largest] += one - sum;
    }
    return w;
}

AreaReducer::AreaReducer(const wxSize& from, int channels, unsigned char* target, const wxSize& to, int firstRow,
                         int endRow)
    : m_from(from), m_to(to), m_channels(channels), m_target(target), m_across(AreaWeights(from.x, to.x, AcrossBits)),
      m_down(AreaWeights(from.y, to.y, WeightBits)), m_firstRow(std::clamp(firstRow, 0, to.y)),
      m_endRow(endRow < 0 ? to.y : std::clamp(endRow, m_firstRow, to.y))
{
    // The band's first source row, and one past the last source row of its last target row.
    m_sourceFirst = m_firstRow < m_endRow ? m_down.first[m_firstRow] : 0;
    m_sourceEnd = m_firstRow < m_endRow
                      ? static_cast<int>((static_cast<long long>(m_endRow) * from.y - 1) / to.y) + 1
                      : 0;
    m_sourceRow = m_sourceFirst;
    const size_t rowValues = size_t(from.x) * channels;
    // One value more than a row holds: the packing reads four values at a time.
    m_sums[0].resize(rowValues + 1);
    m_sums[1].resize(rowValues + 1);
    // The last target pixels' unused taps read zeros past the row's end.
    m_packed.assign(size_t(from.x) + m_across.taps, 0);
}

void AreaReducer::AddRow(const unsigned char* row)
{
    if (Done())
        return;
    const int j = m_sourceRow++;
    // A source row is no taller than a target row, so it falls into one or two of them;
    // the first of them may lie before the band.
    const int i = static_cast<int>(static_cast<long long>(j) * m_to.y / m_from.y);
    const bool inBand = i >= m_firstRow;
    if (inBand)
        AddToRow(i, row);
    if (i + 1 < m_endRow && m_down.first[i + 1] == j)
        AddToRow(i + 1, row);
    const bool lastOfRow = static_cast<long long>(j + 1) * m_to.y >= static_cast<long long>(i + 1) * m_from.y;
    if (lastOfRow && inBand)
        FinishRow(i);
}

void AreaReducer::AddToRow(int target, const unsigned char* row)
{
    const auto weight = static_cast<uint16_t>(
        m_down.weight[size_t(target) * m_down.taps + (m_sourceRow - 1 - m_down.first[target])]);
    const int slot = target & 1;
    uint16_t* sum = m_sums[slot].data();
    const size_t count = size_t(m_from.x) * m_channels;
    if (m_sumsRow[slot] != target)
    {
        m_sumsRow[slot] = target;
        for (size_t v = 0; v < count; ++v)
            sum[v] = static_cast<uint16_t>(weight * row[v]);
    }
    else
        for (size_t v = 0; v < count; ++v)
            sum[v] = static_cast<uint16_t>(sum[v] + weight * row[v]);
}

void AreaReducer::FinishRow(int target)
{
    const int slot = target & 1;
    const uint16_t* sum = m_sums[slot].data();
    uint64_t* packed = m_packed.data();
    constexpr uint32_t half = WeightOne / 2;
    static_assert(WeightBits == 8 && FieldBits == 21, "the packing below moves bytes for these sizes");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (m_channels == 3)
        // A pixel's three sums read as one word, rounded together, and each sum's upper
        // byte (the value) moved to its field.
        for (int x = 0; x < m_from.x; ++x, sum += 3)
        {
            uint64_t word;
            std::memcpy(&word, sum, sizeof word);
            word += uint64_t(half) | uint64_t(half) << 16 | uint64_t(half) << 32;
            packed[x] = ((word >> 8) & 0xFF) | ((word >> 3) & (uint64_t(0xFF) << FieldBits)) |
                        ((word << 2) & (uint64_t(0xFF) << (2 * FieldBits)));
        }
    else
#else
    if (m_channels == 3)
        for (int x = 0; x < m_from.x; ++x, sum += 3)
            packed[x] = uint64_t((sum[0] + half) >> WeightBits) |
                        uint64_t((sum[1] + half) >> WeightBits) << FieldBits |
                        uint64_t((sum[2] + half) >> WeightBits) << (2 * FieldBits);
    else
#endif
        for (int x = 0; x < m_from.x; ++x)
            packed[x] = (sum[x] + half) >> WeightBits;
    m_sumsRow[slot] = -1;
    unsigned char* out = m_target + size_t(target) * m_to.x * m_channels;
    if (m_channels == 3)
        ReduceAcrossRow<3>(packed, m_across, m_to.x, out);
    else
        ReduceAcrossRow<1>(packed, m_across, m_to.x, out);
}

void ReducePixels(const unsigned char* source, const wxSize& from, int channels, unsigned char* target,
                  const wxSize& to)
{
    AreaReducer reducer(from, channels, target, to);
    const size_t row = size_t(from.x) * channels;
    for (int y = 0; y < from.y; ++y)
        reducer.AddRow(source + y * row);
}

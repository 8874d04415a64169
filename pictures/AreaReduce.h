#pragma once

// Area-averaging reduction of 8-bit pixels: every source pixel counts with the share
// of it that a target pixel covers. Display-free, and safe on any thread.

#include <cstdint>
#include <vector>
#include <wx/gdicmn.h>

// Reduces a picture of `from` pixels, `channels` (1 or 3) interleaved bytes each,
// to `to` pixels, taking its source rows one after another as a decoder gives them,
// so the whole source never has to be held. `to` must not be larger than `from` in
// either direction. Target row y is written once the last source row it covers has
// been added. Shares are kept to 1/256 of a pixel down and 1/4096 across: plenty for
// the reductions of a picture to a card (up to about 8 to 1).
//
// A reducer can make a band of the target, rows firstRow to endRow - 1, from the
// source rows FirstSourceRow() to EndSourceRow() - 1, so that bands of one picture
// can be made at the same time. Neighbouring bands may share a source row.
class AreaReducer
{
public:
    AreaReducer(const wxSize& from, int channels, unsigned char* target, const wxSize& to, int firstRow = 0,
                int endRow = -1);

    // Adds the next source row (from.x pixels).
    void AddRow(const unsigned char* row);
    // The source rows the band needs, the next one to add, and whether all have been.
    int FirstSourceRow() const { return m_sourceFirst; }
    int EndSourceRow() const { return m_sourceEnd; }
    int NextSourceRow() const { return m_sourceRow; }
    bool Done() const { return m_sourceRow >= m_sourceEnd; }

    // Fixed-point weights of one direction: target pixel i takes source pixels
    // first[i] .. first[i] + taps - 1 with weights weight[i * taps ...], which add
    // up to 2^bits; unused taps weigh nothing.
    struct Weights
    {
        int taps = 0;
        std::vector<int> first;
        std::vector<uint32_t> weight;
    };
    static Weights AreaWeights(int from, int to, int bits);

private:
    void AddToRow(int target, const unsigned char* row);
    void FinishRow(int target);

    wxSize m_from, m_to;
    int m_channels;
    unsigned char* m_target;
    Weights m_across, m_down;
    // Sums of the source rows of the target rows under way (the current one and the
    // next, which a source row may share), each value scaled by WeightOne: with 8-bit
    // weights a sum fits 16 bits, and the sums vectorise well.
    static constexpr int WeightBits = 8;
    static constexpr uint32_t WeightOne = 1u << WeightBits;
    std::vector<uint16_t> m_sums[2];
    int m_sumsRow[2] = {-1, -1};
    // One summed row rounded to 8 bits a channel and packed a pixel to 64 bits for
    // the pass across, with room for the taps that run past its end.
    std::vector<uint64_t> m_packed;
    int m_firstRow, m_endRow;
    int m_sourceFirst, m_sourceEnd, m_sourceRow;
};

// Reduces a whole picture held in memory; see AreaReducer.
void ReducePixels(const unsigned char* source, const wxSize& from, int channels, unsigned char* target,
                  const wxSize& to);

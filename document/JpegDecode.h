#pragma once

// JPEG decoding with libjpeg-turbo at a reduced scale: the decoder can produce
// 1/8, 2/8, ... 7/8 of the size directly, much cheaper than the full picture. Its
// rows go straight into the reduction to the held size, so the decoded picture is
// never held whole. No framework objects are touched, so it runs on any thread.

#include <cstdlib>
#include <string>
#include <utility>
#include <wx/gdicmn.h>

// RGB pixels, three bytes each, row after row; the buffer comes from malloc so
// that a wxImage can take it over.
class RgbPixels
{
public:
    RgbPixels() = default;
    RgbPixels(const RgbPixels&) = delete;
    RgbPixels& operator=(const RgbPixels&) = delete;
    RgbPixels(RgbPixels&& other) noexcept { *this = std::move(other); }
    RgbPixels& operator=(RgbPixels&& other) noexcept;
    ~RgbPixels() { std::free(m_data); }

    // An uninitialised buffer of `size`; false when it cannot be had.
    bool Allocate(const wxSize& size);
    const wxSize& Size() const { return m_size; }
    unsigned char* Data() const { return m_data; }
    // Hands the buffer over (to be freed with free) and leaves this empty.
    unsigned char* Release();

private:
    wxSize m_size;
    unsigned char* m_data = nullptr;
};

// The smallest of the decoder's scales, in eighths (1 to 8), whose result is at least
// `atLeast` in both directions; 8 when none is smaller.
int JpegScaleEighths(const wxSize& original, const wxSize& atLeast);

// The size the decoder gives for that scale: each side scaled and rounded up.
wxSize JpegDecodeSize(const wxSize& original, const wxSize& atLeast);

// Decodes the JPEG file `fileName` (a file-system name) at the smallest scale that
// still covers HeldPictureSize(its size, target), then reduces it to exactly that
// size by area averaging. False, with `pixels` empty, on any error or warning of
// the decoder and for colour spaces it does not turn into RGB (CMYK): the caller
// then leaves the file to the framework, which reports what is wrong with it.
bool DecodeJpegFile(const std::string& fileName, const wxSize& target, RgbPixels* pixels);

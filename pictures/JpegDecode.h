#pragma once

// JPEG decoding with libjpeg-turbo at a reduced scale: the decoder can produce
// 1/8, 1/4 and 1/2 of the size directly, much cheaper than the full picture. Its
// rows go straight into the reduction to the held size, so the decoded picture is
// never held whole. No framework objects are touched, so it runs on any thread.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <wx/gdicmn.h>

#include "pictures/PictureFile.h"

// Page faults are a large part of filling a fresh picture buffer; large pages make
// them few. Only whole 2 MB pages inside the block can be large.
void AdviseLargePages(void* data, size_t size);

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

// The smallest of the decoder's fast scales, in eighths (1, 2, 4 or 8), whose result
// is at least `atLeast` in both directions; 8 when none is smaller.
int JpegScaleEighths(const wxSize& original, const wxSize& atLeast);

// The size the decoder gives for that scale: each side scaled and rounded up.
wxSize JpegDecodeSize(const wxSize& original, const wxSize& atLeast);

// The smallest of those scales at which the part of the picture that `crop` keeps is
// at least `atLeast`; JpegScaleEighths for an empty crop.
int KeptScaleEighths(const wxSize& original, const PictureCrop& crop, const wxSize& atLeast);

// Decodes the JPEG file `fileName` (a file-system name) at the smallest scale that
// still covers HeldPictureSize(its size, target), then reduces it to exactly that
// size by area averaging. With a crop, only the rows of the kept part are decoded and
// only its columns (to whole blocks) made, and the kept part is what is held at
// HeldPictureSize(its size, target). False, with `pixels` empty, on any error or warning of
// the decoder and for colour spaces it does not turn into RGB (CMYK): the caller
// then leaves the file to the framework, which reports what is wrong with it.
bool DecodeJpegFile(const std::string& fileName, const wxSize& target, RgbPixels* pixels,
                    const PictureCrop& crop = PictureCrop());

// Decodes only rows firstRow .. endRow - 1 of that held picture into `held`, which
// must already have its size (its other rows are left alone), passing over the part
// of the file above them. Bands of one file can so be decoded on several threads at
// once; together they give exactly what DecodeJpegFile gives. False, as there, on any
// error or warning, or when `held` has another size.
bool DecodeJpegBand(const std::string& fileName, const wxSize& target, int firstRow, int endRow, RgbPixels* held,
                    const PictureCrop& crop = PictureCrop());

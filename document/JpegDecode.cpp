#include "document/JpegDecode.h"

#include "document/PictureFile.h"

#include <cstdio>
#include <memory>
#include <turbojpeg.h>
#include <vector>

namespace
{
// Larger files are left to the framework's streaming decoder rather than read whole.
constexpr long MaxJpegFileBytes = 256L * 1024 * 1024;

struct TjHandleCloser
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleCloser>;

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWholeFile(const std::string& fileName, std::vector<unsigned char>* bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size <= 0 || size > MaxJpegFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    bytes->resize(size_t(size));
    return std::fread(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
}
} // namespace

RgbPixels& RgbPixels::operator=(RgbPixels&& other) noexcept
{
    if (this != &other)
    {
        std::free(m_data);
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = wxSize();
    }
    return *this;
}

bool RgbPixels::Allocate(const wxSize& size)
{
    std::free(m_data);
    m_data = nullptr;
    m_size = wxSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    m_data = static_cast<unsigned char*>(std::malloc(size_t(size.x) * size_t(size.y) * 3));
    if (!m_data)
        return false;
    m_size = size;
    return true;
}

unsigned char* RgbPixels::Release()
{
    unsigned char* data = m_data;
    m_data = nullptr;
    m_size = wxSize();
    return data;
}

wxSize JpegDecodeSize(const wxSize& original, const wxSize& atLeast)
{
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    wxSize best = original;
    for (int i = 0; factors && i < count; ++i)
    {
        const tjscalingfactor& f = factors[i];
        if (f.num > f.denom)
            continue; // the decoder can enlarge too; never wanted
        const wxSize scaled(TJSCALED(original.x, f), TJSCALED(original.y, f));
        if (scaled.x >= atLeast.x && scaled.y >= atLeast.y && scaled.x <= best.x && scaled.y <= best.y)
            best = scaled;
    }
    return best;
}

bool DecodeJpegFile(const std::string& fileName, const wxSize& target, RgbPixels* pixels)
{
    *pixels = RgbPixels();
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(fileName, &bytes))
        return false;
    TjHandle decoder(tjInitDecompress());
    if (!decoder)
        return false;
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(decoder.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colourSpace) != 0)
        return false;
    if (colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > MaxBackgroundPixels)
        return false;

    const wxSize held = HeldPictureSize(wxSize(width, height), target);
    const wxSize decoded = JpegDecodeSize(wxSize(width, height), held);
    RgbPixels full;
    if (!full.Allocate(decoded))
        return false;
    // Any warning (a truncated or damaged file) sends the file to the framework,
    // so that such files load and report exactly as they always have.
    if (tjDecompress2(decoder.get(), bytes.data(), static_cast<unsigned long>(bytes.size()), full.Data(), decoded.x,
                      0, decoded.y, TJPF_RGB, TJFLAG_STOPONWARNING) != 0)
        return false;
    bytes = std::vector<unsigned char>(); // the file's bytes are not needed while reducing

    if (decoded == held)
    {
        *pixels = std::move(full);
        return true;
    }
    RgbPixels reduced;
    if (!reduced.Allocate(held))
        return false;
    ReducePixels(full.Data(), decoded, 3, reduced.Data(), held);
    *pixels = std::move(reduced);
    return true;
}

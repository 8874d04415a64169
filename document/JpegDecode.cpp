#include "document/JpegDecode.h"

#include "document/PictureFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sys/mman.h>
#include <turbojpeg.h>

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

// Page faults are a large part of filling a fresh picture buffer; large pages make
// them few. Only whole 2 MB pages inside the block can be large.
void AdviseLargePages(void* data, size_t size)
{
    constexpr uintptr_t large = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + large - 1) & ~(large - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(large - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A passing buffer taken straight from the system and given back when it goes: the
// heap would keep such large blocks resident long after they were freed.
class MappedBuffer
{
public:
    MappedBuffer() = default;
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;
    ~MappedBuffer() { Free(); }

    bool Allocate(size_t size)
    {
        Free();
        void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return false;
        m_data = static_cast<unsigned char*>(data);
        m_size = size;
        AdviseLargePages(m_data, m_size);
        return true;
    }
    void Free()
    {
        if (m_data)
            munmap(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }
    unsigned char* Data() const { return m_data; }
    size_t Size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

bool ReadWholeFile(const std::string& fileName, MappedBuffer* bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size <= 0 || size > MaxJpegFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    return bytes->Allocate(size_t(size)) && std::fread(bytes->Data(), 1, bytes->Size(), file.get()) == bytes->Size();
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
    const size_t bytes = size_t(size.x) * size_t(size.y) * 3;
    m_data = static_cast<unsigned char*>(std::malloc(bytes));
    if (!m_data)
        return false;
    AdviseLargePages(m_data, bytes);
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
    MappedBuffer bytes;
    if (!ReadWholeFile(fileName, &bytes))
        return false;
    TjHandle decoder(tjInitDecompress());
    if (!decoder)
        return false;
    const auto byteCount = static_cast<unsigned long>(bytes.Size());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(decoder.get(), bytes.Data(), byteCount, &width, &height, &subsampling, &colourSpace) != 0)
        return false;
    if (colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK || width <= 0 || height <= 0 ||
        static_cast<long long>(width) * height > MaxBackgroundPixels)
        return false;

    const wxSize held = HeldPictureSize(wxSize(width, height), target);
    const wxSize decoded = JpegDecodeSize(wxSize(width, height), held);
    // Decoded straight into the picture's own buffer when no reduction follows.
    RgbPixels result;
    MappedBuffer passing;
    unsigned char* into = nullptr;
    if (decoded == held)
        into = result.Allocate(held) ? result.Data() : nullptr;
    else
        into = passing.Allocate(size_t(decoded.x) * decoded.y * 3) ? passing.Data() : nullptr;
    if (!into)
        return false;
    // Any warning (a truncated or damaged file) sends the file to the framework,
    // so that such files load and report exactly as they always have.
    if (tjDecompress2(decoder.get(), bytes.Data(), byteCount, into, decoded.x, 0, decoded.y, TJPF_RGB,
                      TJFLAG_STOPONWARNING) != 0)
        return false;
    bytes.Free();
    decoder.reset();

    if (decoded != held)
    {
        if (!result.Allocate(held))
            return false;
        ReducePixels(passing.Data(), decoded, 3, result.Data(), held);
    }
    *pixels = std::move(result);
    return true;
}

#include "pictures/JpegDecode.h"

#include "pictures/AreaReduce.h"
#include "pictures/PictureFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/mman.h>
#include <vector>
// After <cstdio> and <cstddef>: the library's header uses FILE and size_t.
#include <jpeglib.h>

namespace
{
// Rows asked of the decoder at a time.
constexpr int RowBatch = 16;

wxSize ScaledSize(const wxSize& original, int eighths)
{
    // As the decoder rounds: up.
    return wxSize(static_cast<int>((static_cast<long long>(original.x) * eighths + 7) / 8),
                  static_cast<int>((static_cast<long long>(original.y) * eighths + 7) / 8));
}

// The library reports errors and warnings through these; both end the decoding, so
// that a damaged file goes to the framework, which reads and reports it as it always has.
struct DecodeErrors
{
    jpeg_error_mgr manager; // first, so the library's pointer to it is one to this
    std::jmp_buf escape;
};

[[noreturn]] void StopOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<DecodeErrors*>(info->err)->escape, 1);
}

void StopOnWarning(j_common_ptr info, int level)
{
    if (level < 0) // a warning; higher levels are trace messages
        std::longjmp(reinterpret_cast<DecodeErrors*>(info->err)->escape, 1);
}

// One decoding. All its state lives here rather than in the function that sets the
// jump point, so nothing there changes between the jump point and a jump back.
class JpegFileDecoder
{
public:
    explicit JpegFileDecoder(std::FILE* file) : m_file(file)
    {
        m_info.err = jpeg_std_error(&m_errors.manager);
        m_errors.manager.error_exit = StopOnError;
        m_errors.manager.emit_message = StopOnWarning;
    }
    JpegFileDecoder(const JpegFileDecoder&) = delete;
    JpegFileDecoder& operator=(const JpegFileDecoder&) = delete;
    ~JpegFileDecoder()
    {
        if (m_created)
            jpeg_destroy_decompress(&m_info);
        std::fclose(m_file);
    }

    // Target rows firstRow .. endRow - 1 into `held`; an empty `held` is first made the
    // whole held picture.
    bool Decode(const wxSize& target, const PictureCrop& crop, int firstRow, int endRow, RgbPixels* held);

private:
    bool Steps(const wxSize& target, const PictureCrop& crop, int firstRow, int endRow, RgbPixels* held);
    bool ReadRows(int sourceFirst, int sourceEnd, RgbPixels* held);

    std::FILE* m_file;
    jpeg_decompress_struct m_info{};
    DecodeErrors m_errors{};
    bool m_created = false;
    wxSize m_decoded, m_held;
    // The part of the decoded picture that is kept; the decoder's rows start
    // m_skipColumns left of it and are m_rowWidth pixels wide.
    wxRect m_keep;
    int m_skipColumns = 0, m_rowWidth = 0;
    std::optional<AreaReducer> m_reducer;
    std::vector<unsigned char> m_rows;
};

bool JpegFileDecoder::Decode(const wxSize& target, const PictureCrop& crop, int firstRow, int endRow,
                             RgbPixels* held)
{
    // The library's errors jump back here, past the frames of the steps, which hold
    // nothing that needs destroying.
    if (setjmp(m_errors.escape) != 0)
        return false;
    return Steps(target, crop, firstRow, endRow, held);
}

bool JpegFileDecoder::Steps(const wxSize& target, const PictureCrop& crop, int firstRow, int endRow,
                            RgbPixels* held)
{
    jpeg_create_decompress(&m_info);
    m_created = true;
    jpeg_stdio_src(&m_info, m_file);
    if (jpeg_read_header(&m_info, TRUE) != JPEG_HEADER_OK)
        return false;
    const wxSize original(static_cast<int>(m_info.image_width), static_cast<int>(m_info.image_height));
    if (m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK || original.x <= 0 ||
        original.y <= 0 || static_cast<long long>(original.x) * original.y > MaxBackgroundPixels)
        return false;

    m_held = HeldPictureSize(KeptPicturePart(original, crop).GetSize(), target);
    const int eighths = KeptScaleEighths(original, crop, m_held);
    m_info.scale_num = static_cast<unsigned>(eighths);
    m_info.scale_denom = 8;
    m_info.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&m_info);
    m_decoded = wxSize(static_cast<int>(m_info.output_width), static_cast<int>(m_info.output_height));
    if (m_info.output_components != 3 || m_decoded != ScaledSize(original, eighths))
        return false;
    m_keep = KeptPicturePart(m_decoded, crop);
    if (m_keep.width < m_held.x || m_keep.height < m_held.y)
        return false;
    if (!held->Data() && !held->Allocate(m_held))
        return false;
    endRow = std::min(endRow, m_held.y);
    if (held->Size() != m_held || firstRow < 0 || firstRow >= endRow)
        return false;

    int sourceFirst = firstRow, sourceEnd = endRow;
    if (m_keep.GetSize() != m_held)
    {
        m_reducer.emplace(m_keep.GetSize(), 3, held->Data(), m_held, firstRow, endRow);
        sourceFirst = m_reducer->FirstSourceRow();
        sourceEnd = m_reducer->EndSourceRow();
    }
    jpeg_start_decompress(&m_info);
    m_rowWidth = m_decoded.x;
    if (m_keep.width < m_decoded.x)
    {
        // Only the columns kept are decoded; the decoder widens them to whole blocks.
        JDIMENSION x = JDIMENSION(m_keep.x), width = JDIMENSION(m_keep.width);
        jpeg_crop_scanline(&m_info, &x, &width);
        m_skipColumns = m_keep.x - int(x);
        m_rowWidth = int(m_info.output_width);
        if (m_skipColumns < 0 || m_skipColumns + m_keep.width > m_rowWidth)
            return false;
    }
    if (m_reducer || m_keep.width < m_decoded.x)
        m_rows.resize(size_t(m_rowWidth) * 3 * RowBatch);
    if (!ReadRows(m_keep.y + sourceFirst, m_keep.y + sourceEnd, held))
        return false;
    // A band that ends early leaves the rest of the file unread.
    if (m_info.output_scanline < m_info.output_height)
        jpeg_abort_decompress(&m_info);
    else
        jpeg_finish_decompress(&m_info);
    return true;
}

bool JpegFileDecoder::ReadRows(int sourceFirst, int sourceEnd, RgbPixels* held)
{
    // Rows above the band are passed over without being made.
    while (m_info.output_scanline < JDIMENSION(sourceFirst))
        if (jpeg_skip_scanlines(&m_info, JDIMENSION(sourceFirst) - m_info.output_scanline) == 0)
            return false;
    const size_t rowBytes = size_t(m_rowWidth) * 3;
    const size_t keptBytes = size_t(m_keep.width) * 3;
    const size_t skipBytes = size_t(m_skipColumns) * 3;
    JSAMPROW rows[RowBatch];
    while (m_info.output_scanline < JDIMENSION(sourceEnd))
    {
        const JDIMENSION at = m_info.output_scanline;
        // Rows decoded whole and held unreduced go straight into the held picture.
        unsigned char* into = m_rows.empty() ? held->Data() + (at - JDIMENSION(m_keep.y)) * rowBytes : m_rows.data();
        for (int r = 0; r < RowBatch; ++r)
            rows[r] = into + r * rowBytes;
        const JDIMENSION wanted = std::min<JDIMENSION>(RowBatch, JDIMENSION(sourceEnd) - at);
        const JDIMENSION got = jpeg_read_scanlines(&m_info, rows, wanted);
        if (got == 0)
            return false; // suspended: the file ended early
        for (JDIMENSION r = 0; r < got; ++r)
        {
            if (m_reducer)
                m_reducer->AddRow(rows[r] + skipBytes);
            else if (!m_rows.empty())
                std::memcpy(held->Data() + (at + r - JDIMENSION(m_keep.y)) * keptBytes, rows[r] + skipBytes,
                            keptBytes);
        }
    }
    return true;
}
} // namespace

void AdviseLargePages(void* data, size_t size)
{
    constexpr uintptr_t large = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + large - 1) & ~(large - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(large - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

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

int JpegScaleEighths(const wxSize& original, const wxSize& atLeast)
{
    // Only the scales whose inverse transforms the library has in vector code: the
    // others (3/8, 5/8, ...) take longer to decode than the full size does.
    for (int eighths : {1, 2, 4})
    {
        const wxSize scaled = ScaledSize(original, eighths);
        if (scaled.x >= atLeast.x && scaled.y >= atLeast.y)
            return eighths;
    }
    return 8;
}

wxSize JpegDecodeSize(const wxSize& original, const wxSize& atLeast)
{
    return ScaledSize(original, JpegScaleEighths(original, atLeast));
}

int KeptScaleEighths(const wxSize& original, const PictureCrop& crop, const wxSize& atLeast)
{
    for (int eighths : {1, 2, 4})
    {
        const wxSize kept = KeptPicturePart(ScaledSize(original, eighths), crop).GetSize();
        if (kept.x >= atLeast.x && kept.y >= atLeast.y)
            return eighths;
    }
    return 8;
}

bool DecodeJpegFile(const std::string& fileName, const wxSize& target, RgbPixels* pixels, const PictureCrop& crop)
{
    *pixels = RgbPixels();
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    RgbPixels held;
    JpegFileDecoder decoder(file);
    if (!decoder.Decode(target, crop, 0, std::numeric_limits<int>::max(), &held))
        return false;
    *pixels = std::move(held);
    return true;
}

bool DecodeJpegBand(const std::string& fileName, const wxSize& target, int firstRow, int endRow, RgbPixels* held,
                    const PictureCrop& crop)
{
    if (!held->Data())
        return false;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
        return false;
    JpegFileDecoder decoder(file);
    return decoder.Decode(target, crop, firstRow, endRow, held);
}

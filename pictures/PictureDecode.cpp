/*
 * Turns a picture file into an image reduced towards a target size, after checking what the file
 * is and how large it claims to be. Examine asks the registered wxImage handlers for the type and
 * reads the dimensions from the header, so an oversized picture is turned away before its pixels
 * are decoded. JPEG files go to the scaled decoder first, in bands on several threads where that
 * is possible; other formats, and JPEGs it gives up on, go through wxImage and ReducePicture.
 * ServePictureRequests runs this as a loop over jobs, answering each with a line and, on success,
 * the raw pixels. RegisterPictureFormats has to come first, and as two file-wide flags belong to
 * the picture in hand, a process should decode one picture at a time.
 */
#include "pictures/PictureDecode.h"

#include "helper/HelperProcess.h"
#include "pictures/JpegDecode.h"
#include "pictures/PictureFile.h"

#include <wx/file.h>
#include <wx/imaggif.h>
#include <wx/imagpcx.h>
#include <wx/imagpng.h>
#include <wx/imagpnm.h>
#include <wx/imagtga.h>
#include <wx/imagtiff.h>
#include <wx/imagxpm.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{
// Both flags have a type that a signal handler may write. DecodePictureFile clears them before
// each picture.
volatile std::sig_atomic_t memoryShort = 0;
volatile std::sig_atomic_t assertFailed = 0;

// Random access to the first bytes of a picture file.
class HeaderReader
{
public:
    // Keeps a reference only: the stream must outlive the reader, and its position is moved by
    // every read.
    explicit HeaderReader(wxInputStream& in) : m_in(in) {}

    // Seeks before each read, so calls may come in any order. False when fewer than `count` bytes
    // are there; the buffer may then be partly filled.
    bool Bytes(wxFileOffset at, void* buffer, size_t count)
    {
        if (at < 0 || m_in.SeekI(at) == wxInvalidOffset)
            return false;
        m_in.Read(buffer, count);
        return m_in.LastRead() == count;
    }
    bool U8(wxFileOffset at, unsigned& value)
    {
        unsigned char b;
        if (!Bytes(at, &b, 1))
            return false;
        value = b;
        return true;
    }
    // Unsigned integer of `size` bytes (up to 8), little or big endian.
    bool Uint(wxFileOffset at, int size, bool littleEndian, unsigned long long& value)
    {
        unsigned char b[8];
        if (!Bytes(at, b, size))
            return false;
        value = 0;
        // Takes the most significant byte first. For the little-endian bytes 34 12 it reads b[1],
        // then b[0], which gives 0x1234.
        for (int i = 0; i < size; ++i)
            value = (value << 8) | b[littleEndian ? size - 1 - i : i];
        return true;
    }

private:
    wxInputStream& m_in;
};

// A PNG stream starting at `at` (a whole file, or one inside an icon).
bool PngSize(HeaderReader& r, wxFileOffset at, long long* w, long long* h)
{
    unsigned long long width, height;
    char chunk[4];
    // After the 8-byte signature comes the first chunk: its length at 8, its type at 12, then
    // width and height, big endian. PNG requires that chunk to be IHDR.
    if (!r.Bytes(at + 12, chunk, 4) || std::memcmp(chunk, "IHDR", 4) != 0)
        return false;
    if (!r.Uint(at + 16, 4, false, width) || !r.Uint(at + 20, 4, false, height))
        return false;
    *w = width;
    *h = height;
    return true;
}

// `sequential` tells whether the picture is coded top to bottom in one pass (baseline or
// extended sequential), so that its lower part can be decoded without the upper.
bool JpegSize(HeaderReader& r, long long* w, long long* h, bool* sequential)
{
    wxFileOffset at = 2; // past SOI
    // The bounds on segments and stray bytes end the search in a file that never comes to a frame
    // header.
    for (int segments = 0; segments < 10000; ++segments)
    {
        unsigned b;
        // The decoder passes over stray bytes before a marker, so the frame header
        // is looked for past them too.
        for (int stray = 0;; ++stray)
        {
            if (!r.U8(at, b) || stray > 65536)
                return false;
            if (b == 0xFF)
                break;
            ++at;
        }
        // Markers may be preceded by any number of fill bytes.
        do
        {
            if (!r.U8(++at, b))
                return false;
        } while (b == 0xFF);
        const unsigned marker = b;
        // Now at the two length bytes, if the marker has any.
        ++at;
        if (marker == 0x00)
            continue; // a stuffed byte among the stray ones
        // These markers stand alone, so the next one is looked for directly behind them; reading a
        // length here would jump to a wrong place.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD9 || marker == 0xDA)
            return false; // end of image or scan data before any frame header
        unsigned long long length;
        // The length counts its own two bytes, so a smaller value cannot be right.
        if (!r.Uint(at, 2, false, length) || length < 2)
            return false;
        // C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditions).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // Behind the length stands one byte of sample precision, then the height and only then
            // the width.
            unsigned long long height, width;
            if (!r.Uint(at + 3, 2, false, height) || !r.Uint(at + 5, 2, false, width))
                return false;
            *w = width;
            *h = height;
            *sequential = marker == 0xC0 || marker == 0xC1;
            return true;
        }
        // `at` is still on the length field, which the length includes, so this lands just behind
        // the segment.
        at += length;
    }
    return false;
}

bool GifSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    unsigned flags;
    if (!r.Uint(6, 2, true, width) || !r.Uint(8, 2, true, height) || !r.U8(10, flags))
        return false;
    *w = width;
    *h = height;
    // The first frame may claim more than the logical screen: take the larger.
    wxFileOffset at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    // The blocks begin after the 13-byte header and the global colour table, if bit 0x80 announces
    // one. Flags of 0xF7 mean 2 << 7 = 256 colours of three bytes, so the first block is at 13 +
    // 768 = 781.
    for (int blocks = 0; blocks < 100000; ++blocks)
    {
        unsigned kind;
        // From here on a file that ends or holds an unknown block is no failure: the logical
        // screen's size is already stored and stands.
        if (!r.U8(at, kind))
            return true;
        if (kind == 0x2C)
        {
            // The frame's offset counts too: a frame 90 wide at left 20 on a screen 100 wide gives
            // 110.
            unsigned long long left, top, fw, fh;
            if (r.Uint(at + 1, 2, true, left) && r.Uint(at + 3, 2, true, top) && r.Uint(at + 5, 2, true, fw) &&
                r.Uint(at + 7, 2, true, fh))
            {
                *w = std::max<long long>(*w, left + fw);
                *h = std::max<long long>(*h, top + fh);
            }
            return true;
        }
        if (kind != 0x21)
            return true;
        at += 2; // introducer and label, then sub-blocks up to an empty one
        unsigned size = 1;
        while (size != 0)
        {
            if (!r.U8(at, size))
                return true;
            // One length byte and the data it announces. The empty sub-block moves on by one byte
            // and ends the loop at the next block.
            at += 1 + size;
        }
    }
    return true;
}

// A device-independent bitmap's header at `at` (after a file header, or inside an icon).
bool DibSize(HeaderReader& r, wxFileOffset at, long long* w, long long* h)
{
    unsigned long long headerSize, width, height;
    if (!r.Uint(at, 4, true, headerSize))
        return false;
    // The oldest header, 12 bytes long, has 16-bit dimensions; the longer ones have 32-bit
    // dimensions.
    if (headerSize == 12)
    {
        if (!r.Uint(at + 4, 2, true, width) || !r.Uint(at + 6, 2, true, height))
            return false;
        *w = width;
        *h = height;
        return true;
    }
    if (headerSize < 16 || !r.Uint(at + 4, 4, true, width) || !r.Uint(at + 8, 4, true, height))
        return false;
    // Signed: a negative height means rows stored top-down.
    *w = std::llabs(static_cast<long long>(static_cast<int32_t>(width)));
    *h = std::llabs(static_cast<long long>(static_cast<int32_t>(height)));
    return true;
}

bool BmpSize(HeaderReader& r, long long* w, long long* h)
{
    // The file header before the bitmap header is 14 bytes long.
    return DibSize(r, 14, w, h);
}

bool TiffSize(HeaderReader& r, long long* w, long long* h)
{
    char order[2];
    if (!r.Bytes(0, order, 2))
        return false;
    // "II" stands for little endian, "MM" for big endian. The handler has already recognised the
    // file, so the first letter is enough.
    const bool le = order[0] == 'I';
    unsigned long long version, ifd, count;
    if (!r.Uint(2, 2, le, version))
        return false;
    // Version 43 is BigTIFF, with an 8-byte directory offset at 8, an 8-byte entry count and
    // entries of 20 bytes, against 4, 2 and 12 bytes in the classic form.
    const bool big = version == 43;
    if (big ? !r.Uint(8, 8, le, ifd) : !r.Uint(4, 4, le, ifd))
        return false;
    const int countSize = big ? 8 : 2, entrySize = big ? 20 : 12, valueAt = big ? 12 : 8;
    if (!r.Uint(ifd, countSize, le, count))
        return false;
    // -1 marks a tag not met yet; the directory has to give both. Only the first directory of the
    // file is looked at.
    long long width = -1, height = -1;
    for (unsigned long long i = 0; i < std::min<unsigned long long>(count, 4096); ++i)
    {
        const wxFileOffset entry = ifd + countSize + i * entrySize;
        unsigned long long tag, type, value;
        if (!r.Uint(entry, 2, le, tag) || !r.Uint(entry + 2, 2, le, type))
            return false;
        // Tag 256 is the width and 257 the height (ImageWidth and ImageLength).
        if (tag != 256 && tag != 257)
            continue;
        // SHORT, LONG, SSHORT, SLONG, LONG8, SLONG8.
        const int size = type == 3 || type == 8 ? 2 : type == 4 || type == 9 ? 4 : type == 16 || type == 17 ? 8 : 0;
        // A value shorter than its field stands in the field's first bytes in either byte order.
        // Reading a big-endian SHORT as four bytes would therefore give a wrong number, so the
        // type decides the size; other types are refused.
        if (size == 0 || !r.Uint(entry + valueAt, size, le, value))
            return false;
        // The cap keeps the conversion to a signed number in range. The sign tests below use the
        // value as it was read.
        long long number = static_cast<long long>(std::min<unsigned long long>(value, 1ULL << 40));
        if ((type == 8 && (value & 0x8000)) || (type == 9 && (value & 0x80000000u)) ||
            (type == 17 && (value >> 63)))
            return false; // negative
        // A tag given twice counts with its larger value: the decoder may take either.
        if (tag == 256)
            width = std::max(width, number);
        else
            height = std::max(height, number);
    }
    if (width < 0 || height < 0)
        return false;
    *w = width;
    *h = height;
    return true;
}

// Reads the decimal numbers of a text header (PNM, XPM), skipping '#' comments in PNM.
bool TextNumbers(HeaderReader& r, wxFileOffset at, bool pnmComments, long long* a, long long* b)
{
    long long values[2] = {-1, -1};
    int found = 0;
    bool inNumber = false, inComment = false;
    // Both numbers must begin within 4096 characters, comments included. From "# x", a new line
    // and "640 480" it gets 640 and 480.
    for (int i = 0; i < 4096 && found < 2; ++i)
    {
        unsigned c;
        if (!r.U8(at + i, c))
            break;
        if (inComment)
        {
            inComment = c != '\n' && c != '\r';
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            if (!inNumber)
                values[found] = 0;
            inNumber = true;
            // Capped after each digit, so that a long run of digits cannot overflow: 2^40 times
            // ten still fits easily.
            values[found] = std::min(values[found] * 10 + (c - '0'), 1LL << 40);
            continue;
        }
        if (inNumber)
        {
            // The second number ends the reading before the character behind it is judged, so
            // anything may follow it.
            inNumber = false;
            if (++found == 2)
                break;
        }
        if (pnmComments && c == '#')
            inComment = true;
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    // A number cut off by the end of the file or of the scan still counts.
    if (inNumber)
        ++found;
    if (found < 2)
        return false;
    *a = values[0];
    *b = values[1];
    return true;
}

// The numbers start right behind the first double quote, which must come within 65536 bytes.
// Inside the string '#' starts no comment, hence the false passed on.
bool XpmSize(HeaderReader& r, long long* w, long long* h)
{
    // The first string of the array holds "width height colours chars-per-pixel".
    for (int i = 0; i < 65536; ++i)
    {
        unsigned c;
        if (!r.U8(i, c))
            return false;
        if (c == '"')
            return TextNumbers(r, i + 1, false, w, h);
    }
    return false;
}

bool PcxSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long xmin, ymin, xmax, ymax;
    // The header gives the window's first and last column and row, both included: 0 to 639 is a
    // width of 640. A reversed window comes out negative or zero and is rejected by HeaderSize or
    // Examine.
    if (!r.Uint(4, 2, true, xmin) || !r.Uint(6, 2, true, ymin) || !r.Uint(8, 2, true, xmax) ||
        !r.Uint(10, 2, true, ymax))
        return false;
    *w = static_cast<long long>(xmax) - static_cast<long long>(xmin) + 1;
    *h = static_cast<long long>(ymax) - static_cast<long long>(ymin) + 1;
    return true;
}

bool TgaSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    if (!r.Uint(12, 2, true, width) || !r.Uint(14, 2, true, height))
        return false;
    *w = width;
    *h = height;
    return true;
}

// Icons and cursors hold several pictures, each a bitmap or a whole PNG stream: the
// largest of them counts, whatever the directory claims.
constexpr unsigned MaxIconEntries = 1024;

// `base` is where the icon begins: 0 in a file of its own, the frame's data in an animated cursor.
// The offsets in the directory count from there.
bool IconSize(HeaderReader& r, wxFileOffset base, long long* w, long long* h)
{
    unsigned long long reserved, type, count;
    // Type 1 is an icon, 2 a cursor. The directory follows these 6 bytes, 16 bytes an entry, with
    // the picture's offset in the last four.
    if (!r.Uint(base, 2, true, reserved) || !r.Uint(base + 2, 2, true, type) || !r.Uint(base + 4, 2, true, count) ||
        reserved != 0 || (type != 1 && type != 2) || count == 0 || count > MaxIconEntries)
        return false;
    long long width = 0, height = 0;
    for (unsigned long long i = 0; i < count; ++i)
    {
        const wxFileOffset entry = base + 6 + wxFileOffset(i) * 16;
        unsigned long long offset;
        if (!r.Uint(entry + 12, 4, true, offset))
            return false;
        const wxFileOffset image = base + wxFileOffset(offset);
        unsigned char signature[8];
        if (!r.Bytes(image, signature, 8))
            return false;
        long long ew = 0, eh = 0;
        const bool png = std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0;
        if (!(png ? PngSize(r, image, &ew, &eh) : DibSize(r, image, &ew, &eh)))
            return false;
        // A 32 by 32 icon states a height of 64, which gives (64 + 1) / 2 = 32.
        if (!png)
            eh = (eh + 1) / 2; // a bitmap in an icon is its picture and its mask, one above the other
        // Areas are compared as doubles, because two 32-bit sides can multiply to more than a long
        // long holds. If every entry is empty the size stays 0 by 0, which Examine rejects.
        if (ew * double(eh) > double(width) * double(height))
            width = ew, height = eh;
    }
    *w = width;
    *h = height;
    return true;
}

bool IcoSize(HeaderReader& r, long long* w, long long* h)
{
    return IconSize(r, 0, w, h);
}

// An animated cursor: RIFF "ACON" with its header ("anih") and its frames, icons in a
// "fram" list. Its frames are all decoded, so their number is bounded too.
bool AniSize(HeaderReader& r, long long* w, long long* h)
{
    constexpr unsigned long long MaxFrames = 1024;
    unsigned long long riffSize;
    char id[4];
    if (!r.Bytes(0, id, 4) || std::memcmp(id, "RIFF", 4) != 0 || !r.Uint(4, 4, true, riffSize) ||
        !r.Bytes(8, id, 4) || std::memcmp(id, "ACON", 4) != 0)
        return false;
    // The RIFF size counts from behind its own field, thus from byte 8.
    const wxFileOffset end = 8 + wxFileOffset(riffSize);
    bool header = false;
    unsigned long long icons = 0;
    long long width = 0, height = 0;
    wxFileOffset at = 12;
    for (int chunks = 0; at + 8 <= end && chunks < 4096; ++chunks)
    {
        unsigned long long size;
        // A chunk that cannot be read ends the walk; the header and icons found up to there
        // decide.
        if (!r.Bytes(at, id, 4) || !r.Uint(at + 4, 4, true, size))
            break;
        const wxFileOffset data = at + 8;
        if (std::memcmp(id, "anih", 4) == 0)
        {
            unsigned long long frames, steps;
            // The frame count is at 4 and the step count at 8 of the 36-byte header. Both are
            // bounded before any frame is looked at.
            if (size < 36 || !r.Uint(data + 4, 4, true, frames) || !r.Uint(data + 8, 4, true, steps) || frames == 0 ||
                frames > MaxFrames || steps > MaxFrames * 64)
                return false;
            header = true;
        }
        else if (std::memcmp(id, "LIST", 4) == 0 && r.Bytes(data, id, 4) && std::memcmp(id, "fram", 4) == 0)
        {
            // The list's first four bytes are its type, so its chunks start behind them. The test
            // above has overwritten `id` with that type, and the loop goes on using it for the
            // chunks inside.
            for (wxFileOffset in = data + 4; in + 8 <= data + wxFileOffset(size);)
            {
                unsigned long long iconSize;
                if (!r.Bytes(in, id, 4) || !r.Uint(in + 4, 4, true, iconSize))
                    return false;
                if (std::memcmp(id, "icon", 4) == 0)
                {
                    long long iw = 0, ih = 0;
                    // Each frame is a whole icon file, so one with a broken directory makes the
                    // whole cursor fail.
                    if (++icons > MaxFrames || !IconSize(r, in + 8, &iw, &ih))
                        return false;
                    if (iw * double(ih) > double(width) * double(height))
                        width = iw, height = ih;
                }
                in += 8 + wxFileOffset(iconSize) + (iconSize & 1);
            }
        }
        // RIFF chunks are padded to an even length: a chunk of 5 bytes takes up 6.
        at = data + wxFileOffset(size) + (size & 1);
    }
    if (!header || icons == 0)
        return false;
    *w = width;
    *h = height;
    return true;
}

// The handler that the loader would pick: the first registered one that recognises the data.
wxBitmapType DetectPictureType(wxInputStream& in)
{
    // The order of registration decides when several handlers accept the same data. With no
    // handlers registered, every file comes out as invalid.
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext())
    {
        auto* handler = static_cast<wxImageHandler*>(node->GetData());
        in.SeekI(0);
        if (handler->CanRead(in))
            return handler->GetType();
    }
    return wxBITMAP_TYPE_INVALID;
}

// The size of the picture `type` in `in`; false when its header is not whole.
bool HeaderSize(wxInputStream& in, wxBitmapType type, long long* width, long long* height, bool* sequential)
{
    HeaderReader reader(in);
    long long w = -1, h = -1;
    bool known = false, inOrder = false;
    switch (type)
    {
    case wxBITMAP_TYPE_PNG: known = PngSize(reader, 0, &w, &h); break;
    case wxBITMAP_TYPE_JPEG: known = JpegSize(reader, &w, &h, &inOrder); break;
    case wxBITMAP_TYPE_GIF: known = GifSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_BMP: known = BmpSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_TIFF: known = TiffSize(reader, &w, &h); break;
    // The text starts behind the two-character magic, such as P6.
    case wxBITMAP_TYPE_PNM: known = TextNumbers(reader, 2, true, &w, &h); break;
    case wxBITMAP_TYPE_XPM: known = XpmSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_PCX: known = PcxSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_TGA: known = TgaSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_ICO:
    case wxBITMAP_TYPE_CUR: known = IcoSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_ANI: known = AniSize(reader, &w, &h); break;
    // A type without a case here stays unknown and its file is reported as damaged, so a newly
    // registered format needs its own size reader as well.
    default: break;
    }
    // The caller's variables are written only when the whole header made sense.
    if (!known || w < 0 || h < 0)
        return false;
    *width = w;
    *height = h;
    // Only JpegSize ever sets this; for other types it is false.
    if (sequential)
        *sequential = inOrder;
    return true;
}

// Formats that are no background picture, told by their first bytes, so that the
// message can name them.
const char* RefusedFormat(const unsigned char* b, size_t n)
{
    using namespace std::literals;
    // The sv literals carry their length, so signatures with zero bytes in them are compared
    // whole; plain C strings would end at the first zero. A file too short for a signature does
    // not match it.
    const auto at = [&](size_t offset, std::string_view text) {
        return n >= offset + text.size() && std::memcmp(b + offset, text.data(), text.size()) == 0;
    };
    if (at(0, "FORM"sv) && (at(8, "ILBM"sv) || at(8, "PBM "sv) || at(8, "ACBM"sv) || at(8, "DEEP"sv)))
        return "IFF";
    if (at(0, "RIFF"sv) && at(8, "WEBP"sv))
        return "WebP";
    if (at(0, "8BPS"sv))
        return "Photoshop";
    if (at(4, "ftyp"sv) && (at(8, "avif"sv) || at(8, "avis"sv)))
        return "AVIF";
    if (at(4, "ftyp"sv) && (at(8, "heic"sv) || at(8, "heix"sv) || at(8, "mif1"sv) || at(8, "msf1"sv)))
        return "HEIF";
    if (at(0, "\x00\x00\x00\x0CjP  "sv) || at(0, "\xFF\x4F\xFF\x51"sv))
        return "JPEG 2000";
    if (at(0, "\xFF\x0A"sv) || at(0, "\x00\x00\x00\x0CJXL "sv))
        return "JPEG XL";
    if (at(0, "qoif"sv))
        return "QOI";
    if (at(0, "\x76\x2F\x31\x01"sv))
        return "OpenEXR";
    if (at(0, "%PDF"sv))
        return "PDF";
    // SVG is text without a fixed signature, so the tag may stand anywhere in the bytes given,
    // behind an XML declaration for instance.
    const std::string text(reinterpret_cast<const char*>(b), n);
    if (text.find("<svg") != std::string::npos)
        return "SVG";
    return nullptr;
}

// Also the answer of Examine for a file that passed its checks, before anything is decoded. The
// dimensions are left to the caller.
PictureAnswer Decoded()
{
    PictureAnswer answer;
    answer.kind = PictureAnswer::Kind::Picture;
    answer.failure = PictureAnswer::Failure::None;
    return answer;
}

PictureAnswer Failed(PictureAnswer::Failure failure)
{
    PictureAnswer answer;
    answer.kind = PictureAnswer::Kind::Failed;
    answer.failure = failure;
    return answer;
}

// The framework's handler for `type`, then the reduction.
PictureAnswer DecodeWithFramework(wxInputStream& in, wxBitmapType type, const wxSize& target, const PictureCrop& crop,
                                  wxImage* picture)
{
    // Set when a larger picture than the result has been in memory, the case in which trimming the
    // heap is worth its time.
    bool reduced = false;
    {
        // The block ends the life of `loaded` before the heap is trimmed. Without a reduction,
        // *picture shares its pixels and keeps them alive.
        wxImage loaded;
        bool ok = false;
        try
        {
            // Detection and the header checks have moved the stream.
            in.SeekI(0);
            ok = loaded.LoadFile(in, type);
        }
        catch (const std::bad_alloc&)
        {
            return Failed(PictureAnswer::Failure::Memory);
        }
        // An allocation can also fail without an exception, and LoadFile then just returns false.
        // The flag tells this case from a damaged file, so it is tested first.
        if (!ok && PictureMemoryWasShort())
            return Failed(PictureAnswer::Failure::Memory);
        if (!ok || !IsValidPicture(loaded) || assertFailed)
            return Failed(PictureAnswer::Failure::Damaged);
        // The part kept, before the reduction; the rest is let go first.
        const wxRect kept = KeptPicturePart(loaded.GetSize(), crop);
        if (kept.GetSize() != loaded.GetSize())
        {
            reduced = true;
            loaded = loaded.GetSubImage(kept);
            // The part lies within a valid picture, so an invalid result is put down to memory.
            if (!IsValidPicture(loaded))
                return Failed(PictureAnswer::Failure::Memory);
        }
        *picture = ReducePicture(loaded, target);
        reduced = reduced || picture->GetSize() != loaded.GetSize();
    }
#ifdef __GLIBC__
    // The full-size picture is gone; hand its memory back before the next one.
    if (reduced)
        malloc_trim(0);
#endif
    // ReducePicture gives back an invalid image when it cannot get its buffer.
    if (!IsValidPicture(*picture))
        return Failed(PictureAnswer::Failure::Memory);
    return Decoded();
}

// Each picture gets its own share of processor time, within the process's.
void LimitCpuForOnePicture()
{
    struct rusage usage{};
    struct rlimit now{};
    if (getrusage(RUSAGE_SELF, &usage) != 0 || getrlimit(RLIMIT_CPU, &now) != 0)
        return;
    // The limit counts the process's time since its start, so each picture's share is added to
    // what has been used. With 7.3 s of user and 1.4 s of system time this is 7 + 1 + 1 = 9, and
    // the soft limit becomes 9 plus the share, but never more than the hard limit.
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1);
    const rlimit wanted{std::min<rlim_t>(used + PictureLimits::CpuSecondsPerPicture, now.rlim_max), now.rlim_max};
    setrlimit(RLIMIT_CPU, &wanted);
}
} // namespace

void NotePictureMemoryShort()
{
    memoryShort = 1;
}

bool PictureMemoryWasShort()
{
    // Speaks of the picture now being decoded; the next one clears it.
    return memoryShort != 0;
}

void NotePictureAssert()
{
    // Makes DecodeWithFramework report the picture as damaged even when the handler claims
    // success.
    assertFailed = 1;
}

void RegisterPictureFormats()
{
    // The PNG handler stands for the whole set: later calls do nothing, and registering PNG
    // elsewhere beforehand would keep the others out.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        return;
    // In the order the program has always registered them.
    wxImage::AddHandler(new wxBMPHandler);
    // DetectPictureType asks the handlers in this order, so moving one can change which type a
    // file gets. wxImage takes ownership of them.
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    wxImage::AddHandler(new wxPCXHandler);
    wxImage::AddHandler(new wxPNMHandler);
    wxImage::AddHandler(new wxTGAHandler);
    wxImage::AddHandler(new wxTIFFHandler);
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxICOHandler);
    wxImage::AddHandler(new wxCURHandler);
    wxImage::AddHandler(new wxANIHandler);
}

namespace
{
// The checks before the decoding, on the stream of the file.
PictureAnswer Examine(wxInputStream& in, wxBitmapType* type, bool* sequential = nullptr)
{
    *type = DetectPictureType(in);
    long long width = 0, height = 0;
    if (*type == wxBITMAP_TYPE_INVALID)
    {
        unsigned char start[512];
        in.SeekI(0);
        // A shorter file fills only part of the buffer; LastRead gives RefusedFormat the number of
        // bytes that count.
        in.Read(start, sizeof start);
        const char* format = RefusedFormat(start, in.LastRead());
        if (!format)
            return Failed(PictureAnswer::Failure::NotPicture);
        PictureAnswer answer;
        answer.kind = PictureAnswer::Kind::Refused;
        answer.failure = PictureAnswer::Failure::None;
        answer.format = format;
        return answer;
    }
    // The zero tests also protect the division by the width below.
    if (!HeaderSize(in, *type, &width, &height, sequential) || width == 0 || height == 0)
        return Failed(PictureAnswer::Failure::Damaged);
    // Compared by division: a corrupt header may claim sizes whose product overflows.
    if (height > PictureLimits::MaxPixels / width)
    {
        // With a limit of 100 and a width of 30 the quotient is 3: a height of 3 (90 pixels)
        // passes, a height of 4 (120 pixels) ends here. The claimed size goes back with the
        // answer.
        PictureAnswer answer;
        answer.kind = PictureAnswer::Kind::TooLarge;
        answer.failure = PictureAnswer::Failure::None;
        answer.width = width;
        answer.height = height;
        return answer;
    }
    PictureAnswer answer = Decoded();
    // The size the header claims, not that of a reduced picture.
    answer.width = width;
    answer.height = height;
    return answer;
}
} // namespace

PictureAnswer ExaminePictureFile(int fd, wxBitmapType* type)
{
    wxLogNull quiet;
    // wxFile closes its descriptor when destroyed, but this one is the caller's. Detach below
    // gives it back, so there must be no return between the two.
    wxFile file(fd);
    wxFileInputStream in(file);
    *type = wxBITMAP_TYPE_INVALID;
    const PictureAnswer answer = in.IsOk() ? Examine(in, type) : Failed(PictureAnswer::Failure::Damaged);
    file.Detach();
    return answer;
}

namespace
{
// Bands of the held picture decoded on threads of their own; false when one fails.
bool DecodeJpegInBands(const std::string& file, const wxSize& original, const wxSize& target, const PictureCrop& crop,
                       int bands, RgbPixels* pixels)
{
    constexpr int MinBandRows = 64;
    const wxSize held = HeldPictureSize(KeptPicturePart(original, crop).GetSize(), target);
    // False here says nothing against the file: the caller decodes it in one pass instead. Four
    // bands, for example, need a held height of at least 256 rows.
    if (bands < 2 || held.y < bands * MinBandRows || !pixels->Allocate(held))
        return false;
    const std::vector<int> rows = BandRows(held.y, bands);
    // Chars and not bools: a vector of bool packs its elements into shared bytes, and threads
    // writing neighbouring ones would race.
    std::vector<char> ok(size_t(bands), 0);
    std::vector<std::thread> threads;
    try
    {
        // Band 0 is left to the calling thread. The threads share one buffer without a lock
        // because each writes only its own rows.
        for (int band = 1; band < bands; ++band)
            threads.emplace_back([&, band] {
                ok[size_t(band)] = DecodeJpegBand(file, target, rows[size_t(band)], rows[size_t(band) + 1], pixels, crop);
            });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the bands that have none are decoded here.
    }
    // The bands after the last thread started. If the second of three threads cannot be had,
    // threads.size() is 1 and bands 2 and 3 are decoded here.
    for (int band = int(threads.size()) + 1; band < bands; ++band)
        ok[size_t(band)] = DecodeJpegBand(file, target, rows[size_t(band)], rows[size_t(band) + 1], pixels, crop);
    ok[0] = DecodeJpegBand(file, target, rows[0], rows[1], pixels, crop);
    // The threads use `ok`, `rows` and the buffer by reference, so they must have ended before the
    // results are read and the function returns.
    for (std::thread& thread : threads)
        thread.join();
    return std::all_of(ok.begin(), ok.end(), [](char done) { return done != 0; });
}
} // namespace

PictureAnswer DecodePictureFile(int fd, const wxSize& target, wxImage* picture, int threads, const PictureCrop& crop)
{
    *picture = wxImage();
    // Leftovers from the previous picture would make a good one look damaged or short of memory.
    memoryShort = 0;
    assertFailed = 0;
    wxLogNull quiet; // the answer says what went wrong
    // As in ExaminePictureFile, the descriptor stays the caller's and is detached before the
    // return.
    wxFile file(fd);
    wxFileInputStream in(file);
    PictureAnswer answer = Failed(PictureAnswer::Failure::Damaged);
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    bool sequential = false;
    if (in.IsOk())
        answer = Examine(in, &type, &sequential);
    if (answer.kind == PictureAnswer::Kind::Picture)
    {
        RgbPixels pixels;
        bool decoded = false;
        if (type == wxBITMAP_TYPE_JPEG)
        {
            try
            {
                // Opening this name gives a file position of its own, so the decoders, one a
                // thread, disturb neither each other nor `in`. It also reaches the very file that
                // was examined, even if its path has since been given to another.
                const std::string name = "/proc/self/fd/" + std::to_string(fd);
                const wxSize original(int(answer.width), int(answer.height));
                // A progressive JPEG spreads every row over the whole file, so bands would each
                // have to read all of it; only sequential ones are split.
                decoded =
                    threads > 1 && sequential && DecodeJpegInBands(name, original, target, crop, threads, &pixels);
                if (!decoded)
                {
                    // Failed bands may leave a partly filled buffer; the single pass starts
                    // without it.
                    pixels = RgbPixels();
                    decoded = DecodeJpegFile(name, target, &pixels, crop);
                }
            }
            catch (const std::bad_alloc&)
            {
                // Not an answer yet: the framework's decoder gets its try and reports a shortage
                // itself.
                decoded = false;
            }
        }
        if (decoded)
        {
            // Read before Release, which resets the size. Within one call the order in which the
            // arguments are evaluated is not fixed.
            const wxSize size = pixels.Size();
            *picture = wxImage(size, pixels.Release(), false);
            // The image has taken over the malloc buffer and frees it.
            answer = IsValidPicture(*picture) ? Decoded() : Failed(PictureAnswer::Failure::Memory);
        }
        else
            answer = DecodeWithFramework(in, type, target, crop, picture);
    }
    file.Detach();
    if (answer.kind == PictureAnswer::Kind::Picture)
    {
        // Replaces the header's size by that of the picture actually held, which tells the reader
        // of an answer how many pixel bytes follow.
        answer.width = picture->GetWidth();
        answer.height = picture->GetHeight();
        answer.alpha = picture->HasAlpha();
        answer.mask = picture->HasMask();
        if (answer.mask)
        {
            answer.maskColour[0] = picture->GetMaskRed();
            answer.maskColour[1] = picture->GetMaskGreen();
            answer.maskColour[2] = picture->GetMaskBlue();
        }
    }
    else
        *picture = wxImage();
    return answer;
}

PictureAnswer DecodePicturePath(const std::string& path, const wxSize& target, wxImage* picture, int threads,
                                const PictureCrop& crop)
{
    *picture = wxImage();
    // Only looked at when no descriptor came back.
    RegularFileOpen why;
    const int fd = OpenRegularFile(path, &why);
    if (fd < 0)
        return Failed(why == RegularFileOpen::NotRegular ? PictureAnswer::Failure::NotRegular
                                                         : PictureAnswer::Failure::Unopened);
    const PictureAnswer answer = DecodePictureFile(fd, target, picture, threads, crop);
    // DecodePictureFile leaves the descriptor open, so it is closed here whatever the answer.
    close(fd);
    return answer;
}

bool ApplyPictureReaderLimits()
{
    bool ok = true;
#if !QB_ADDRESS_SANITIZER
    // A sanitized build has mapped terabytes of shadow memory before main: no bound on
    // the address space there.
    ok = LowerLimit(RLIMIT_AS, rlim_t(PictureLimits::AddressSpaceBytes), rlim_t(PictureLimits::AddressSpaceBytes));
#endif
    // The call stands before `&& ok`, so each limit is set even when an earlier one failed.
    // LimitCpuForOnePicture later moves the soft limit on from picture to picture, up to the hard
    // one.
    ok = LowerLimit(RLIMIT_CPU, rlim_t(PictureLimits::CpuSecondsPerPicture),
                    rlim_t(PictureLimits::CpuSecondsPerProcess)) &&
         ok;
    ok = LowerLimit(RLIMIT_NOFILE, rlim_t(PictureLimits::OpenFiles), rlim_t(PictureLimits::OpenFiles)) && ok;
    ok = LowerLimit(RLIMIT_CORE, 0, 0) && ok;
    // A file size limit of 0 stops writing to regular files; pipes and sockets, over which answers
    // can go, are not subject to it.
    ok = LowerLimit(RLIMIT_FSIZE, 0, 0) && ok;
    return ok;
}

int ServePictureRequests(int in, int out)
{
    PictureJobParser requests;
    // The handler's result tells how it ended: 1 when an answer could not be written, 2 for a
    // damaged request, 3 after a memory shortage, and KeepServing to wait for more bytes.
    return ServeRequests(in, [&](const char* bytes, size_t size) {
        requests.Feed(bytes, size);
        PictureJob job;
        // One read may bring part of a job or several jobs. The parser keeps what is incomplete,
        // and the loop answers all that are whole.
        for (;;)
        {
            const PictureJobParser::Result result = requests.Next(&job);
            if (result == PictureJobParser::Result::NeedMore)
                return KeepServing;
            if (result == PictureJobParser::Result::Damaged)
            {
                // After a damaged request it is unknown where the next would begin, so one failure
                // line goes out and the serving ends.
                WriteAll(out, "F\td\n", 4);
                return 2;
            }
            LimitCpuForOnePicture();
            wxImage picture;
            const PictureCrop crop{wxSize(job.narrowWidth, job.narrowHeight), wxSize(job.wideWidth, job.wideHeight)};
            const PictureAnswer answer = DecodePicturePath(job.path, wxSize(job.targetWidth, job.targetHeight),
                                                           &picture, job.threads, crop);
            const std::string line = FormatPictureAnswer(answer);
            memoryShort = 0; // from here on the answer is under way
            if (!WriteAll(out, line.data(), line.size()))
                return 1;
            if (answer.kind == PictureAnswer::Kind::Picture)
            {
                // The line with the dimensions goes first, then three bytes a pixel, then one
                // alpha byte a pixel if the line announced alpha. The other side can only count
                // the bytes in this order.
                const size_t pixels = size_t(answer.width) * size_t(answer.height);
                if (!WriteAll(out, picture.GetData(), pixels * 3) ||
                    (answer.alpha && !WriteAll(out, picture.GetAlpha(), pixels)))
                    return 1;
            }
            // The failure line has already gone out, so the requester has its answer before the
            // serving ends.
            if (answer.kind == PictureAnswer::Kind::Failed && answer.failure == PictureAnswer::Failure::Memory)
                return 3;
        }
    });
}

wxSize HeldPictureSize(const wxSize& original, const wxSize& target)
{
    // Pictures are never enlarged: one that is no larger than the target in either direction stays
    // as it is, as does any picture without a target.
    if (target.x <= 0 || target.y <= 0 || original.x <= target.x || original.y <= target.y)
        return original;
    // The side that needs the smaller reduction decides; the other follows the aspect
    // ratio, to the nearest pixel, which is never below its own target.
    const long long ow = original.x, oh = original.y, tw = target.x, th = target.y;
    // Compares the two ratios by cross-multiplying. For 4000 by 3000 and a target of 400 by 200,
    // 1200000 >= 800000, so the width is 400 and the height 2404000 / 8000 = 300.
    if (tw * oh >= th * ow)
        return wxSize(target.x, static_cast<int>((2 * oh * tw + ow) / (2 * ow)));
    // For a target of 400 by 400, 1200000 < 1600000, so the height is 400 and the width 3203000 /
    // 6000 = 533.
    return wxSize(static_cast<int>((2 * ow * th + oh) / (2 * oh)), target.y);
}

wxRect CentredCrop(const wxSize& picture, const wxSize& aspect)
{
    const wxRect whole(wxPoint(0, 0), picture);
    if (picture.x <= 0 || picture.y <= 0 || aspect.x <= 0 || aspect.y <= 0)
        return whole;
    const long long pw = picture.x, ph = picture.y, aw = aspect.x, ah = aspect.y;
    if (pw * ah > ph * aw)
    {
        // Wider than the proportions: the whole height, the middle of the width.
        const int width = int(std::clamp<long long>((ph * aw + ah / 2) / ah, 1, pw));
        // A 300 by 100 picture cut to a square keeps 100 columns starting at (300 - 100) / 2 =
        // 100. The clamp above leaves at least one column.
        return wxRect((picture.x - width) / 2, 0, width, picture.y);
    }
    // Taller than the proportions, or just right; in the latter case the division gives back the
    // full height.
    const int height = int(std::clamp<long long>((pw * ah + aw / 2) / aw, 1, ph));
    return wxRect(0, (picture.y - height) / 2, picture.x, height);
}

wxRect KeptPicturePart(const wxSize& picture, const PictureCrop& crop)
{
    if (crop.IsEmpty() || picture.x <= 0 || picture.y <= 0)
        return wxRect(wxPoint(0, 0), picture);
    // The crop holds two proportions. A picture wider than the widest loses its sides, one
    // narrower than the narrowest loses top and bottom, and one in between is kept whole.
    const long long pw = picture.x, ph = picture.y;
    // Rounded up, so that the part each rectangle draws is whole inside it.
    if (pw * crop.widest.y > ph * crop.widest.x)
    {
        const long long aw = crop.widest.x, ah = crop.widest.y;
        // For 1000 by 300 and a widest of 16 by 9 this is (4800 + 8) / 9 = 534 columns, where
        // 533.3 are needed, starting at 233.
        const int width = int(std::clamp<long long>((ph * aw + ah - 1) / ah, 1, pw));
        return wxRect((picture.x - width) / 2, 0, width, picture.y);
    }
    if (pw * crop.narrowest.y < ph * crop.narrowest.x)
    {
        const long long aw = crop.narrowest.x, ah = crop.narrowest.y;
        const int height = int(std::clamp<long long>((pw * ah + aw - 1) / aw, 1, ph));
        return wxRect(0, (picture.y - height) / 2, picture.x, height);
    }
    return wxRect(wxPoint(0, 0), picture);
}

wxImage ReducePicture(const wxImage& image, const wxSize& target)
{
    if (!IsValidPicture(image))
        return image;
    const wxSize from = image.GetSize();
    const wxSize held = HeldPictureSize(from, target);
    // Nothing to reduce: the result shares its pixels with the argument.
    if (held == from)
        return image;
    // From malloc, as wxImage frees the buffers it takes over with free.
    auto* rgb = static_cast<unsigned char*>(std::malloc(size_t(held.x) * held.y * 3));
    if (!rgb)
        return wxImage();
    ReducePixels(image.GetData(), from, 3, rgb, held);
    wxImage reduced(held, rgb, false);
    if (image.HasAlpha())
    {
        // If this fails, `reduced` already owns the colour buffer and frees it on the way out.
        auto* alpha = static_cast<unsigned char*>(std::malloc(size_t(held.x) * held.y));
        if (!alpha)
            return wxImage();
        ReducePixels(image.GetAlpha(), from, 1, alpha, held);
        reduced.SetAlpha(alpha, false);
    }
    // A wxImage mask is a colour rather than a plane of its own, so it is carried over by name and
    // not reduced.
    if (image.HasMask())
        reduced.SetMaskColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
    return reduced;
}

bool IsValidPicture(const wxImage& image)
{
    return image.IsOk() && image.GetWidth() > 0 && image.GetHeight() > 0;
}

// Reads the header only and applies no size limit, so the result can exceed what Examine accepts.
// On false the two outputs are left untouched.
bool ReadPictureSize(const wxString& path, long long* width, long long* height)
{
    wxLogNull quiet;
    wxFFileInputStream in(path);
    if (!in.IsOk())
        return false;
    const wxBitmapType type = DetectPictureType(in);
    return type != wxBITMAP_TYPE_INVALID && HeaderSize(in, type, width, height, nullptr);
}

// Passing over rows above a band costs about this share of decoding them, as the
// decoder still reads their coded data (measured on camera photos at full scale).
constexpr double PassOverCost = 0.5;

// Gives bands + 1 edges; band b has the rows from rows[b] up to, not including, rows[b + 1]. Later
// bands are shorter, because passing over the rows above them takes time as well.
std::vector<int> BandRows(int height, int bands)
{
    std::vector<int> rows{0};
    // The work of the first band, which the others are to equal. For 700 rows in 3 bands it is 350
    // / 0.875 = 400, and the edges are 0, 400, 600 and 700. The last band then costs 0.5 * 600 +
    // 100 = 400 too.
    const double share = PassOverCost * height / (1 - std::pow(1 - PassOverCost, bands));
    double at = 0;
    for (int band = 0; band + 1 < bands; ++band)
    {
        at += share * std::pow(1 - PassOverCost, band);
        rows.push_back(std::clamp(static_cast<int>(at + 0.5), rows.back() + 1, height - 1));
    }
    rows.push_back(height);
    return rows;
}

double BandCost(int bands)
{
    return bands * PassOverCost / (1 - std::pow(1 - PassOverCost, bands));
}

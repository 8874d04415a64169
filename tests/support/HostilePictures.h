#pragma once

// Picture files that crash, freeze or exhaust a decoder, made at test time: each is a
// few bytes to a megabyte on disk and claims far more once decoded.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

namespace hostilepictures
{
inline void PutBe16(std::string& s, unsigned v)
{
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}
inline void PutBe32(std::string& s, uint32_t v)
{
    PutBe16(s, v >> 16);
    PutBe16(s, v & 0xFFFF);
}
inline void PutLe16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void PutLe32(std::string& s, uint32_t v)
{
    PutLe16(s, v & 0xFFFF);
    PutLe16(s, v >> 16);
}

inline bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

// A PNM whose maxval is 0: the framework's reader divides by it.
inline std::string PnmMaxvalZero()
{
    return "P6\n4 4\n0\n" + std::string(100, '\0');
}

// A PNM header with a stray "x" in its size.
inline std::string PnmBadSize()
{
    return "P6\n26000x 26000\n255\n" + std::string(100, '\0');
}

// An IFF/ILBM picture of 888 bytes that claims 30000 x 30000 pixels.
inline std::string IffHuge()
{
    std::string s = "FORM";
    PutBe32(s, 880);
    s += "ILBM";
    s += "BMHD";
    PutBe32(s, 20);
    PutBe16(s, 30000);
    PutBe16(s, 30000);
    s += std::string(4, '\0'); // origin
    s += char(24);             // planes
    s += std::string(3, '\0'); // masking, compression, pad
    PutBe16(s, 0);             // transparent colour
    s += char(1);
    s += char(1);
    PutBe16(s, 30000);
    PutBe16(s, 30000);
    s += "BODY";
    PutBe32(s, uint32_t(888 - s.size() - 4));
    s.resize(888, '\0');
    return s;
}

// The PNG stream of a picture that claims `width` x `height` (RGBA), its header only.
inline std::string PngHeaderOnly(uint32_t width, uint32_t height)
{
    std::string s = "\x89PNG\r\n\x1a\n";
    PutBe32(s, 13);
    s += "IHDR";
    PutBe32(s, width);
    PutBe32(s, height);
    s += char(8);
    s += char(6);
    s += std::string(3, '\0');
    PutBe32(s, 0); // CRC, not checked before the decoder
    return s;
}

// An icon (type 1) or cursor (type 2) whose one picture is a PNG of `width` x `height`.
inline std::string IconWithPng(unsigned type, uint32_t width, uint32_t height)
{
    const std::string png = PngHeaderOnly(width, height) + std::string(64, '\0');
    std::string s;
    PutLe16(s, 0);
    PutLe16(s, type);
    PutLe16(s, 1);
    s += char(0); // 256 wide, as the directory can say
    s += char(0);
    s += char(0);
    s += char(0);
    PutLe16(s, 1);
    PutLe16(s, 32);
    PutLe32(s, uint32_t(png.size()));
    PutLe32(s, 22);
    return s + png;
}

// An animated cursor with the given header counts and `icons` as its frames.
inline std::string Ani(uint32_t frames, uint32_t steps, const std::vector<std::string>& icons)
{
    std::string header;
    PutLe32(header, 36);
    PutLe32(header, frames);
    PutLe32(header, steps);
    for (int i = 0; i < 4; ++i)
        PutLe32(header, 0);
    PutLe32(header, 10); // rate
    PutLe32(header, 1);  // the frames are icons
    std::string list = "fram";
    for (const std::string& icon : icons)
    {
        list += "icon";
        PutLe32(list, uint32_t(icon.size()));
        list += icon;
        if (icon.size() % 2)
            list += '\0';
    }
    std::string body = "ACON";
    body += "anih";
    PutLe32(body, uint32_t(header.size()));
    body += header;
    body += "LIST";
    PutLe32(body, uint32_t(list.size()));
    body += list;
    std::string s = "RIFF";
    PutLe32(s, uint32_t(body.size()));
    return s + body;
}

inline std::string Ani(uint32_t frames, uint32_t steps, const std::string& icon)
{
    return Ani(frames, steps, std::vector<std::string>{icon});
}

inline std::string PngChunk(const char* type, const std::string& data)
{
    std::string chunk;
    PutBe32(chunk, uint32_t(data.size()));
    const std::string body = type + data;
    chunk += body;
    PutBe32(chunk, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return chunk;
}

// A whole PNG of one grey-blue colour, RGBA, compressed row by row (small on disk).
inline std::string SolidPng(uint32_t width, uint32_t height)
{
    std::string header;
    PutBe32(header, width);
    PutBe32(header, height);
    header += char(8);
    header += char(6);
    header += std::string(3, '\0');
    std::string row(1 + size_t(width) * 4, char(0x80));
    row[0] = 0;
    std::string compressed;
    z_stream z{};
    deflateInit(&z, 6);
    std::vector<unsigned char> out(1 << 16);
    for (uint32_t y = 0; y <= height; ++y)
    {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : &row[0]);
        z.avail_in = last ? 0 : uInt(row.size());
        do
        {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", compressed) + PngChunk("IEND", "");
}

// An icon whose one picture is the PNG stream `png`.
inline std::string IconOf(const std::string& png)
{
    std::string s;
    PutLe16(s, 0);
    PutLe16(s, 1);
    PutLe16(s, 1);
    s += std::string(4, '\0');
    PutLe16(s, 1);
    PutLe16(s, 32);
    PutLe32(s, uint32_t(png.size()));
    PutLe32(s, 22);
    return s + png;
}

// An animated cursor of `frames` frames, each a picture within the size limit (100
// megapixels), that together need more memory than a picture may: all its frames are
// decoded at once.
inline std::string AniOfLargeFrames(int frames)
{
    const std::string icon = IconOf(SolidPng(10000, 10000));
    return Ani(uint32_t(frames), uint32_t(frames), std::vector<std::string>(size_t(frames), icon));
}

// A small valid icon: 2 x 2 pixels, 32 bits, as a bitmap.
inline std::string SmallIcon()
{
    std::string dib;
    PutLe32(dib, 40);
    PutLe32(dib, 2);
    PutLe32(dib, 4); // twice the height: the picture and its mask
    PutLe16(dib, 1);
    PutLe16(dib, 32);
    dib += std::string(24, '\0');
    dib += std::string(2 * 2 * 4, char(0x80));
    dib += std::string(2 * 4, '\0'); // the mask, rows of 4 bytes
    std::string s;
    PutLe16(s, 0);
    PutLe16(s, 1);
    PutLe16(s, 1);
    s += char(2);
    s += char(2);
    s += char(0);
    s += char(0);
    PutLe16(s, 1);
    PutLe16(s, 32);
    PutLe32(s, uint32_t(dib.size()));
    PutLe32(s, 22);
    return s + dib;
}

// A baseline JPEG header that claims `size` x `size`, with one stray byte before its
// frame header (which the decoder passes over with a warning).
inline std::string JpegStrayByte(unsigned size)
{
    std::string s = "\xFF\xD8";
    s += "\xFF\xE0";
    PutBe16(s, 16);
    s += std::string("JFIF\0", 5);
    s += std::string(9, '\0');
    s += char(0x42); // the stray byte
    s += "\xFF\xC0";
    PutBe16(s, 11);
    s += char(8);
    PutBe16(s, size);
    PutBe16(s, size);
    s += char(1);
    s += char(1);
    s += char(0x11);
    s += char(0);
    s += "\xFF\xD9";
    return s;
}

// A little-endian TIFF header of one IFD whose entries are (tag, type, value).
struct TiffEntry
{
    unsigned tag, type;
    uint32_t value;
};
inline std::string Tiff(const std::vector<TiffEntry>& entries)
{
    std::string s = "II*";
    s += '\0';
    PutLe32(s, 8);
    PutLe16(s, unsigned(entries.size()));
    for (const TiffEntry& e : entries)
    {
        PutLe16(s, e.tag);
        PutLe16(s, e.type);
        PutLe32(s, 1);
        if (e.type == 3 || e.type == 8)
        {
            PutLe16(s, e.value);
            PutLe16(s, 0);
        }
        else
            PutLe32(s, e.value);
    }
    PutLe32(s, 0);
    return s + std::string(256, '\0');
}
inline std::string TiffWidthTwice(uint32_t size)
{
    return Tiff({{256, 3, 10}, {256, 4, size}, {257, 4, size}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                 {273, 4, 8}, {277, 3, 1}, {278, 4, size}, {279, 4, 100}});
}
inline std::string TiffSignedSize(uint32_t size)
{
    return Tiff({{256, 9, size}, {257, 9, size}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, 8}, {277, 3, 1},
                 {278, 9, size}, {279, 4, 100}});
}

// A PNG of one pixel with a text chunk that claims 2 GB.
inline std::string PngTextBomb()
{
    std::string s = PngHeaderOnly(1, 1);
    s[8 + 8 + 8 + 1] = char(0); // grey
    PutBe32(s, 0x7FFFFF00u);
    s += "tEXt";
    s += std::string("Comment\0", 8);
    s.resize(141, 'A');
    return s;
}

// Writes JPEG entropy-coded bits, with the 0x00 stuffed after each 0xFF byte.
class JpegBits
{
public:
    explicit JpegBits(std::string& out) : m_out(out) {}
    void Put(uint32_t bits, int count)
    {
        for (int i = count - 1; i >= 0; --i)
        {
            m_byte = (m_byte << 1) | ((bits >> i) & 1);
            if (++m_count == 8)
                Flush();
        }
    }
    // Pads the last byte with ones.
    void End()
    {
        while (m_count != 0)
            Put(1, 1);
    }

private:
    void Flush()
    {
        m_out += char(m_byte);
        if (m_byte == 0xFF)
            m_out += '\0';
        m_byte = 0;
        m_count = 0;
    }
    std::string& m_out;
    unsigned m_byte = 0;
    int m_count = 0;
};

// A progressive grey JPEG of `size` x `size` pixels with one DC scan and `extraScans`
// AC scans, each a few end-of-band runs: each scan is small on disk but makes the
// decoder pass over every block of the picture again.
inline std::string ProgressiveScans(unsigned size, int extraScans)
{
    std::string s = "\xFF\xD8";
    s += "\xFF\xDB";
    PutBe16(s, 67);
    s += char(0);
    s += std::string(64, char(1));
    s += "\xFF\xC2";
    PutBe16(s, 11);
    s += char(8);
    PutBe16(s, size);
    PutBe16(s, size);
    s += char(1);
    s += char(1);
    s += char(0x11);
    s += char(0);
    // DC table 0 and AC table 0, each one code of one bit: DC difference 0, and an
    // end-of-band run of 2^14 + 14 more bits.
    for (const auto& [tableClass, symbol] : {std::pair{0x00, 0x00}, std::pair{0x10, 0xE0}})
    {
        s += "\xFF\xC4";
        PutBe16(s, 2 + 17 + 1);
        s += char(tableClass);
        s += char(1);
        s += std::string(15, '\0');
        s += char(symbol);
    }
    const uint64_t blocks = uint64_t((size + 7) / 8) * ((size + 7) / 8);
    const auto scanHeader = [&](int first, int last) {
        s += "\xFF\xDA";
        PutBe16(s, 8);
        s += char(1);
        s += char(1);
        s += char(0x00);
        s += char(first);
        s += char(last);
        s += char(0);
    };
    scanHeader(0, 0);
    {
        JpegBits bits(s);
        for (uint64_t b = 0; b < blocks; ++b)
            bits.Put(0, 1);
        bits.End();
    }
    const uint64_t runs = (blocks + 32766) / 32767;
    for (int scan = 0; scan < extraScans; ++scan)
    {
        scanHeader(1, 63);
        JpegBits bits(s);
        for (uint64_t r = 0; r < runs; ++r)
        {
            bits.Put(0, 1);
            bits.Put(0x3FFF, 14);
        }
        bits.End();
    }
    s += "\xFF\xD9";
    return s;
}
} // namespace hostilepictures

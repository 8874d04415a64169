#pragma once

// Audio files made to hurt whoever reads their tags, written at test time (they are
// large, or repetitive, or not files at all): deep nesting that overflows a recursive
// parser's stack, a compressed title that inflates to a hundred million characters,
// streams of zeros that take a scanner minutes, and a FIFO and a device named as audio.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace hostile
{
inline void PutBigEndian(std::ofstream& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.put(char(value >> shift));
}

// ID3v2's 28-bit sizes, seven bits a byte.
inline void PutSyncSafe(std::ofstream& out, uint32_t value)
{
    for (int shift = 21; shift >= 0; shift -= 7)
        out.put(char((value >> shift) & 0x7f));
}

// MPEG-1 layer III frames of silence (128 kbit/s, 44.1 kHz), enough to be an MP3.
inline void PutMpegFrames(std::ofstream& out, int count)
{
    const std::string frame = std::string("\xff\xfb\x90\x00", 4) + std::string(417 - 4, '\0');
    for (int i = 0; i < count; ++i)
        out << frame;
}

// An .m4a of `depth` 'moov' atoms, each inside the one before.
inline bool WriteNestedAtoms(const std::string& path, uint32_t depth = 66000)
{
    std::ofstream out(path, std::ios::binary);
    for (uint32_t level = 0; level < depth; ++level)
    {
        PutBigEndian(out, 8 * (depth - level));
        out << "moov";
    }
    return bool(out);
}

// An .mp3 whose ID3v2.4 tag nests `depth` chapter frames, each inside the one before.
inline bool WriteNestedChapters(const std::string& path, uint32_t depth = 22000)
{
    constexpr uint32_t frame = 10 + 2 + 16; // header, element id "c", times and offsets
    std::ofstream out(path, std::ios::binary);
    out << "ID3" << char(4) << char(0) << char(0);
    PutSyncSafe(out, frame * depth);
    for (uint32_t level = 0; level < depth; ++level)
    {
        out << "CHAP";
        PutSyncSafe(out, frame * (depth - level) - 10);
        out << std::string(2, '\0') << 'c' << '\0' << std::string(16, '\0');
    }
    PutMpegFrames(out, 40);
    return bool(out);
}

// An .mp3 whose zlib-compressed title inflates to `chars` characters (about 100 KB on disk).
inline bool WriteTitleBomb(const std::string& path, uint32_t chars = 100000000)
{
    std::string packed;
    z_stream zs{};
    if (deflateInit(&zs, 9) != Z_OK)
        return false;
    std::string chunk(1 << 20, 'A');
    chunk[0] = '\x03'; // UTF-8
    char buffer[1 << 16];
    for (uint32_t left = chars + 1; left > 0;)
    {
        const uint32_t take = std::min<uint32_t>(left, uint32_t(chunk.size()));
        left -= take;
        zs.next_in = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_in = take;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            deflate(&zs, flush);
            packed.append(buffer, sizeof buffer - zs.avail_out);
        } while (zs.avail_out == 0);
        chunk[0] = 'A';
    }
    deflateEnd(&zs);

    std::ofstream out(path, std::ios::binary);
    const uint32_t body = 4 + uint32_t(packed.size());
    out << "ID3" << char(4) << char(0) << char(0);
    PutSyncSafe(out, 10 + body);
    out << "TIT2";
    PutSyncSafe(out, body);
    out << char(0) << char(0x08 | 0x01); // compressed, with its inflated length
    PutSyncSafe(out, chars + 1);
    out << packed;
    PutMpegFrames(out, 40);
    return bool(out);
}

// A file of `bytes` zeros that takes no room on the disk.
inline bool WriteSparseZeros(const std::string& path, off_t bytes)
{
    std::ofstream(path, std::ios::binary).flush();
    return truncate(path.c_str(), bytes) == 0;
}

inline bool MakeFifo(const std::string& path)
{
    return mkfifo(path.c_str(), 0644) == 0;
}

inline bool LinkToDevZero(const std::string& path)
{
    return symlink("/dev/zero", path.c_str()) == 0;
}
} // namespace hostile

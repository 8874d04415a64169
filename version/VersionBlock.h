#pragma once

// A small version-information block of our own, embedded in the program file and
// found again by scanning the file for its marker. Plain C++ (no wx), so the
// build-time generator shares the encoder with the reader.
//
// Layout, all numbers little-endian:
//   header (20 bytes): marker (8), total size (u32, header included),
//                      format (u16, = 1), record count (u16),
//                      FNV-1a checksum (u32) of everything after the header
//   records, each starting on a 4-byte boundary:
//                      path length (u16), value type (u16), value size (u32),
//                      path (ASCII, no NUL), zero padding to 4,
//                      value, zero padding to 4
// Paths: "\" for the fixed part, "\VarFileInfo\Translation" for the table of
// language / code page pairs, "\StringFileInfo\<8 hex digits>\<Item>" for the
// string items (UTF-16, NUL-terminated).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VersionBlock
{

enum class ValueType : std::uint16_t
{
    Binary = 0,
    Text = 1, // UTF-16LE with a terminating NUL
};

struct Translation
{
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

struct StringItem
{
    std::string name;
    std::u16string value; // without the terminating NUL
};

struct StringTable
{
    Translation translation;
    std::vector<StringItem> items;
};

// The fixed part: version numbers as major, minor, patch, build.
struct FixedInfo
{
    std::array<std::uint16_t, 4> fileVersion{};
    std::array<std::uint16_t, 4> productVersion{};
};

struct Contents
{
    std::optional<FixedInfo> fixedInfo;
    std::vector<Translation> translations; // empty: the block has no translation table
    std::vector<StringTable> stringTables;
};

struct Record
{
    std::string path;
    ValueType type = ValueType::Binary;
    std::vector<unsigned char> value; // raw bytes, as stored
};

constexpr std::size_t HeaderSize = 20;
constexpr std::size_t FixedInfoSize = 16;

// "\StringFileInfo\040904b0": the folder of one translation's string items.
std::string StringTablePath(Translation translation);

// Encoders (pure). Throw std::length_error for an empty path, a path longer than
// 65535 bytes, or a block that would not fit in 4 GiB.
std::vector<unsigned char> EncodeRecords(const std::vector<Record>& records);
std::vector<unsigned char> Encode(const Contents& contents);

// The program's own block contents, from the project version.
Contents ProgramContents();

// Size of the valid block starting at data, or 0 when there is none there
// (wrong marker, lengths out of bounds, bad padding, bad checksum).
std::uint32_t ValidBlockSize(const void* data, std::size_t available);

// First valid block in the given bytes; candidates that do not validate are
// skipped. Null when there is none.
const unsigned char* FindBlock(const void* data, std::size_t size, std::uint32_t* blockSize);

// Platform operations.
// Size in bytes of the version block in the file; 0 when the file has none or
// cannot be read.
std::uint32_t GetInfoSize(const std::string& fileName);
// Copies the file's version block into buffer; false when there is none or it
// is larger than size.
bool GetInfo(const std::string& fileName, std::uint32_t size, void* buffer);
// Finds the value stored under path (compared without regard to ASCII case).
// value points into the block. length counts characters without the NUL for a
// text value, bytes otherwise. False when the path does not exist or the block
// is not valid.
bool QueryValue(const void* block, std::string_view path, const void** value, std::uint32_t* length);
// Decodes the fixed part ("\"); false when the block has none.
bool QueryFixedInfo(const void* block, FixedInfo& fixedInfo);

} // namespace VersionBlock

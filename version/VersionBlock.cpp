/*
 * Writes and reads the version block. On the way out, the contents become a flat list of path and
 * value records, which are then laid out behind a header holding size and checksum. On the way in,
 * a file is mapped and searched for the marker, each candidate is validated in full, and the first
 * good block is copied to the caller's buffer. Queries work on that copy, validate it again and
 * hand out pointers into it, so the buffer must outlive the values. Reader and writer share the
 * marker, checksum and padding helpers, and a change to the layout has to be made on both sides.
 */
#include "version/VersionBlock.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(char16_t) == 2, "text values are handed out as UTF-16");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "text values are handed out in place, which needs a little-endian host"
#endif

namespace VersionBlock
{
namespace
{

constexpr std::size_t MarkerSize = 8;
constexpr std::uint16_t FormatVersion = 1;
constexpr std::size_t RecordHeaderSize = 8;
const char TranslationPath[] = "\\VarFileInfo\\Translation";
const char FixedInfoPath[] = "\\";

// The marker is kept masked and unmasked through a volatile, so neither the
// data nor the code of a program that links this file holds the marker itself
// (the scanner would otherwise trip over it in every executable).
const unsigned char MaskedMarker[MarkerSize] = {0xD5, 0x0D, 0x1E, 0x0A, 0x19, 0x0E, 0x51, 0x56};
volatile unsigned char MarkerMask = 0x5C;

std::array<unsigned char, MarkerSize> Marker()
{
    std::array<unsigned char, MarkerSize> marker{};
    const unsigned char mask = MarkerMask;
    for (std::size_t i = 0; i < MarkerSize; ++i)
        marker[i] = MaskedMarker[i] ^ mask;
    return marker;
}

// Reads byte by byte, because a block can start at any offset in a file and `p` need not be
// aligned. The bytes 34 12 give 0x1234. The caller checks the bounds.
std::uint16_t Read16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The casts come before the shifts: a byte of 0x80 or more, promoted to int, would not fit after a
// shift by 24.
std::uint32_t Read32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(std::vector<unsigned char>& out, std::uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
}

// Overwrites four bytes that are already there, where Put32 appends. It fills in header fields
// whose values are known only at the end.
void Store32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// The multiplication wraps modulo 2^32 by design. With no bytes the result is the starting value,
// which is what a block without records carries.
std::uint32_t Checksum(const unsigned char* p, std::size_t n)
{
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i)
    {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
constexpr std::size_t Padded(std::size_t n)
{
    return (n + 3) & ~static_cast<std::size_t>(3);
}

bool AllZero(const unsigned char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only the letters A to Z, whatever the locale; other bytes must match exactly.
bool SamePath(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// One record as seen inside the block. Nothing is copied, so a view is good only while the block's
// memory is.
struct RecordView
{
    std::string_view path;
    ValueType type;
    const unsigned char* value;
    // In bytes, with a text's terminating NUL included.
    std::uint32_t size;
};

// Accepts only whole UTF-16 units with a single NUL, at the end. "Hi" takes 6 bytes: two units
// that must not be zero, then one that must. QueryValue relies on this when it derives the length
// from the size.
bool ValidText(const unsigned char* value, std::uint32_t size)
{
    if (size < 2 || size % 2 != 0)
        return false;
    const std::uint32_t chars = size / 2;
    for (std::uint32_t i = 0; i + 1 < chars; ++i)
        if (Read16(value + 2 * i) == 0)
            return false;
    return Read16(value + size - 2) == 0;
}

// Walks the records of a block whose header has been checked; f(record)
// returns true to stop. False when a record breaks the layout.
template <class F>
bool WalkRecords(const unsigned char* block, std::uint32_t total, F&& f)
{
    // The count follows the marker (8 bytes), the total size (4) and the format (2).
    const std::uint16_t count = Read16(block + 14);
    std::size_t pos = HeaderSize;
    for (std::uint16_t i = 0; i < count; ++i)
    {
        // `pos` never passes `total`, as each step forward is first checked against what is left.
        // The unsigned subtraction would otherwise wrap to a huge number and let reads run past
        // the block.
        if (total - pos < RecordHeaderSize)
            return false;
        const unsigned char* rec = block + pos;
        const std::size_t pathLength = Read16(rec);
        const std::uint16_t type = Read16(rec + 2);
        const std::size_t valueSize = Read32(rec + 4);
        pos += RecordHeaderSize;

        if (pathLength == 0 || Padded(pathLength) > total - pos)
            return false;
        const unsigned char* path = block + pos;
        // Padding must be zero, so that the same records have just one valid encoding.
        if (std::memchr(path, 0, pathLength) != nullptr || !AllZero(path + pathLength, Padded(pathLength) - pathLength))
            return false;
        pos += Padded(pathLength);

        if (Padded(valueSize) > total - pos)
            return false;
        const unsigned char* value = block + pos;
        if (!AllZero(value + valueSize, Padded(valueSize) - valueSize))
            return false;
        // An unknown type is turned away here, before the number is cast to ValueType for the
        // view.
        if (type == static_cast<std::uint16_t>(ValueType::Text))
        {
            if (!ValidText(value, static_cast<std::uint32_t>(valueSize)))
                return false;
        }
        else if (type != static_cast<std::uint16_t>(ValueType::Binary))
            return false;
        pos += Padded(valueSize);

        const RecordView view{std::string_view(reinterpret_cast<const char*>(path), pathLength),
                              static_cast<ValueType>(type), value, static_cast<std::uint32_t>(valueSize)};
        // Stopping early leaves the later records unchecked, so a caller that stops must have
        // validated the block before.
        if (f(view))
            return true;
    }
    // Bytes left over after the last record make the block invalid, even if each record was sound.
    return pos == total;
}

// Maps a whole file read-only for as long as the object lives. A failure at any step leaves null
// data and size 0, which FindBlock takes as "no block", so callers need no error check of their
// own.
class MappedFile
{
public:
    explicit MappedFile(const std::string& fileName)
    {
        if (fileName.empty())
            return;
        // Non-blocking so that naming a FIFO cannot hang the caller.
        const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        struct stat st;
        // mmap refuses a length of 0, and directories and devices have no contents to map here.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        {
            // The mapping stays valid after the descriptor is closed, so the descriptor is closed
            // below whether or not this succeeds.
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED)
            {
                m_data = p;
                m_size = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    ~MappedFile()
    {
        if (m_data)
            ::munmap(m_data, m_size);
    }
    // A copy would unmap the same memory a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

// Appends the NUL that ValidText insists on; an empty text becomes two zero bytes.
std::vector<unsigned char> Utf16Value(const std::u16string& text)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(2 * (text.size() + 1));
    for (char16_t c : text)
        Put16(bytes, static_cast<std::uint16_t>(c));
    Put16(bytes, 0);
    return bytes;
}

} // namespace

std::string StringTablePath(Translation translation)
{
    // Two 16-bit numbers give exactly eight hex digits, plus the NUL.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%04x%04x", static_cast<unsigned>(translation.language),
                  static_cast<unsigned>(translation.codePage));
    return std::string("\\StringFileInfo\\") + digits;
}

std::vector<unsigned char> EncodeRecords(const std::vector<Record>& records)
{
    // The header keeps the count in 16 bits, and a larger one would be cut off silently.
    if (records.size() > 0xFFFF)
        throw std::length_error("too many version records");
    const auto marker = Marker();
    std::vector<unsigned char> out(marker.begin(), marker.end());
    Put32(out, 0); // total size, filled in below
    Put16(out, FormatVersion);
    Put16(out, static_cast<std::uint16_t>(records.size()));
    Put32(out, 0); // checksum, filled in below

    for (const Record& record : records)
    {
        if (record.path.empty() || record.path.size() > 0xFFFF)
            throw std::length_error("version record path must be 1 to 65535 bytes");
        if (record.value.size() > 0xFFFFFFF0u)
            throw std::length_error("version record value too large");
        Put16(out, static_cast<std::uint16_t>(record.path.size()));
        Put16(out, static_cast<std::uint16_t>(record.type));
        Put32(out, static_cast<std::uint32_t>(record.value.size()));
        out.insert(out.end(), record.path.begin(), record.path.end());
        // Padding the whole output also aligns the single field, because the header's 20 bytes are
        // a multiple of 4. For the path "\" in the first record, the record header ends at 28, the
        // path at 29 and the padding at 32; a 16-byte value then ends at 48.
        out.resize(Padded(out.size()), 0);
        out.insert(out.end(), record.value.begin(), record.value.end());
        out.resize(Padded(out.size()), 0);
        if (out.size() > 0xFFFFFFFFu)
            throw std::length_error("version block too large");
    }

    // Both fields can only be filled in once the records are complete. The checksum covers nothing
    // of the header, so writing the size does not affect it.
    Store32(out.data() + MarkerSize, static_cast<std::uint32_t>(out.size()));
    Store32(out.data() + 16, Checksum(out.data() + HeaderSize, out.size() - HeaderSize));
    return out;
}

std::vector<unsigned char> Encode(const Contents& contents)
{
    std::vector<Record> records;
    // A part that is absent gets no record at all, and a query for it later finds nothing.
    if (contents.fixedInfo)
    {
        // Four file version numbers, then four product version numbers, make the 16 bytes that
        // QueryFixedInfo expects.
        Record fixed{FixedInfoPath, ValueType::Binary, {}};
        for (std::uint16_t v : contents.fixedInfo->fileVersion)
            Put16(fixed.value, v);
        for (std::uint16_t v : contents.fixedInfo->productVersion)
            Put16(fixed.value, v);
        records.push_back(std::move(fixed));
    }
    if (!contents.translations.empty())
    {
        Record table{TranslationPath, ValueType::Binary, {}};
        for (const Translation& t : contents.translations)
        {
            // Language first, then code page, 4 bytes a pair: 0x0809 and 0x04E4 are stored as 09
            // 08 E4 04.
            Put16(table.value, t.language);
            Put16(table.value, t.codePage);
        }
        records.push_back(std::move(table));
    }
    for (const StringTable& table : contents.stringTables)
    {
        const std::string prefix = StringTablePath(table.translation) + "\\";
        for (const StringItem& item : table.items)
            records.push_back(Record{prefix + item.name, ValueType::Text, Utf16Value(item.value)});
    }
    return EncodeRecords(records);
}

std::uint32_t ValidBlockSize(const void* data, std::size_t available)
{
    const auto* block = static_cast<const unsigned char*>(data);
    if (block == nullptr || available < HeaderSize)
        return 0;
    const auto marker = Marker();
    if (std::memcmp(block, marker.data(), MarkerSize) != 0)
        return 0;
    const std::uint32_t total = Read32(block + MarkerSize);
    // The size comes from the data itself, so it is checked before the checksum reads that far. It
    // may be smaller than `available`, since a block usually sits inside a larger file.
    if (total < HeaderSize || total > available || total % 4 != 0)
        return 0;
    if (Read16(block + 12) != FormatVersion)
        return 0;
    if (Read32(block + 16) != Checksum(block + HeaderSize, total - HeaderSize))
        return 0;
    // The callback never stops the walk, so success means that all records were checked and end
    // exactly at `total`.
    if (!WalkRecords(block, total, [](const RecordView&) { return false; }))
        return 0;
    return total;
}

const unsigned char* FindBlock(const void* data, std::size_t size, std::uint32_t* blockSize)
{
    const auto* begin = static_cast<const unsigned char*>(data);
    if (begin == nullptr)
        return nullptr;
    const unsigned char* end = begin + size;
    const auto marker = Marker();
    for (const unsigned char* from = begin; static_cast<std::size_t>(end - from) >= HeaderSize;)
    {
        const void* hit = ::memmem(from, static_cast<std::size_t>(end - from), marker.data(), MarkerSize);
        if (hit == nullptr)
            break;
        const auto* candidate = static_cast<const unsigned char*>(hit);
        if (const std::uint32_t n = ValidBlockSize(candidate, static_cast<std::size_t>(end - candidate)))
        {
            if (blockSize)
                *blockSize = n;
            return candidate;
        }
        // Goes on one byte further, not past the candidate's stated size, which means nothing once
        // validation has failed. A real block may begin inside that range.
        from = candidate + 1;
    }
    return nullptr;
}

std::uint32_t GetInfoSize(const std::string& fileName)
{
    const MappedFile file(fileName);
    std::uint32_t n = 0;
    // The count is taken out before the mapping goes away at the end of the function.
    return FindBlock(file.Data(), file.Size(), &n) ? n : 0;
}

bool GetInfo(const std::string& fileName, std::uint32_t size, void* buffer)
{
    if (buffer == nullptr)
        return false;
    const MappedFile file(fileName);
    std::uint32_t n = 0;
    const unsigned char* block = FindBlock(file.Data(), file.Size(), &n);
    // Fails before anything is written, so a buffer that is too small is left as it was.
    if (block == nullptr || n > size)
        return false;
    // The block has to be copied, since the mapping ends when this function returns.
    std::memcpy(buffer, block, n);
    return true;
}

bool QueryValue(const void* block, std::string_view path, const void** value, std::uint32_t* length)
{
    if (block == nullptr)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(block);
    const auto marker = Marker();
    if (std::memcmp(bytes, marker.data(), MarkerSize) != 0)
        return false;
    // The block's own size is all we know of the buffer; check it holds together.
    const std::uint32_t total = Read32(bytes + MarkerSize);
    // ValidBlockSize answers 0 for an invalid block, so a stated size of 0 would match that answer
    // and has to be ruled out separately. The caller's buffer must really hold `total` bytes.
    if (total == 0 || ValidBlockSize(bytes, total) != total)
        return false;

    bool found = false;
    // The walk's own result says nothing about a match, so `found` carries it. Of two records with
    // the same path, the first counts.
    WalkRecords(bytes, total, [&](const RecordView& record) {
        if (!SamePath(record.path, path))
            return false;
        if (value)
            *value = record.value;
        // "Hi" is stored in 6 bytes and reports 6 / 2 - 1 = 2 characters.
        if (length)
            *length = record.type == ValueType::Text ? record.size / 2 - 1 : record.size;
        found = true;
        return true;
    });
    return found;
}

bool QueryFixedInfo(const void* block, FixedInfo& fixedInfo)
{
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (!QueryValue(block, FixedInfoPath, &value, &length) || length != FixedInfoSize)
        return false;
    const auto* p = static_cast<const unsigned char*>(value);
    // The product numbers start 8 bytes in: for i = 2 the reads are at offsets 4 and 12. On
    // failure above, `fixedInfo` is left unchanged.
    for (std::size_t i = 0; i < 4; ++i)
    {
        fixedInfo.fileVersion[i] = Read16(p + 2 * i);
        fixedInfo.productVersion[i] = Read16(p + 8 + 2 * i);
    }
    return true;
}

} // namespace VersionBlock

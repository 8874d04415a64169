#pragma once

// What passes between the program and quillbox-tags, the small process that reads the
// tags of audio files (so that a file that crashes, hangs or bloats TagLib costs that
// file and nothing else). Standard library only: the helper links no wxWidgets.
//
// The program writes paths, each ended by a NUL byte; a path after the byte
// TagLimits::CoverRequest asks for the file's front cover too. The helper answers each
// with one record, a line of tab-separated fields ended by '\n':
//   R <length ms> <disc> <number> <title> <artist> <album>    the file was read
//   R ... <album> <cover bytes>'\n'<the cover's bytes>         the same, cover asked for
//                                                             (0 bytes: it has none)
//   N                                                         not audio TagLib can read
//   S <refusal>                                               refused before TagLib, why as
//                                                             one letter (TagRecord::Refusal)
//   M                                                         it needs more memory than allowed
// Texts are UTF-8, cleaned of control characters (so of tabs and line ends) and capped.

#include <cstddef>
#include <string>
#include <string_view>

namespace TagLimits
{
constexpr size_t MaxTextChars = 1000;   // characters of a title, artist or album
constexpr size_t MaxRecordBytes = 16384; // a record longer than this is damaged
constexpr size_t MaxPathBytes = 4096;    // PATH_MAX
constexpr int MaxLengthMs = 100 * 3600 * 1000; // longer is a damaged header: no known length
constexpr size_t MaxCoverBytes = 16u << 20;     // a larger embedded picture is left out
constexpr char CoverRequest = '\x01';
// The helper's own limits (setrlimit) and the program's deadlines.
constexpr unsigned long long AddressSpaceBytes = 768ull << 20;
constexpr unsigned long CpuSeconds = 120;
constexpr unsigned long OpenFiles = 32;
constexpr int FileDeadlineMs = 2000;
constexpr int ImportDeadlineMs = 120000;
// Files over this many bytes are read for their tags only, not their length: finding the
// length of a long MP3, AAC or Ogg stream means scanning it. FLAC and WAV keep their
// length in a header, and MP4 in an atom near the start or the end.
constexpr unsigned long long ScannedFormatBytes = 512ull << 20;
} // namespace TagLimits

struct TagRecord
{
    enum class Kind : char
    {
        Read = 'R',
        NotAudio = 'N',
        Refused = 'S',
        OutOfMemory = 'M',
    };
    // Why a file was refused before TagLib saw it.
    enum class Refusal : char
    {
        None = '-',
        Missing = 'm',    // it is not there, or cannot be opened
        NotRegular = 'r', // a FIFO, device, socket or folder
        TooLarge = 'l',   // over the size bound of its format, and no tags to read cheaply
    };

    Kind kind = Kind::NotAudio;
    Refusal refusal = Refusal::None;
    int lengthMs = -1;
    int disc = 0;
    int number = 0;
    std::string title, artist, album; // UTF-8
    bool coverAsked = false;
    std::string cover; // the front cover's bytes as the file holds them; empty: none
};

// The text as a record keeps it: valid UTF-8 (bad bytes become U+FFFD), control
// characters turned into spaces, runs of white space made one, trimmed, and at most
// TagLimits::MaxTextChars characters.
std::string CleanTagText(std::string_view utf8);

// One record as the helper writes it, '\n' included.
std::string FormatTagRecord(const TagRecord& record);

// Takes the helper's answer in whatever pieces the pipe gives and cuts it into records.
class TagRecordParser
{
public:
    enum class Result
    {
        Record,   // *record holds the next one
        NeedMore, // no whole record yet
        Damaged,  // the bytes are no record: the helper is not to be trusted any more
    };

    void Feed(const char* data, size_t size) { m_buffer.append(data, size); }
    Result Next(TagRecord* record);
    // Bytes of a record begun and not ended: what is left when the helper died mid-record.
    bool HasPartialRecord() const { return !m_buffer.empty(); }
    void Clear() { m_buffer.clear(); }

private:
    std::string m_buffer;
};

// Cuts the program's requests into paths: each ends with a NUL byte.
class TagRequestParser
{
public:
    void Feed(const char* data, size_t size) { m_buffer.append(data, size); }
    // False when no whole path is there yet. A path longer than MaxPathBytes comes out
    // empty (it can name no file).
    bool Next(std::string* path);

private:
    std::string m_buffer;
};

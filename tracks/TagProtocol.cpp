/*
 * Writes and reads the bytes that pass between the program and the tag process. FormatTagRecord
 * builds a record from a TagRecord, while the two parsers collect whatever Feed hands them in
 * m_buffer and cut one whole record or path off its front at each call of Next. Texts go through
 * CleanTagText on the way out, and on the way in a text is accepted only if CleanTagText would
 * leave it unchanged. So a change to the cleaning changes what the parser accepts, and both ends
 * have to follow it together.
 */
#include "tracks/TagProtocol.h"

#include "helper/HelperProcess.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace
{
// The next code point of utf8 at *pos, or -1 for a byte that starts none (skipped alone).
long NextCodePoint(std::string_view utf8, size_t* pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(*pos);
    int extra = 0;
    long cp = 0;
    long minimum = 0;
    if (lead < 0x80)
    {
        ++*pos;
        return lead;
    }
    // Leads 0xc0 and 0xc1 could only begin overlong forms, and those from 0xf5 on only values past
    // U+10FFFF, so neither has a branch here.
    if (lead >= 0xc2 && lead <= 0xdf)
        extra = 1, cp = lead & 0x1f, minimum = 0x80;
    else if (lead >= 0xe0 && lead <= 0xef)
        extra = 2, cp = lead & 0x0f, minimum = 0x800;
    else if (lead >= 0xf0 && lead <= 0xf4)
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    else
    {
        ++*pos;
        return -1;
    }
    // A sequence cut off by the end of the text costs only its lead byte here; E2 82 at the end
    // therefore comes out as two bad bytes, one call each.
    if (*pos + size_t(extra) >= utf8.size())
    {
        ++*pos;
        return -1;
    }
    for (int i = 1; i <= extra; ++i)
    {
        const unsigned char next = byte(*pos + size_t(i));
        // Only the lead is skipped, since the byte that broke the sequence may start a character
        // of its own: C3 41 gives -1 and then 'A'.
        if ((next & 0xc0) != 0x80)
        {
            ++*pos;
            return -1;
        }
        cp = (cp << 6) | (next & 0x3f);
    }
    // The shape can be right and the value still wrong: E0 80 80 is an overlong 0, ED A0 80 a
    // surrogate, and F4 90 80 80 comes to 0x110000.
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
    {
        ++*pos;
        return -1;
    }
    *pos += size_t(extra) + 1;
    return cp;
}

// Expects a code point NextCodePoint returned, or U+FFFD, and checks nothing itself. U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, long cp)
{
    if (cp < 0x80)
        out += char(cp);
    else if (cp < 0x800)
    {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    }
    else if (cp < 0x10000)
    {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
    else
    {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// The ranges also take in the plain space (0x20) and the no-break space (0xa0).
bool IsSpaceLike(long cp)
{
    // C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
    return cp <= 0x20 || (cp >= 0x7f && cp <= 0xa0) || cp == 0x2028 || cp == 0x2029;
}

// The whole text must be the number: "12a", "+5", " 5" and an empty text fail. *value may already
// have been overwritten when a number out of range makes this return false.
bool ParseNumber(std::string_view text, int low, int high, int* value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty() && *value >= low && *value <= high;
}

// A text field as CleanTagText leaves it, nothing else.
bool IsCleanText(std::string_view text)
{
    return CleanTagText(text) == text;
}
} // namespace

// White space is not written when it is met but remembered in `space`, and written as one blank
// when the next visible character comes. "\t A \n B " thus becomes "A B": the leading run is
// forgotten because out is still empty, and the final one because nothing follows it.
std::string CleanTagText(std::string_view utf8)
{
    std::string out;
    // A character takes at most four bytes in UTF-8, so this is room enough for the longest
    // result.
    out.reserve(std::min(utf8.size(), TagLimits::MaxTextChars * 4));
    size_t chars = 0;
    bool space = false;
    for (size_t pos = 0; pos < utf8.size() && chars < TagLimits::MaxTextChars;)
    {
        long cp = NextCodePoint(utf8, &pos);
        // This must come before IsSpaceLike, whose first test would take -1 for a control
        // character and turn a bad byte into a space.
        if (cp < 0)
            cp = 0xfffd;
        if (IsSpaceLike(cp))
        {
            space = !out.empty();
            continue;
        }
        if (space)
        {
            out += ' ';
            space = false;
            if (++chars == TagLimits::MaxTextChars)
                break;
        }
        AppendUtf8(out, cp);
        ++chars;
    }
    return out;
}

// Texts are cleaned here, so callers may pass them raw; a tab or line end left in one would split
// the record in the wrong place.
std::string FormatTagRecord(const TagRecord& record)
{
    std::string line(1, char(record.kind));
    if (record.kind == TagRecord::Kind::Read)
    {
        for (int number : {record.lengthMs, record.disc, record.number})
            line += '\t' + std::to_string(number);
        for (const std::string* text : {&record.title, &record.artist, &record.album})
            line += '\t' + CleanTagText(*text);
        if (record.coverAsked)
        {
            // A cover over the limit is sent as 0 bytes, which reads the same as having none. The
            // count must match the bytes that follow exactly, because the parser cuts by it.
            const bool fits = record.cover.size() <= TagLimits::MaxCoverBytes;
            line += '\t' + std::to_string(fits ? record.cover.size() : 0) + '\n';
            if (fits)
                line += record.cover;
            // The cover ends the record with no '\n' after it; one more byte would be taken for
            // the start of the next record.
            return line;
        }
    }
    else if (record.kind == TagRecord::Kind::Refused)
    {
        line += '\t';
        line += char(record.refusal);
    }
    line += '\n';
    return line;
}

// While the answer is NeedMore, nothing is taken from m_buffer and the same line is parsed again
// after the next Feed. *record is written only when a whole record has passed its checks. After
// Damaged the line may already be gone, so the buffer is no place to go on from.
TagRecordParser::Result TagRecordParser::Next(TagRecord* record)
{
    const size_t end = m_buffer.find('\n');
    // Three texts of 1000 characters take at most 12000 bytes, so a sound line stays below the
    // 16384 allowed. The limit covers the line only, not a cover behind it.
    if (end == std::string::npos)
        return m_buffer.size() > TagLimits::MaxRecordBytes ? Result::Damaged : Result::NeedMore;
    if (end > TagLimits::MaxRecordBytes)
        return Result::Damaged;
    // A copy, because the fields are views into it and m_buffer is erased before they are used.
    const std::string line = m_buffer.substr(0, end);
    const std::vector<std::string_view> fields = SplitTabs(line);
    int coverBytes = -1;
    if (fields.size() == 8 && fields[0] == "R")
    {
        // The cover's bytes follow the line; the record is whole once they are all here.
        if (!ParseNumber(fields[7], 0, int(TagLimits::MaxCoverBytes), &coverBytes))
            return Result::Damaged;
        if (m_buffer.size() - end - 1 < size_t(coverBytes))
            return Result::NeedMore;
    }
    m_buffer.erase(0, end + 1);

    TagRecord read;
    if (fields[0].size() != 1)
        return Result::Damaged;
    read.kind = TagRecord::Kind(fields[0][0]);
    switch (read.kind)
    {
    case TagRecord::Kind::Read:
        // A line of 7 fields has no cover; one of 8 gets this far only with coverBytes set above.
        // Either way fields 1 to 6 exist before they are read. A length of -1 means unknown.
        if ((fields.size() != 7 && coverBytes < 0) || !ParseNumber(fields[1], -1, TagLimits::MaxLengthMs, &read.lengthMs) ||
            !ParseNumber(fields[2], 0, 999, &read.disc) || !ParseNumber(fields[3], 0, 999, &read.number) ||
            !IsCleanText(fields[4]) || !IsCleanText(fields[5]) || !IsCleanText(fields[6]))
            return Result::Damaged;
        read.title = fields[4];
        read.artist = fields[5];
        read.album = fields[6];
        if (coverBytes >= 0)
        {
            read.coverAsked = true;
            // The line is already erased, so the cover's bytes stand at the front. They are taken
            // by count, and a '\n' among them does no harm.
            read.cover = m_buffer.substr(0, size_t(coverBytes));
            m_buffer.erase(0, size_t(coverBytes));
        }
        break;
    case TagRecord::Kind::NotAudio:
    case TagRecord::Kind::OutOfMemory:
        if (fields.size() != 1)
            return Result::Damaged;
        break;
    case TagRecord::Kind::Refused:
        if (fields.size() != 2 || fields[1].size() != 1)
            return Result::Damaged;
        read.refusal = TagRecord::Refusal(fields[1][0]);
        // Refusal::None is no valid answer here: a refused file has to carry a reason.
        if (read.refusal != TagRecord::Refusal::Missing && read.refusal != TagRecord::Refusal::NotRegular &&
            read.refusal != TagRecord::Refusal::TooLarge)
            return Result::Damaged;
        break;
    default:
        return Result::Damaged;
    }
    *record = read;
    return Result::Record;
}

// An overlong path is cut to 4097 bytes while its NUL is awaited, which keeps the buffer small yet
// still over the limit, so it comes out empty once the NUL arrives. A leading CoverRequest byte is
// left in *path for the caller to deal with.
bool TagRequestParser::Next(std::string* path)
{
    const size_t end = m_buffer.find('\0');
    if (end == std::string::npos)
    {
        // Only the length matters of a path too long to name a file.
        if (m_buffer.size() > TagLimits::MaxPathBytes)
            m_buffer.resize(TagLimits::MaxPathBytes + 1);
        return false;
    }
    *path = end > TagLimits::MaxPathBytes ? std::string() : m_buffer.substr(0, end);
    m_buffer.erase(0, end + 1);
    return true;
}

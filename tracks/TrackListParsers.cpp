/*
 * Turns the raw bytes of a playlist, CUE sheet or plain track list into entries or tracks, or into
 * one error with its line. DecodeListLines comes first and settles encoding and limits; its lines,
 * blank ones included, go to ParsePlaylist, ParseCue or ParseTextList, which take line numbers
 * from the vector index. A parsed CUE sheet then goes through CueSheetTracks, which relies on the
 * starts and file indexes ParseCue has checked. No state is kept between calls. A parser stops at
 * the first problem and may leave what it had read so far, so check its return value first.
 */
#include "tracks/TrackListParsers.h"

#include <algorithm>
#include <map>
#include <wx/intl.h>
#include <wx/strconv.h>

namespace
{
// Windows-1252 in 0x80..0x9F, where Latin-1 has control characters nobody writes in a
// playlist; the five unassigned bytes keep their Latin-1 value.
const wchar_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The fallback for bytes that are not valid UTF-8: each byte gives one character, so no input
// makes it fail. Only 0x80 to 0x9F go through the table, at index byte - 0x80; 0x85, for example,
// reads entry 5.
wxString DecodeLatin1(const char* data, size_t size)
{
    std::wstring text(size, L'\0');
    for (size_t i = 0; i < size; ++i)
    {
        // char may be signed; without the cast a byte such as 0xE9 would be negative, miss the
        // range test and widen to a wrong character.
        const auto byte = static_cast<unsigned char>(data[i]);
        text[i] = byte >= 0x80 && byte < 0xA0 ? cp1252High[byte - 0x80] : wchar_t(byte);
    }
    return wxString(text);
}

// Strict UTF-8 (no overlong forms, no surrogates); false on the first bad byte.
// (The framework's own conversion takes half a second for a few megabytes.)
bool DecodeUtf8(const char* data, size_t size, std::wstring* text)
{
    text->clear();
    // A character takes at least one byte, so size is an upper bound and the loop does not
    // reallocate.
    text->reserve(size);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = p + size;
    while (p < end)
    {
        const unsigned char lead = *p++;
        if (lead < 0x80)
        {
            text->push_back(wchar_t(lead));
            continue;
        }
        // The lead byte gives the number of continuation bytes, the first payload bits and the
        // smallest code point that needs this length. For C3 A9, more is 1 and c starts as 3; the
        // loop then makes (3 << 6) | 0x29 = 0xE9.
        int more = 0;
        char32_t c = 0, min = 0;
        if ((lead & 0xE0) == 0xC0)
            more = 1, c = lead & 0x1F, min = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            more = 2, c = lead & 0x0F, min = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            more = 3, c = lead & 0x07, min = 0x10000;
        else
            return false;
        // Checked before the loop reads ahead, so a sequence cut off by the end of the data fails
        // instead of being read past it.
        if (end - p < more)
            return false;
        for (int i = 0; i < more; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (*p & 0x3F);
        }
        // min is what rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte
        // sequence must reach.
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        text->push_back(wchar_t(c));
    }
    return true;
}

ParseError Error(int line, const wxString& problem)
{
    return ParseError{line, problem};
}

// error may be null when a caller wants only the verdict. The result is false either way, so a
// parser can report and leave in one return statement.
bool Fail(ParseError* error, int line, const wxString& problem)
{
    if (error)
        *error = Error(line, problem);
    return false;
}

bool StartsWithNoCase(const wxString& text, const wxString& prefix)
{
    return text.length() >= prefix.length() && text.Left(prefix.length()).IsSameAs(prefix, false);
}

wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// "Artist - Title" into its halves; a text without a separator is a title.
void SplitArtistTitle(const wxString& text, wxString* artist, wxString* title)
{
    // The hyphen is tried before the dashes wherever they stand, and each only at its first
    // occurrence: "A - B - C" gives artist "A" and title "B - C". A separator at position 0 has no
    // artist before it, and one with nothing after it is passed over for the next kind.
    for (const wchar_t* separator : {L" - ", L" \u2013 ", L" \u2014 "})
    {
        const size_t at = text.find(separator);
        if (at != wxString::npos && at > 0)
        {
            *artist = Trimmed(text.Left(at));
            *title = Trimmed(text.Mid(at + wxStrlen(separator)));
            if (!title->empty())
                return;
        }
    }
    artist->clear();
    *title = Trimmed(text);
}
} // namespace

wxString ListTooLargeProblem()
{
    return wxString::Format(_("the file is larger than %zu MB, far too long for a track list."),
                            TrackListLimits::MaxFileBytes / (1024 * 1024));
}

// Works in two steps, bytes to text and text to lines. A failure leaves lines empty. A blank line
// in the middle is kept as an empty string, because the parsers count lines by index. An empty
// file succeeds with no lines; it is the parsers that refuse it.
bool DecodeListLines(const std::string& bytes, std::vector<wxString>* lines, ParseError* error)
{
    using namespace TrackListLimits;
    lines->clear();
    if (bytes.size() > MaxFileBytes)
        return Fail(error, 0, ListTooLargeProblem());

    const char* data = bytes.data();
    size_t size = bytes.size();
    wxString text;
    const auto starts = [&](const char* bom, size_t n) { return size >= n && std::equal(bom, bom + n, data); };
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2))
    {
        const bool little = data[0] == '\xFF';
        wxMBConvUTF16LE le;
        wxMBConvUTF16BE be;
        const wxMBConv& conv = little ? static_cast<const wxMBConv&>(le) : static_cast<const wxMBConv&>(be);
        // UTF-16 comes in two-byte units, so an odd count after the mark cannot be right. That and
        // a failed conversion both end as empty text, which is an error unless the file holds
        // nothing but the mark.
        text = (size - 2) % 2 == 0 ? wxString(data + 2, conv, size - 2) : wxString();
        if (text.empty() && size > 2)
            return Fail(error, 0, _("the file says it is UTF-16 text but is not."));
    }
    else
    {
        if (starts("\xEF\xBB\xBF", 3))
        {
            data += 3;
            size -= 3;
        }
        // Only the lines a list may have are decoded: a huge file fails at the limit, quickly.
        size_t breaks = 0, cut = 0;
        // Stops after MaxLines + 1 line ends, one more than allowed, so that finishLine still
        // meets the excess and reports it. A CR before an LF is not counted, as the LF counts for
        // the pair. The cut falls right behind a line end or at the end of the data, so it does
        // not split a UTF-8 character.
        for (; cut < size && breaks <= size_t(MaxLines); ++cut)
            if (data[cut] == '\n' || (data[cut] == '\r' && (cut + 1 == size || data[cut + 1] != '\n')))
                ++breaks;
        size = cut;
        std::wstring wide;
        // One bad byte in the kept part sends all of it to the single-byte decoder; the two
        // encodings are not mixed within a file.
        text = DecodeUtf8(data, size, &wide) ? wxString(wide) : DecodeLatin1(data, size);
    }

    int lineNumber = 1;
    wxString line;
    const auto finishLine = [&]() -> bool {
        if (lineNumber > MaxLines)
            return Fail(error, lineNumber,
                        wxString::Format(_("a track list has at most %d lines; this one has more."), MaxLines));
        lines->push_back(line);
        line.clear();
        ++lineNumber;
        return true;
    };
    for (auto it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == '\n' || c == '\r')
        {
            // CR LF is one line end. Without skipping the LF, each line of a Windows file would be
            // followed by an empty one and the line numbers in errors would be wrong.
            if (c == '\r' && it + 1 != text.end() && *(it + 1) == '\n')
                ++it;
            if (!finishLine())
            {
                lines->clear();
                return false;
            }
            continue;
        }
        // Line ends were handled above, so tab is the only character below 0x20 that needs an
        // exception. 0xFFFE is what a byte-order mark gives with its bytes swapped.
        if ((c < 0x20 && c != '\t') || c == 0x7F || c == 0xFFFE || c == 0xFFFF)
        {
            lines->clear();
            return Fail(error, lineNumber, _("the file holds binary data, not text."));
        }
        // Tested before the append, so a line of exactly 2000 characters passes and the 2001st
        // fails.
        if (line.length() >= MaxLineLength)
        {
            lines->clear();
            return Fail(error, lineNumber,
                        wxString::Format(_("the line is longer than %zu characters."), MaxLineLength));
        }
        line += c;
    }
    // A last line without a line end still counts; text that ends in a line end gets no empty line
    // after it.
    if (!line.empty() && !finishLine())
    {
        lines->clear();
        return false;
    }
    return true;
}

// Two kinds of state live between lines: pending holds the last #EXTINF and is used up by the next
// location, while album and artist stay in force for later entries until another directive
// replaces them.
bool ParsePlaylist(const std::vector<wxString>& lines, std::vector<PlaylistEntry>* entries, ParseError* error)
{
    entries->clear();
    PlaylistEntry pending;
    wxString album, artist;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int lineNumber = int(i) + 1;
        const wxString line = Trimmed(lines[i]);
        if (line.empty())
            continue;
        if (line[0] == '#')
        {
            if (StartsWithNoCase(line, "#EXTINF:"))
            {
                // #EXTINF:<seconds>[ attributes],<Artist - Title>
                const wxString rest = line.Mid(8);
                const size_t comma = rest.find(',');
                if (comma == wxString::npos)
                    return Fail(error, lineNumber, _("#EXTINF needs a comma between the length and the title."));
                // The length ends at the first blank, so attributes after it are dropped: "215
                // key=x" gives "215".
                const wxString lengthText = rest.Left(comma).BeforeFirst(' ').BeforeFirst('\t');
                double seconds = 0;
                // Written as !(seconds < limit) so that a NaN is refused too. The limit of 360000
                // seconds also keeps the milliseconds within an int.
                if (!lengthText.ToCDouble(&seconds) || !(seconds < 100 * 3600.0))
                    return Fail(error, lineNumber,
                                wxString::Format(_("\"%s\" is not a length in seconds."), lengthText));
                // Starts from a fresh entry, so of two #EXTINF lines in a row nothing of the first
                // remains.
                pending = PlaylistEntry();
                pending.hasInfo = true;
                // Zero and negative lengths become -1, unknown. Others are rounded to the nearest
                // millisecond: 215.4 gives 215400.
                pending.lengthMs = seconds > 0 ? int(seconds * 1000 + 0.5) : -1;
                SplitArtistTitle(rest.Mid(comma + 1), &pending.artist, &pending.title);
            }
            else if (StartsWithNoCase(line, "#EXTALB:"))
                album = Trimmed(line.Mid(8));
            else if (StartsWithNoCase(line, "#EXTART:"))
                artist = Trimmed(line.Mid(8));
            continue; // other directives and comments
        }
        if (entries->size() >= TrackListLimits::MaxTracks)
            return Fail(error, lineNumber,
                        wxString::Format(_("a track list has at most %zu tracks; this one has more."),
                                         TrackListLimits::MaxTracks));
        PlaylistEntry entry = pending;
        // Reset at once, or a location without its own #EXTINF would inherit the title and length
        // of the entry before.
        pending = PlaylistEntry();
        entry.line = lineNumber;
        entry.location = line;
        entry.album = album;
        if (entry.artist.empty())
            entry.artist = artist;
        entries->push_back(entry);
    }
    if (entries->empty())
        return Fail(error, 0, _("the playlist holds no tracks."));
    return true;
}

namespace
{
// The words of a CUE line; a quoted word may hold spaces.
bool CueWords(const wxString& line, std::vector<wxString>* words)
{
    words->clear();
    size_t i = 0;
    const size_t n = line.length();
    while (i < n)
    {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        // An empty pair of quotes still gives a word, an empty one, which is why ParseCue tests
        // the name after FILE for being empty. A quotation mark inside an unquoted word is an
        // ordinary character, as only the first character is tested.
        if (line[i] == '"')
        {
            const size_t close = line.find('"', i + 1);
            if (close == wxString::npos)
                return false;
            words->push_back(line.Mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        const size_t start = i;
        while (i < n && line[i] != ' ' && line[i] != '\t')
            ++i;
        words->push_back(line.Mid(start, i - start));
    }
    return true;
}

// mm:ss:ff, with ff in CD frames (75 a second); -1 when malformed.
long CueTime(const wxString& text)
{
    const wxString mm = text.BeforeFirst(':');
    const wxString ss = text.AfterFirst(':').BeforeFirst(':');
    const wxString ff = text.AfterLast(':');
    // The colons have to be counted as well: "12:34" would give "34" for both ss and ff and pass
    // the length tests. Four digits of minutes keep the result at 44999999 frames or less, which
    // fits a 32-bit long.
    if (text.Freq(':') != 2 || mm.empty() || mm.length() > 4 || ss.length() != 2 || ff.length() != 2)
        return -1;
    // ToLong also accepts a sign, so "+5" would pass as seconds without this test.
    for (const wxString* part : {&mm, &ss, &ff})
        for (wxUniChar c : *part)
            if (c < '0' || c > '9')
                return -1;
    long m = 0, s = 0, f = 0;
    mm.ToLong(&m);
    ss.ToLong(&s);
    ff.ToLong(&f);
    if (s >= 60 || f >= 75)
        return -1;
    // For example, 03:25:40 is (3 * 60 + 25) * 75 + 40 = 15415 frames.
    return (m * 60 + s) * 75 + f;
}

// Puts an unquoted value together again: TITLE My Song arrives as three words and gives "My Song".
// Runs of blanks shrink to one space, and with no word at from the result is empty.
wxString Joined(const std::vector<wxString>& words, size_t from)
{
    wxString text;
    for (size_t i = from; i < words.size(); ++i)
        text << (i > from ? " " : "") << words[i];
    return text;
}
} // namespace

// The sheet itself is the parser's state: its last file and last track are the current ones. A
// track must get its INDEX 01 before the next TRACK or FILE or the end of the sheet, so after
// success each track has a start of 0 or more and a valid file index.
bool ParseCue(const std::vector<wxString>& lines, CueSheet* sheet, ParseError* error)
{
    *sheet = CueSheet();
    const auto missingStart = [&](const CueTrack& track) {
        return Fail(error, track.line, wxString::Format(_("track %d has no INDEX 01, so its start is not known."),
                                                        track.number));
    };
    std::vector<wxString> words;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int lineNumber = int(i) + 1;
        if (!CueWords(lines[i], &words))
            return Fail(error, lineNumber, _("a quotation mark is not closed."));
        if (words.empty())
            continue;
        const wxString command = words[0].Upper();
        // Looked up again for each line, as the push_back under TRACK may move the tracks in
        // memory.
        CueTrack* track = sheet->tracks.empty() ? nullptr : &sheet->tracks.back();
        if (command == "REM" || command == "CATALOG" || command == "CDTEXTFILE" || command == "FLAGS" ||
            command == "ISRC" || command == "PREGAP" || command == "POSTGAP" || command == "SONGWRITER")
            continue;
        if (command == "TITLE" || command == "PERFORMER")
        {
            const wxString value = Joined(words, 1);
            // Before the first TRACK these commands describe the whole sheet, after it the current
            // track.
            wxString& target = track ? (command == "TITLE" ? track->title : track->performer)
                                     : (command == "TITLE" ? sheet->title : sheet->performer);
            target = value;
        }
        else if (command == "FILE")
        {
            if (words.size() < 2 || words[1].empty())
                return Fail(error, lineNumber, _("FILE needs the name of the audio file."));
            if (track && track->start < 0)
                return missingStart(*track);
            sheet->files.push_back(words[1]);
        }
        else if (command == "TRACK")
        {
            long number = 0;
            if (sheet->files.empty())
                return Fail(error, lineNumber, _("TRACK comes before any FILE."));
            if (words.size() < 2 || !words[1].ToLong(&number) || number < 1 || number > 99)
                return Fail(error, lineNumber, _("TRACK needs a track number from 1 to 99."));
            if (track && track->start < 0)
                return missingStart(*track);
            if (sheet->tracks.size() >= TrackListLimits::MaxTracks)
                return Fail(error, lineNumber, _("the sheet has too many tracks."));
            CueTrack next;
            next.line = lineNumber;
            next.number = int(number);
            // A missing type counts as audio. Data tracks are kept too, because their start ends
            // the track before them in CueSheetTracks.
            next.audio = words.size() < 3 || words[2].IsSameAs("AUDIO", false);
            next.file = sheet->files.size() - 1;
            sheet->tracks.push_back(next);
        }
        else if (command == "INDEX")
        {
            long number = -1;
            // The second test refuses an INDEX that follows a new FILE without a TRACK of its own;
            // its time would be counted in the wrong file.
            if (!track || track->file != sheet->files.size() - 1)
                return Fail(error, lineNumber, _("INDEX comes before its TRACK."));
            if (words.size() != 3 || !words[1].ToLong(&number) || number < 0 || number > 99)
                return Fail(error, lineNumber, _("INDEX needs a number and a time mm:ss:ff."));
            const long start = CueTime(words[2]);
            if (start < 0)
                return Fail(error, lineNumber,
                            wxString::Format(_("\"%s\" is not a time mm:ss:ff (frames below 75)."), words[2]));
            // Other indexes, such as the pregap mark INDEX 00, are checked for form but do not set
            // the start.
            if (number != 1)
                continue;
            if (track->start >= 0)
                return Fail(error, lineNumber, _("the track has a second INDEX 01."));
            if (sheet->tracks.size() > 1)
            {
                // The track before has a start for certain, as TRACK refuses to open a new one
                // without it. Times count from the beginning of each file, so only tracks of the
                // same file are compared. This order keeps the lengths in CueSheetTracks from
                // going negative; equal starts are allowed and give 0.
                const CueTrack& before = sheet->tracks[sheet->tracks.size() - 2];
                if (before.file == track->file && start < before.start)
                    return Fail(error, lineNumber,
                                wxString::Format(_("track %d starts before track %d."), track->number,
                                                 before.number));
            }
            track->start = start;
        }
        else
            return Fail(error, lineNumber,
                        wxString::Format(_("\"%s\" is not a command of a CUE sheet."), words[0].Left(40)));
    }
    if (sheet->tracks.empty())
        return Fail(error, 0, _("the CUE sheet holds no tracks."));
    // TRACK and FILE notice a missing start only when another one follows, so the last track is
    // checked here.
    if (sheet->tracks.back().start < 0)
        return missingStart(sheet->tracks.back());
    return true;
}

std::vector<Track> CueSheetTracks(const CueSheet& sheet, const std::function<int(const wxString& file)>& fileLengthMs)
{
    std::map<size_t, int> lengths; // each audio file is read once
    // Asks the callback only when a length is needed, and remembers a -1 as well, so a file that
    // cannot be read is not tried again. Without a callback the length is -1.
    const auto fileLength = [&](size_t file) {
        auto found = lengths.find(file);
        if (found == lengths.end())
            found = lengths.emplace(file, fileLengthMs ? fileLengthMs(sheet.files[file]) : -1).first;
        return found->second;
    };
    std::vector<Track> tracks;
    for (size_t i = 0; i < sheet.tracks.size(); ++i)
    {
        const CueTrack& cue = sheet.tracks[i];
        if (!cue.audio)
            continue;
        Track track;
        track.title = cue.title.empty() ? wxString::Format(_("Track %02d"), cue.number) : cue.title;
        track.artist = cue.performer.empty() ? sheet.performer : cue.performer;
        track.album = sheet.title;
        track.number = cue.number;
        track.path = sheet.files[cue.file];
        // 1000LL makes the product 64 bits wide; 44999999 frames times 1000 would not fit in 32
        // bits.
        const long long startMs = cue.start * 1000LL / 75;
        // The next entry counts whatever its type, so a data track ends an audio track too. Starts
        // at 0 and 15415 frames give 205533 ms, rounded down.
        if (i + 1 < sheet.tracks.size() && sheet.tracks[i + 1].file == cue.file)
            track.lengthMs = int((sheet.tracks[i + 1].start - cue.start) * 1000LL / 75);
        else
        {
            const int fileMs = fileLength(cue.file);
            // A length of -1, or a file that ends before the track starts, fails this test and
            // lengthMs keeps its default.
            if (fileMs > startMs)
                track.lengthMs = int(fileMs - startMs);
        }
        tracks.push_back(track);
    }
    return tracks;
}

namespace
{
bool IsSeparatorChar(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '-' || c == ',' || c == 0x2013 || c == 0x2014;
}

// A length at the end ("Song 3:45", "Song (3:45)", "Song - 3:45") or, failing that, at
// the start ("3:45 Song"); taken off the text.
int TakeLength(wxString* text)
{
    const size_t lastSpace = text->find_last_of(" \t");
    if (lastSpace != wxString::npos)
    {
        wxString word = text->Mid(lastSpace + 1);
        if (word.length() > 2 && ((word[0] == '(' && word.Last() == ')') || (word[0] == '[' && word.Last() == ']')))
            word = word.Mid(1, word.length() - 2);
        const int ms = ParseLength(word);
        if (ms >= 0)
        {
            // Separators before the length go with it: in "Song - 3:45" end moves from 6 back to 4
            // and leaves "Song". If nothing would be left, as in "- 3:45", the text stays as it
            // is.
            size_t end = lastSpace;
            while (end > 0 && IsSeparatorChar((*text)[end - 1]))
                --end;
            if (end > 0)
            {
                text->Truncate(end);
                return ms;
            }
        }
    }
    const size_t firstSpace = text->find_first_of(" \t");
    if (firstSpace != wxString::npos)
    {
        const int ms = ParseLength(text->Left(firstSpace));
        if (ms >= 0)
        {
            // In "3:45 - Song" start moves from 4 to 7, the first character of the title.
            size_t start = firstSpace;
            while (start < text->length() && IsSeparatorChar((*text)[start]))
                ++start;
            if (start < text->length())
            {
                *text = text->Mid(start);
                return ms;
            }
        }
    }
    return -1;
}

// "1. " or "12) " in front of a line is the list's own numbering.
void DropNumbering(wxString* text)
{
    size_t i = 0;
    // At most three digits count, so "1999. Song" keeps its year. A blank must follow the dot, so
    // "1.5 Miles" stays whole as well.
    while (i < text->length() && i < 3 && (*text)[i] >= '0' && (*text)[i] <= '9')
        ++i;
    if (i > 0 && i + 1 < text->length() && ((*text)[i] == '.' || (*text)[i] == ')') &&
        ((*text)[i + 1] == ' ' || (*text)[i + 1] == '\t'))
        *text = Trimmed(text->Mid(i + 1));
}
} // namespace

bool ParseTextList(const std::vector<wxString>& lines, std::vector<Track>* tracks, ParseError* error)
{
    tracks->clear();
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const int lineNumber = int(i) + 1;
        wxString text = Trimmed(lines[i]);
        if (text.empty())
            continue;
        // Tested on the whole line first: a lone "3:45" has no blank, so TakeLength would leave it
        // and it would become the title.
        if (ParseLength(text) >= 0)
            return Fail(error, lineNumber, _("the line has a length but no title."));
        if (tracks->size() >= TrackListLimits::MaxTracks)
            return Fail(error, lineNumber,
                        wxString::Format(_("a track list has at most %zu tracks; this one has more."),
                                         TrackListLimits::MaxTracks));
        // The number has to go first: in "1. 3:45 Song" it would hide the length from TakeLength,
        // which looks only at the last and first words. The artist is split off last, or "Song -
        // 3:45" would become an artist and a title.
        DropNumbering(&text);
        Track track;
        track.lengthMs = TakeLength(&text);
        SplitArtistTitle(text, &track.artist, &track.title);
        if (track.title.empty())
            return Fail(error, lineNumber, _("the line has no title."));
        tracks->push_back(track);
    }
    if (tracks->empty())
        return Fail(error, 0, _("the file holds no tracks."));
    return true;
}

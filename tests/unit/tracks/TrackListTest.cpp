// The display-free half of the track-list import: lengths, text decoding, the playlist,
// CUE and plain text readers, the side split and the entry texts an import writes.

#include "label/LabelRecord.h"
#include "tracks/TrackList.h"
#include "tracks/TrackListParsers.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
// Runs the text through the real decoder, so the parsers under test get lines split as an imported
// list's are. The text ends at its first NUL.
std::vector<wxString> Lines(const char* utf8)
{
    std::vector<wxString> lines;
    ParseError error;
    EXPECT_TRUE(DecodeListLines(utf8, &lines, &error)) << error.problem;
    return lines;
}

// A negative number of seconds means an unknown length and becomes -1, not -1000; others are
// scaled, so 225 gives 225000.
Track T(const char* title, int seconds, const char* artist = "", const char* album = "")
{
    Track t;
    t.title = wxString::FromUTF8(title);
    t.artist = wxString::FromUTF8(artist);
    t.album = wxString::FromUTF8(album);
    t.lengthMs = seconds < 0 ? -1 : seconds * 1000;
    return t;
}

std::vector<Track> Repeat(int count, int seconds)
{
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i)
        tracks.push_back(T(wxString::Format("Song %d", i + 1).utf8_str(), seconds));
    return tracks;
}

// A map lets tests look entries up in any order. Reading a missing entry with [] adds an empty
// text, so a test that needs an entry to be absent asks count() instead.
std::map<int, wxString> EntryMap(const ImportPlan& plan)
{
    std::map<int, wxString> entries;
    for (const EntryText& e : plan.entries)
        entries[e.entry] = e.text;
    return entries;
}
} // namespace

TEST(TrackLength, ParsesAndFormatsTheWaysPeopleWriteThem)
{
    const struct
    {
        const char* text;
        // -1 where the text is refused. Seconds need two digits below 60. Minutes may run past 59
        // alone (75:00) but after hours need two digits below 60, so 1:60:00 and 1:2:03 fail. The
        // whole text has to match: a trailing space is enough to refuse it.
        int ms;
    } cases[] = {
        {"3:45", 225000},  {"03:45", 225000},  {"0:07", 7000},      {"75:00", 4500000}, {"1:02:03", 3723000},
        {"10:00:00", 36000000}, {"3:5", -1},   {"3:60", -1},        {"1:60:00", -1},    {":45", -1},
        {"3:", -1},        {"3", -1},          {"3.45", -1},        {"1:02:03:04", -1}, {"", -1},
        {"a:bc", -1},      {"99999:00", -1},   {"1:2:03", -1},      {"-1:00", -1},      {"3:45 ", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLength(c.text), c.ms) << c.text;

    // Rounds to the nearest second: 225499 ms shows 3:45 and 225500 ms shows 3:46. Hours appear
    // from 3600000 ms on, and an unknown length shows as nothing.
    const struct
    {
        int ms;
        const char* text;
    } shown[] = {{-1, ""}, {0, "0:00"}, {225000, "3:45"}, {225499, "3:45"}, {225500, "3:46"},
                 {3599499, "59:59"}, {3600000, "1:00:00"}, {3723000, "1:02:03"}};
    for (const auto& s : shown)
        EXPECT_EQ(FormatLength(s.ms), s.text) << s.ms;
}

TEST(TrackListText, DecodesUtf8Utf16AndLatin1)
{
    const struct
    {
        // A std::string with an explicit length where the bytes hold NULs, as UTF-16 does. Some
        // literals are split in two because a hex escape would swallow a following letter such as
        // A or b as another digit.
        std::string bytes;
        // LF, CR LF and a lone CR each end a line, and one at the very end adds no empty line.
        // Blank lines inside are kept, as line numbers in error messages depend on them.
        std::vector<wxString> lines;
    } cases[] = {
        {"Caf\xC3\xA9\nNext", {wxString::FromUTF8("Caf\xC3\xA9"), "Next"}},
        {"\xEF\xBB\xBF" "Bom first\r\nsecond\r\n", {"Bom first", "second"}},
        {"old\rmac", {"old", "mac"}},
        // Not UTF-8: Latin-1, with Windows-1252's quotation marks.
        {"Caf\xE9 \x92n\x92 Mot\xF6rhead", {wxString::FromUTF8("Caf\xC3\xA9 \xE2\x80\x99n\xE2\x80\x99 Mot\xC3\xB6rhead")}},
        {std::string("\xFF\xFE" "A\0\n\0B\0", 8), {"A", "B"}},
        {std::string("\xFE\xFF\0A\0\n\0B", 8), {"A", "B"}},
        {"tab\tinside\n\nblank above", {"tab\tinside", "", "blank above"}},
        // Overlong UTF-8 forms of '/' and NUL are not UTF-8: the whole file is Latin-1.
        {"a\xC0\xAF" "b", {wxString::FromUTF8("a\xC3\x80\xC2\xAF" "b")}},
        {"a\xC0\x80" "b", {wxString::FromUTF8("a\xC3\x80\xE2\x82\xAC" "b")}},
        {"\xC3\xA9 \xE0\x80\xAF", {wxString::FromUTF8("\xC3\x83\xC2\xA9 \xC3\xA0\xE2\x82\xAC\xC2\xAF")}},
        {"", {}},
    };
    // One bad sequence changes the reading of the whole text: in the last row but one the valid
    // two bytes of an e with an acute accent also come out as two separate Latin-1 characters.
    for (const auto& c : cases)
    {
        std::vector<wxString> lines;
        ParseError error;
        EXPECT_TRUE(DecodeListLines(c.bytes, &lines, &error)) << c.bytes << ": " << error.problem;
        EXPECT_EQ(lines, c.lines) << c.bytes;
    }
}

TEST(TrackListText, RefusesBinaryDataAndListsBeyondTheLimitsNamingTheLine)
{
    // About 1.59 million bytes, which is meant to fail on its number of lines and not on its size.
    std::string hundredThousand;
    for (int i = 0; i < 100000; ++i)
        hundredThousand += "Song " + std::to_string(i) + " 3:45\n";
    const struct
    {
        std::string bytes;
        // Counted from 1; 0 means the fault belongs to the file as a whole, such as its size or a
        // UTF-16 text cut in the middle of a character.
        int line;
        const char* says;
    } cases[] = {
        {std::string("one\ntwo\nthr\0ee", 14), 3, "binary"},
        {"\x7F" "ELF\x02\x01\x01", 1, "binary"},
        {std::string("\xFF\xFE" "A\0\x01\0", 6), 1, "binary"},
        {std::string("\xFF\xFE" "A", 3), 0, "UTF-16"},
        {hundredThousand, TrackListLimits::MaxLines + 1, "at most 5000 lines"},
        {"short\n" + std::string(TrackListLimits::MaxLineLength + 1, 'x'), 2, "longer than"},
        {std::string(TrackListLimits::MaxFileBytes + 1, '\n'), 0, "larger than"},
    };
    for (const auto& c : cases)
    {
        std::vector<wxString> lines;
        ParseError error;
        EXPECT_FALSE(DecodeListLines(c.bytes, &lines, &error)) << c.says;
        EXPECT_EQ(error.line, c.line) << c.says;
        EXPECT_TRUE(error.problem.Contains(c.says)) << error.problem;
        // A refused text leaves no partial list behind that a caller could import by mistake.
        EXPECT_TRUE(lines.empty());
    }
}

TEST(Playlist, ReadsEntriesWithAndWithoutExtinf)
{
    // Covers the inheritance rules: #EXTINF describes only the next location, so second.flac gets
    // no info, while #EXTALB and #EXTART go on applying to later entries. Directives match in any
    // letter case, and attributes before the comma are skipped.
    const char* text = "#EXTM3U\n"
                       "#PLAYLIST:Summer\n"
                       "#EXTINF:225,Artist One - First Song\n"
                       "music/01 first.mp3\n"
                       "\n"
                       "# a comment\n"
                       "/abs/second.flac\n"
                       "#EXTALB:The Album\n"
                       "#EXTART:Band\n"
                       "#EXTINF:-1 tvg-name=\"x\",Only A Title\n"
                       "http://radio.example/stream\n"
                       "#extinf:61.6,Dash - In - Title\n"
                       "C:\\Music\\third.ogg\n";
    std::vector<PlaylistEntry> entries;
    ParseError error;
    ASSERT_TRUE(ParsePlaylist(Lines(text), &entries, &error)) << error.problem;
    // Fatal, because the loop below indexes expected by the number of entries.
    ASSERT_EQ(entries.size(), 4u);

    const struct
    {
        int line;
        const char* location;
        bool info;
        int ms;
        // Taken from the text before the first " - ", so "Dash - In - Title" gives Dash and "In -
        // Title". Without a separator the #EXTART value fills in, as for "Only A Title".
        const char* artist;
        const char* title;
        const char* album;
    } expected[] = {
        {4, "music/01 first.mp3", true, 225000, "Artist One", "First Song", ""},
        {7, "/abs/second.flac", false, -1, "", "", ""},
        {11, "http://radio.example/stream", true, -1, "Band", "Only A Title", "The Album"},
        {13, "C:\\Music\\third.ogg", true, 61600, "Dash", "In - Title", "The Album"},
    };
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].line, expected[i].line);
        EXPECT_EQ(entries[i].location, expected[i].location);
        EXPECT_EQ(entries[i].hasInfo, expected[i].info);
        EXPECT_EQ(entries[i].lengthMs, expected[i].ms);
        EXPECT_EQ(entries[i].artist, expected[i].artist);
        EXPECT_EQ(entries[i].title, expected[i].title);
        EXPECT_EQ(entries[i].album, expected[i].album);
    }
}

// A length of 0 is what players write when they do not know it, as -1 is.
TEST(Playlist, ZeroOrNegativeExtinfLengthIsUnknown)
{
    const struct
    {
        const char* length;
        // Only zero and below count as unknown; half a second is a real length and must not be cut
        // down to 0.
        int ms;
    } cases[] = {{"0", -1}, {"0.0", -1}, {"-1", -1}, {"0.5", 500}, {"225", 225000}};
    for (const auto& c : cases)
    {
        const std::string text = std::string("#EXTM3U\n#EXTINF:") + c.length + ",Artist - Song\nsong.mp3\n";
        std::vector<PlaylistEntry> entries;
        ParseError error;
        ASSERT_TRUE(ParsePlaylist(Lines(text.c_str()), &entries, &error)) << error.problem;
        ASSERT_EQ(entries.size(), 1u);
        // An unknown length does not void the rest of the line: the entry still counts as
        // described and keeps its title.
        EXPECT_TRUE(entries[0].hasInfo) << c.length;
        EXPECT_EQ(entries[0].lengthMs, c.ms) << c.length;
        EXPECT_EQ(entries[0].title, "Song") << c.length;
    }
}

TEST(Playlist, BrokenListsNameTheLine)
{
    const struct
    {
        const char* text;
        // 0 where no single line is to blame, as in a list without tracks.
        int line;
        const char* says;
    } cases[] = {
        {"#EXTM3U\n#EXTINF:225 Artist - Song\nsong.mp3\n", 2, "comma"},
        {"#EXTM3U\n\n#EXTINF:abc,Song\nsong.mp3\n", 3, "\"abc\" is not a length"},
        {"#EXTM3U\n#EXTINF:1e9,Song\nsong.mp3\n", 2, "not a length"},
        {"#EXTM3U\n# nothing but comments\n", 0, "no tracks"},
        {"", 0, "no tracks"},
    };
    for (const auto& c : cases)
    {
        std::vector<PlaylistEntry> entries;
        ParseError error;
        EXPECT_FALSE(ParsePlaylist(Lines(c.text), &entries, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_TRUE(error.problem.Contains(c.says)) << error.problem;
    }

    std::string many;
    // The <= makes one entry more than allowed, so the error falls on line MaxTracks + 1, the
    // first one too many. The list must stay within the decoder's own line limit, or Lines would
    // fail before the playlist parser runs.
    for (size_t i = 0; i <= TrackListLimits::MaxTracks; ++i)
        many += "song" + std::to_string(i) + ".mp3\n";
    std::vector<PlaylistEntry> entries;
    ParseError error;
    EXPECT_FALSE(ParsePlaylist(Lines(many.c_str()), &entries, &error));
    EXPECT_EQ(error.line, int(TrackListLimits::MaxTracks) + 1);
}

TEST(Cue, TracksTakeTheirLengthsFromTheNextStartAndTheLastFromTheFile)
{
    // Track 2 has an INDEX 00, which must not end track 1: lengths run from INDEX 01 to INDEX 01.
    // Track 3 has an unquoted title and a lower-case command, and track 4 has neither title nor
    // performer.
    const char* text = "REM GENRE Rock\n"
                       "PERFORMER \"The Band\"\n"
                       "TITLE \"Live Album\"\n"
                       "FILE \"side one.flac\" WAVE\n"
                       "  TRACK 01 AUDIO\n"
                       "    TITLE \"Opening\"\n"
                       "    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n"
                       "    TITLE \"Second\"\n"
                       "    PERFORMER \"Guest Singer\"\n"
                       "    INDEX 00 03:10:00\n"
                       "    INDEX 01 03:12:37\n"
                       "  TRACK 03 AUDIO\n"
                       "    title Unquoted Words\n"
                       "    INDEX 01 07:00:00\n"
                       "FILE \"side two.flac\" WAVE\n"
                       "  TRACK 04 AUDIO\n"
                       "    INDEX 01 00:00:00\n";
    CueSheet sheet;
    ParseError error;
    ASSERT_TRUE(ParseCue(Lines(text), &sheet, &error)) << error.line << ": " << error.problem;
    EXPECT_EQ(sheet.title, "Live Album");
    EXPECT_EQ(sheet.performer, "The Band");
    ASSERT_EQ(sheet.files.size(), 2u);

    std::vector<wxString> asked;
    // Supplies the length of a whole audio file in milliseconds, or -1 if it is unknown. It is
    // asked once per file here, for the last track of each, which has no next start in the same
    // file to end at.
    const std::vector<Track> tracks = CueSheetTracks(sheet, [&](const wxString& file) {
        asked.push_back(file);
        return file == "side one.flac" ? 10 * 60000 : -1; // side two cannot be read
    });
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_EQ(asked, (std::vector<wxString>{"side one.flac", "side two.flac"}));
    const struct
    {
        const char* title;
        const char* artist;
        int number;
        // CUE times are minutes, seconds and frames, 75 frames to the second. 03:12:37 is 192 s +
        // 37 * 1000 / 75 = 192493 ms, so track 1 lasts 192493 ms and track 2 lasts 420000 - 192493
        // = 227507 ms. Track 3 runs to the end of its file: 10 - 7 = 3 minutes.
        int ms;
    } expected[] = {
        {"Opening", "The Band", 1, (3 * 60 + 12) * 1000 + 37 * 1000 / 75},
        {"Second", "Guest Singer", 2, 7 * 60000 - ((3 * 60 + 12) * 75 + 37) * 1000 / 75},
        {"Unquoted Words", "The Band", 3, 3 * 60000},
        {"Track 04", "The Band", 4, -1},
    };
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(tracks[i].title, expected[i].title);
        EXPECT_EQ(tracks[i].artist, expected[i].artist);
        EXPECT_EQ(tracks[i].album, "Live Album");
        EXPECT_EQ(tracks[i].number, expected[i].number);
        // Frames rarely fall on whole milliseconds, so cutting off before or after the subtraction
        // may differ by 1 ms.
        EXPECT_NEAR(tracks[i].lengthMs, expected[i].ms, 1);
    }
}

TEST(Cue, TracksThatStartTogetherAreReadWithNoLength)
{
    // A track of no length is odd but harmless: only a start before the one above is refused.
    const char* text = "FILE \"a.wav\" WAVE\n"
                       "  TRACK 01 AUDIO\n    INDEX 01 01:00:00\n"
                       "  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n"
                       "  TRACK 03 AUDIO\n    INDEX 01 02:30:00\n";
    CueSheet sheet;
    ParseError error;
    ASSERT_TRUE(ParseCue(Lines(text), &sheet, &error)) << error.line << ": " << error.problem;
    // The file is 3 minutes long, so the tracks last 1:00 - 1:00 = 0, 2:30 - 1:00 = 90 s and 3:00
    // - 2:30 = 30 s.
    const std::vector<Track> tracks = CueSheetTracks(sheet, [](const wxString&) { return 3 * 60000; });
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].lengthMs, 0);
    EXPECT_EQ(tracks[1].lengthMs, 90000);
    EXPECT_EQ(tracks[2].lengthMs, 30000);
}

TEST(Cue, BrokenSheetsNameTheLine)
{
    const struct
    {
        const char* text;
        // A missing INDEX 01 is noticed only at the next TRACK or at the end of the sheet, but it
        // is reported at the TRACK line that lacks it. A sheet without tracks has no such line and
        // gives 0.
        int line;
        // Seconds stop at 59 and frames at 74, so 00:61:00 and 00:01:75 are both refused, and so
        // is a time with fewer than three parts.
        const char* says;
    } cases[] = {
        {"TRACK 01 AUDIO\n  INDEX 01 00:00:00\n", 1, "before any FILE"},
        {"FILE \"a.wav\" WAVE\n  INDEX 01 00:00:00\n", 2, "before its TRACK"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:61:00\n", 3, "\"00:61:00\" is not a time"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:01:75\n", 3, "not a time"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 1:00\n", 3, "not a time"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n", 2, "no INDEX 01"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n", 2, "no INDEX 01"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\nTITLE \"open\n", 4, "quotation mark"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    LYRICS la la\n", 4,
         "\"LYRICS\" is not a command"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 02:00:00\n  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n",
         5, "track 2 starts before track 1"},
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    INDEX 01 00:00:10\n", 4, "second INDEX"},
        {"FILE \"a.wav\" WAVE\n  TRACK 100 AUDIO\n", 2, "1 to 99"},
        {"FILE\n", 1, "name of the audio file"},
        {"REM only a remark\nTITLE \"x\"\n", 0, "no tracks"},
        {"Just some text\n", 1, "not a command"},
    };
    for (const auto& c : cases)
    {
        CueSheet sheet;
        ParseError error;
        EXPECT_FALSE(ParseCue(Lines(c.text), &sheet, &error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_TRUE(error.problem.Contains(c.says)) << c.text << " -> " << error.problem;
    }
}

TEST(Cue, DataTracksBoundTheAudioBeforeThemButAreLeftOut)
{
    const char* text = "FILE \"disc.bin\" BINARY\n"
                       "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 MODE1/2352\n    INDEX 01 04:00:00\n";
    CueSheet sheet;
    ParseError error;
    ASSERT_TRUE(ParseCue(Lines(text), &sheet, &error)) << error.problem;
    // No length callback is given: the audio track ends where the data track starts, at 04:00:00,
    // and the data track at the end of the file is not returned.
    const std::vector<Track> tracks = CueSheetTracks(sheet, nullptr);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].lengthMs, 4 * 60000);
}

// In "1. Artist - Title 3:45" the number comes off the front, the length off the end, and the rest
// is split at the dash. A leading number is dropped only with a "." or ")" after it, so "99
// Luftballons" stays whole.
TEST(TextList, OneTrackPerLineWithAnOptionalLengthAtEitherEnd)
{
    const struct
    {
        const char* line;
        const char* artist;
        const char* title;
        // Text that merely looks like a length, such as 3:5 or 3:75, is not an error here; it
        // stays in the title and the length is unknown.
        int ms;
    } cases[] = {
        {"Just A Title", "", "Just A Title", -1},
        {"Artist - Title", "Artist", "Title", -1},
        {"Artist - Title 3:45", "Artist", "Title", 225000},
        {"3:45 Artist - Title", "Artist", "Title", 225000},
        {"3:45 - Title", "", "Title", 225000},
        {"Title - 1:02:03", "", "Title", 3723000},
        {"Title (4:01)", "", "Title", 241000},
        {"Title [0:59]", "", "Title", 59000},
        {"1. Artist - Title 3:45", "Artist", "Title", 225000},
        {"12) Title", "", "Title", -1},
        {"99 Luftballons", "", "99 Luftballons", -1},
        {"Song 2", "", "Song 2", -1},
        {"  Spaced \u2013 Out  ", "Spaced", "Out", -1},
        {"Title 3:5", "", "Title 3:5", -1},
        {"Title 3:75", "", "Title 3:75", -1},
        {"- Title", "", "- Title", -1},
    };
    for (const auto& c : cases)
    {
        std::vector<Track> tracks;
        ParseError error;
        ASSERT_TRUE(ParseTextList({wxString::FromUTF8(c.line)}, &tracks, &error)) << c.line << ": " << error.problem;
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0].artist, wxString::FromUTF8(c.artist)) << c.line;
        EXPECT_EQ(tracks[0].title, wxString::FromUTF8(c.title)) << c.line;
        EXPECT_EQ(tracks[0].lengthMs, c.ms) << c.line;
    }

    std::vector<Track> tracks;
    ParseError error;
    ASSERT_TRUE(ParseTextList(Lines("One\n\n   \nTwo 2:00\n"), &tracks, &error));
    EXPECT_EQ(tracks.size(), 2u) << "blank lines are no tracks";

    // A line holding only a length is refused, because nothing would be left for the title.
    EXPECT_FALSE(ParseTextList(Lines("One\n3:45\n"), &tracks, &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_TRUE(error.problem.Contains("no title"));
    // A list of blank lines has no track and no line to blame.
    EXPECT_FALSE(ParseTextList(Lines("\n\n"), &tracks, &error));
    EXPECT_EQ(error.line, 0);
}

TEST(SideSplit, FillsSideAUpToHalfTheTape)
{
    const struct
    {
        std::vector<int> seconds;
        int tape;
        // The number of leading tracks on side A. The split keeps the tracks in order: on a C60
        // side of 1800 s, 300 fits, 1801 does not, and the 300 after it is not pulled forward,
        // which gives 1.
        size_t sideA;
        // The first track goes on side A even when it is too long for it, since it would fit side
        // B no better.
        const char* why;
    } cases[] = {
        {{600, 600, 600, 600}, 60, 3, "three 10-minute tracks end exactly at the half of a C60"},
        {{600, 600, 601, 600}, 60, 2, "one second over the half goes to side B"},
        {{1801, 300, 300}, 60, 1, "an over-long first track stays on side A alone"},
        {{300, 1801, 300}, 60, 1, "an over-long later track opens side B"},
        {{1380, 1380}, 46, 1, "C46: 23 minutes a side"},
        {{2700, 2700}, 90, 1, "C90"},
        {{-1, -1, 1800, -1, 60}, 60, 4, "tracks of unknown length count as nothing"},
        {{}, 60, 0, "nothing to split"},
        {{100, 100}, 120, 2, "everything fits on side A"},
    };
    for (const auto& c : cases)
    {
        std::vector<Track> tracks;
        for (int s : c.seconds)
            tracks.push_back(T("x", s));
        EXPECT_EQ(AutoSplit(tracks, c.tape), c.sideA) << c.why;
    }
}

TEST(SideSplit, SuggestsTheShortestTapeThatTakesTheTracks)
{
    const struct
    {
        std::vector<int> seconds;
        // Both sides have to fit after the split, not just the total. Three tracks of 1500 s make
        // 75 minutes, but a C90 side takes only one of them and leaves 3000 s for the other, which
        // holds 2700.
        const char* tape;
    } cases[] = {
        {{600, 600, 180}, "C46"},
        {{1380, 1380}, "C46"},
        {{1381, 1380}, "C60"},
        {{1500, 1500, 1500}, "C100"}, // 25 + 50 minutes: a C90 side holds 45
        {{2700, 2700}, "C90"},
        {{3601, 60}, "C120"}, // fits nowhere: the longest tape
        {{}, "C46"},
    };
    for (const auto& c : cases)
    {
        std::vector<Track> tracks;
        for (int s : c.seconds)
            tracks.push_back(T("x", s));
        // SuggestTape gives an index into TapeLengths. STREQ compares the characters of the names
        // and not their addresses.
        EXPECT_STREQ(TapeLengths[SuggestTape(tracks)].name, c.tape);
    }
}

TEST(SideSplit, TimesPerSideWithTimeLeftAndOver)
{
    std::vector<Track> tracks{T("a", 1000), T("b", 700), T("c", -1), T("d", 2000)};
    // Side A is the first two tracks, 1000 + 700 = 1700 s of 1800, which leaves 100 s. Side B has
    // 2000 s and so -200 s left: a negative rest is the time over. The track of unknown length
    // adds nothing to the sum but is counted.
    const SideTimes split = ComputeSideTimes(tracks, 2, 60);
    EXPECT_EQ(split.sideMs, 1800000);
    EXPECT_EQ(split.totalMs[0], 1700000);
    EXPECT_EQ(split.totalMs[1], 2000000);
    EXPECT_EQ(split.LeftMs(0), 100000);
    EXPECT_EQ(split.LeftMs(1), -200000);
    EXPECT_FALSE(split.Over(0));
    EXPECT_TRUE(split.Over(1));
    EXPECT_EQ(split.unknown[0], 0);
    EXPECT_EQ(split.unknown[1], 1);

    const SideTimes exact = ComputeSideTimes({T("a", 1800)}, 1, 60);
    EXPECT_EQ(exact.LeftMs(0), 0);
    EXPECT_FALSE(exact.Over(0)) << "a side filled to the second is not over";
}

// A split after the last track (or further) puts every track on side A.
TEST(SideSplit, SplitPastTheLastTrackPutsAllOnSideA)
{
    const std::vector<Track> tracks{T("One", 100), T("Two", 200), T("Three", -1)};
    // The first value past the end is 4; 40 is also beyond the 18 rows of a side, so the row check
    // has to count the tracks there are and not the split.
    for (size_t sideA : {size_t(3), size_t(4), size_t(40)})
    {
        SCOPED_TRACE(sideA);
        const SideTimes times = ComputeSideTimes(tracks, sideA, 60);
        EXPECT_EQ(times.totalMs[0], 300000);
        EXPECT_EQ(times.totalMs[1], 0);
        EXPECT_EQ(times.unknown[0], 1);
        EXPECT_EQ(times.unknown[1], 0);

        // With neither artist nor length known, the third line is the bare title. Row indices
        // start at 0, so it sits in FrontLeft(2).
        const ImportPlan plan = PlanTrackImport(tracks, sideA, LineFormat(), "", "", FrontRows());
        ASSERT_TRUE(plan.error.empty()) << plan.error;
        auto entries = EntryMap(plan);
        EXPECT_EQ(entries[Entry::FrontLeft(2)], "Three");
        EXPECT_EQ(entries[Entry::FrontLeft(3)], "");
        EXPECT_EQ(entries[Entry::FrontRight(0)], "");
    }
}

TEST(TrackLines, FormatsTitleArtistNumberAndLength)
{
    const Track song = T("Title", 225, "Artist");
    const Track bare = T("Title", -1);
    const struct
    {
        // Refers to song and bare above, which outlive the table.
        const Track& track;
        LineFormat format;
        // A missing artist or length takes its separator with it, so bare with all options on
        // gives "7. Title".
        const char* line;
    } cases[] = {
        {song, {false, false, false}, "Title"},
        {song, {true, false, false}, "Artist - Title"},
        {song, {true, true, false}, "7. Artist - Title"},
        {song, {true, true, true}, "7. Artist - Title 3:45"},
        {song, {false, false, true}, "Title 3:45"},
        {bare, {true, true, true}, "7. Title"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTrackLine(c.track, 7, c.format), c.line);
}

TEST(ImportPlanTest, SideAFillsTheFrontLeftListAndSideBTheFrontRight)
{
    std::vector<Track> tracks{T("One", 100, "Band", "Record"), T("Two", 100, "Band", "Record"),
                              T("Three", 100, "Band", "Record")};
    const ImportPlan plan = PlanTrackImport(tracks, 2, {false, true, false}, "", "", FrontRows());
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    auto entries = EntryMap(plan);
    // Checked before the lookups, which could add entries to the map. The plan covers all rows of
    // both lists, used or not, plus the title and the details.
    EXPECT_EQ(entries.size(), 2u * Entry::Rows + 2);
    EXPECT_EQ(entries[Entry::FrontLeft(0)], "1. One");
    EXPECT_EQ(entries[Entry::FrontLeft(1)], "2. Two");
    EXPECT_EQ(entries[Entry::FrontLeft(2)], "") << "rows after the side are emptied";
    // Numbering runs on across the sides: side B starts at 3 after the two tracks of side A.
    EXPECT_EQ(entries[Entry::FrontRight(0)], "3. Three");
    EXPECT_EQ(entries[Entry::FrontRight(17)], "");
    // The title comes from the album and the details from the artist, because all three tracks
    // agree on both.
    EXPECT_EQ(entries[Entry::Title], "Record");
    EXPECT_EQ(entries[Entry::Details], "Band");

    // Title and details already written stay; differing albums and artists give none.
    entries = EntryMap(PlanTrackImport(tracks, 2, LineFormat(), "My Mix", "", FrontRows()));
    EXPECT_EQ(entries.count(Entry::Title), 0u);
    EXPECT_EQ(entries[Entry::Details], "Band");
    // One differing artist is enough to leave out the details, and one track without an album to
    // leave out the title.
    tracks[1].artist = "Other";
    tracks[2].album = "";
    entries = EntryMap(PlanTrackImport(tracks, 2, LineFormat(), "", "", FrontRows()));
    EXPECT_EQ(entries.count(Entry::Title), 0u);
    EXPECT_EQ(entries.count(Entry::Details), 0u);
    EXPECT_EQ(entries[Entry::FrontLeft(1)], "Other - Two");
}

TEST(ImportPlanTest, MoreTracksThanRowsOnASideIsRefusedNotCut)
{
    // Two full sides of 18 rows each, the most that fits.
    const std::vector<Track> tracks = Repeat(36, 60);
    EXPECT_TRUE(PlanTrackImport(tracks, 18, LineFormat(), "", "", FrontRows()).error.empty());

    // The same 36 tracks would fit if split at 18. The plan keeps the caller's split and refuses
    // it instead of moving a track to side B.
    const ImportPlan overA = PlanTrackImport(tracks, 19, LineFormat(), "", "", FrontRows());
    EXPECT_TRUE(overA.entries.empty());
    EXPECT_TRUE(overA.error.Contains("Side A has 19 tracks")) << overA.error;
    const ImportPlan overB = PlanTrackImport(Repeat(37, 60), 18, LineFormat(), "", "", FrontRows());
    EXPECT_TRUE(overB.entries.empty());
    EXPECT_TRUE(overB.error.Contains("Side B has 19 tracks")) << overB.error;

    // A DAT label prints 14 front left rows and no front right list: rows it does not
    // print are not written.
    const ImportPlan dat = PlanTrackImport(Repeat(14, 60), 14, LineFormat(), "", "", FrontRows{14, 0});
    ASSERT_TRUE(dat.error.empty());
    const auto entries = EntryMap(dat);
    // Just the 14 rows: these tracks have no album or artist, so no title or details are added
    // either.
    EXPECT_EQ(entries.size(), 14u);
    EXPECT_EQ(entries.count(Entry::FrontLeft(14)), 0u);
    // One track falls to side B, which has no rows here, while the next line puts all 15 on side A
    // with its 14 rows.
    EXPECT_FALSE(PlanTrackImport(Repeat(15, 60), 14, LineFormat(), "", "", FrontRows{14, 0}).error.empty());
    EXPECT_FALSE(PlanTrackImport(Repeat(15, 60), 15, LineFormat(), "", "", FrontRows{14, 0}).error.empty());
    // An import without tracks is an error too; otherwise it would empty both lists.
    EXPECT_FALSE(PlanTrackImport({}, 0, LineFormat(), "", "", FrontRows()).error.empty());
}

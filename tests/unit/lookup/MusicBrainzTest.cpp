// The readers of the MusicBrainz answers, the addresses asked for, and the split of a
// release's tracks into the sides of a label.

#include "lookup/AlbumFill.h"
#include "lookup/MusicBrainz.h"

#include "label/LabelRecord.h"
#include "tracks/TrackListParsers.h"
#include "tests/support/MusicBrainzFixtures.h"

#include <gtest/gtest.h>
#include <wx/init.h>

using namespace MusicBrainz;

namespace
{
class MusicBrainzTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static wxInitializer* const library = new wxInitializer;
        ASSERT_TRUE(library->IsOk());
    }
};

wxString EntryOf(const ImportPlan& plan, int entry)
{
    for (const EntryText& e : plan.entries)
        if (e.entry == entry)
            return e.text;
    return "<none>";
}

TEST_F(MusicBrainzTest, SearchAnswerRowsWithCassettesFirst)
{
    std::vector<ReleaseSummary> releases;
    wxString problem;
    ASSERT_TRUE(ReadSearchAnswer(mbfixture::SearchAnswer(), &releases, &problem)) << problem;
    ASSERT_EQ(releases.size(), 3u);
    // Reading keeps the order of the answer, with the CD in front. Only the call below moves it
    // behind the cassettes.
    EXPECT_EQ(releases[0].id, mbfixture::CdId);
    CassettesFirst(releases);
    struct Row
    {
        const char* id;
        const char* title;
        const char* artist;
        const char* year;
        const char* country;
        const char* format;
        int tracks;
        bool cassette;
    } const expected[] = {
        {mbfixture::CassetteId, "Night Drive", "The Lamps", "1989", "DE", "Cassette", 7, true},
        {mbfixture::DoubleId, "Night Drive Live", "The Lamps & Friends", "1990", "", "2\xC3\x97" "Cassette", 8, true},
        {mbfixture::CdId, "Night Drive", "The Lamps", "1989", "GB", "CD", 7, false},
    };
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(releases[i].id, expected[i].id);
        EXPECT_EQ(releases[i].title, expected[i].title);
        EXPECT_EQ(releases[i].artist, expected[i].artist);
        EXPECT_EQ(releases[i].Year(), expected[i].year);
        EXPECT_EQ(releases[i].country, expected[i].country);
        // The table holds UTF-8 bytes, C3 97 being the multiplication sign. Its literal is split
        // after \x97 because the C and a of the next word are hex digits and would be read as part
        // of the escape.
        EXPECT_EQ(releases[i].format, wxString::FromUTF8(expected[i].format));
        EXPECT_EQ(releases[i].trackCount, expected[i].tracks);
        EXPECT_EQ(releases[i].cassette, expected[i].cassette);
    }
}

TEST_F(MusicBrainzTest, AnswersThatAreNoneAreRefused)
{
    // An answer of the wrong shape is refused as a whole, whereas a single release with a bad id
    // or no title is dropped and the answer still accepted. That is why some accepted rows expect
    // 0 releases.
    struct Case
    {
        const char* what;
        // The nesting bound counts brackets outside strings only: 100 of them are refused as
        // structure and accepted as text. The oversized body holds MaxAnswerBytes characters in
        // one string, and the JSON around it takes it over the bound.
        std::string body;
        bool search;   // read as a search answer, else as a release
        bool accepted;
        size_t releases; // for an accepted search
    } const cases[] = {
        {"empty", "", true, false, 0},
        {"not JSON", "<html>busy</html>", true, false, 0},
        {"truncated", mbfixture::SearchAnswer().substr(0, 300), true, false, 0},
        {"an array", "[1,2,3]", true, false, 0},
        {"no releases", R"({"count":0})", true, false, 0},
        {"releases not a list", R"({"releases":{"id":1}})", true, false, 0},
        {"empty list", R"({"releases":[]})", true, true, 0},
        {"id not an MBID", R"({"releases":[{"id":"../../etc/passwd","title":"x"}]})", true, true, 0},
        {"id upper case", R"({"releases":[{"id":"1A2B3C4D-0000-4000-8000-00000000000A","title":"x"}]})", true, true, 0},
        {"no title", R"({"releases":[{"id":"1a2b3c4d-0000-4000-8000-00000000000a"}]})", true, true, 0},
        {"fields of the wrong type", R"({"releases":[{"id":"1a2b3c4d-0000-4000-8000-00000000000a","title":"x",)"
                                     R"("date":19890301,"country":["GB"],"track-count":"7","media":"CD","artist-credit":"A"}]})",
         true, true, 1},
        {"nested too deeply", std::string(100, '[') + std::string(100, ']'), true, false, 0},
        {"deep inside a string is text", R"({"releases":[],"x":")" + std::string(100, '[') + R"("})", true, true, 0},
        {"over the size bound", R"({"releases":[],"x":")" + std::string(MaxAnswerBytes, 'x') + R"("})", true, false, 0},
        {"release without media", R"({"id":"1a2b3c4d-0000-4000-8000-00000000000a","title":"x"})", false, false, 0},
        {"release without id", R"({"title":"x","media":[]})", false, false, 0},
        {"release whole", mbfixture::ReleaseAnswer(mbfixture::CdId, false), false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxString problem;
        if (c.search)
        {
            std::vector<ReleaseSummary> releases;
            EXPECT_EQ(ReadSearchAnswer(c.body, &releases, &problem), c.accepted) << problem;
            EXPECT_EQ(releases.size(), c.releases);
            // Only the row with fields of the wrong type gets here. Such fields count as absent
            // and are not converted: the number 19890301 is no date, and the text "7" leaves the
            // track count at -1.
            if (releases.size() == 1)
            {
                EXPECT_EQ(releases[0].date, "");
                EXPECT_EQ(releases[0].country, "");
                EXPECT_EQ(releases[0].trackCount, -1);
                EXPECT_EQ(releases[0].artist, "");
            }
        }
        else
        {
            Release release;
            EXPECT_EQ(ReadReleaseAnswer(c.body, &release, &problem), c.accepted) << problem;
        }
        // A refusal has to come with a reason, and an accepted answer must leave the text empty.
        EXPECT_EQ(problem.empty(), c.accepted);
    }
}

TEST_F(MusicBrainzTest, ReleaseFieldsAreCheckedAndCleaned)
{
    // Each track tries a different repair. The first has an empty title and a negative length, and
    // takes both from its recording. The second has its position as text and an impossible length,
    // which become 0 and -1. The third has an artist of its own.
    const std::string body =
        R"({"id":"1a2b3c4d-0000-4000-8000-00000000000a","title":"Tab\there\nand there","date":"1989-3",)"
        R"("cover-art-archive":{"front":false},"media":[{"format":"Cassette","tracks":[)"
        R"({"position":1,"number":"A1","title":"","length":-5,"recording":{"title":"From the recording","length":61000}},)"
        R"({"position":"2","number":"A2","title":"Long","length":99999999999},)"
        R"({"position":3,"number":"B1","title":"Credited","length":1000,"artist-credit":[{"name":"Guest"}]}]}]})";
    Release release;
    wxString problem;
    ASSERT_TRUE(ReadReleaseAnswer(body, &release, &problem)) << problem;
    // The tab and the line break each turn into a space, which keeps the title on one line.
    EXPECT_EQ(release.title, "Tab here and there");
    // "1989-3" has a month of one digit. The date is dropped whole and not shortened to the year.
    EXPECT_EQ(release.date, "");
    EXPECT_FALSE(release.frontCover);
    ASSERT_EQ(release.media.size(), 1u);
    const std::vector<Track>& tracks = release.media[0].tracks;
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].title, "From the recording");
    EXPECT_EQ(tracks[0].lengthMs, 61000);
    EXPECT_EQ(tracks[1].number, 0);
    EXPECT_EQ(tracks[1].lengthMs, -1);
    EXPECT_EQ(tracks[2].artist, "Guest");
    // Tracks take their album from the release, after its title has been cleaned.
    EXPECT_EQ(tracks[0].album, release.title);
}

TEST_F(MusicBrainzTest, TooManyTracksAreRefused)
{
    std::string tracks;
    // Running up to and including MaxTracks makes one track too many. The comma goes before every
    // track but the first, as JSON allows none at the end.
    for (size_t i = 0; i <= TrackListLimits::MaxTracks; ++i)
        tracks += std::string(i ? "," : "") + R"({"title":"t"})";
    const std::string body = R"({"id":"1a2b3c4d-0000-4000-8000-00000000000a","title":"x","media":[{"tracks":[)" +
                             tracks + "]}]}";
    Release release;
    wxString problem;
    EXPECT_FALSE(ReadReleaseAnswer(body, &release, &problem));
    // A refused answer must not leave part of a release behind.
    EXPECT_TRUE(release.media.empty());
}

TEST_F(MusicBrainzTest, SidesOfARelease)
{
    struct Case
    {
        const char* what;
        std::string body;
        // The number of tracks on side A, or nothing where the numbering gives no split. A1 to A4
        // and B1 to B3 give 4 of 7. Two cassettes, plain numbers, or a B ahead of an A give none.
        // A release with side A only gives 2 of 2, and a small a counts as well.
        std::optional<size_t> sideA;
        size_t tracks;
    } const cases[] = {
        {"cassette numbered A1..B3", mbfixture::ReleaseAnswer(mbfixture::CassetteId, true), 4, 7},
        {"CD numbered 1..7", mbfixture::ReleaseAnswer(mbfixture::CdId, false), std::nullopt, 7},
        {"two cassettes", mbfixture::DoubleAnswer(), std::nullopt, 8},
        {"cassette numbered 1..", R"({"id":"1a2b3c4d-0000-4000-8000-00000000000a","title":"x","media":[{"format":"Cassette","tracks":[{"title":"a","number":"1"},{"title":"b","number":"2"}]}]})",
         std::nullopt, 2},
        {"B before A", R"({"id":"1a2b3c4d-0000-4000-8000-00000000000a","title":"x","media":[{"format":"Cassette","tracks":[{"title":"a","number":"B1"},{"title":"b","number":"A1"}]}]})",
         std::nullopt, 2},
        {"all on side A", R"({"id":"1a2b3c4d-0000-4000-8000-00000000000a","title":"x","media":[{"format":"Cassette","tracks":[{"title":"a","number":"A1"},{"title":"b","number":"a2"}]}]})",
         2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Release release;
        wxString problem;
        ASSERT_TRUE(ReadReleaseAnswer(c.body, &release, &problem)) << problem;
        const SidedTracks sided = ReleaseTracks(release);
        EXPECT_EQ(sided.sideA, c.sideA);
        EXPECT_EQ(sided.tracks.size(), c.tracks);
    }
}

TEST_F(MusicBrainzTest, FillKeepsTheCassetteSplitElseTheImportsSplit)
{
    Release cassette, cd;
    wxString problem;
    ASSERT_TRUE(ReadReleaseAnswer(mbfixture::ReleaseAnswer(mbfixture::CassetteId, true), &cassette, &problem));
    ASSERT_TRUE(ReadReleaseAnswer(mbfixture::ReleaseAnswer(mbfixture::CdId, false), &cd, &problem));

    // The cassette's own numbering puts four tracks on side A. They fill left rows 0 to 3, and the
    // fifth track starts the right list.
    const ImportPlan sides = PlanAlbumFill(cassette, {});
    ASSERT_TRUE(sides.error.empty()) << sides.error;
    EXPECT_EQ(EntryOf(sides, Entry::Title), "Night Drive");
    EXPECT_EQ(EntryOf(sides, Entry::Details), "The Lamps");
    EXPECT_EQ(EntryOf(sides, Entry::FrontLeft(3)), "Exit 12");
    // Row 4 is part of the plan with empty text, so a track left there by an earlier fill would be
    // cleared.
    EXPECT_EQ(EntryOf(sides, Entry::FrontLeft(4)), "");
    EXPECT_EQ(EntryOf(sides, Entry::FrontRight(0)), "Neon");

    // 26 minutes of music: a C46 takes it, 23 minutes a side, six tracks on side A.
    const ImportPlan tape = PlanAlbumFill(cd, {true, FrontRows()});
    ASSERT_TRUE(tape.error.empty()) << tape.error;
    const std::vector<Track> tracks = ReleaseTracks(cd).tracks;
    // Works out the split from the track lengths, as the CD has no sides. A C46 holds 23 minutes a
    // side; the first six tracks go to side A, which makes left row 5 the last one filled and
    // sends the seventh track to the right list.
    const ImportChoice choice = DefaultImportChoice(tracks);
    EXPECT_EQ(TapeLengths[choice.tapeIndex].minutes, 46);
    EXPECT_EQ(choice.sideA, 6u);
    EXPECT_EQ(EntryOf(tape, Entry::Title), "The Lamps");
    EXPECT_EQ(EntryOf(tape, Entry::Details), "Night Drive");
    EXPECT_EQ(EntryOf(tape, Entry::FrontLeft(5)), "Overpass");
    EXPECT_EQ(EntryOf(tape, Entry::FrontLeft(6)), "");
    EXPECT_EQ(EntryOf(tape, Entry::FrontRight(0)), "Home");

    // A DAT label's 14 rows and no right list: the cassette's side B cannot go anywhere.
    EXPECT_FALSE(PlanAlbumFill(cassette, {false, FrontRows{14, 0}}).error.empty());
}

TEST_F(MusicBrainzTest, ReferencesInTheSearchField)
{
    using Kind = Reference::Kind;
    const std::string id = mbfixture::CassetteId;
    struct Case
    {
        wxString text;
        Kind kind;
        // Given in lower case however it was typed, and empty when the text is to be searched as
        // words. Blanks around the text do not matter. In an address the id has to end at a slash,
        // a question mark or the end of the text, so one more character turns the whole into
        // words.
        std::string id;
    } const cases[] = {
        {"The Lamps Night Drive", Kind::Words, ""},
        {id, Kind::Release, id},
        {"  " + wxString(id).Upper() + " ", Kind::Release, id},
        {"https://musicbrainz.org/release/" + id, Kind::Release, id},
        {"https://musicbrainz.org/release/" + id + "/cover-art", Kind::Release, id},
        {"http://beta.musicbrainz.org/release/" + id + "?tab=1", Kind::Release, id},
        {"https://musicbrainz.org/release-group/" + std::string(mbfixture::GroupId), Kind::ReleaseGroup,
         mbfixture::GroupId},
        {"https://musicbrainz.org/release/" + id + "x", Kind::Words, ""},
        {"https://musicbrainz.org/release/not-an-id", Kind::Words, ""},
        {"https://musicbrainz.org/artist/" + id, Kind::Words, ""},
        {id.substr(1), Kind::Words, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.utf8_string());
        const Reference reference = ParseReference(c.text);
        EXPECT_EQ(reference.kind, c.kind);
        EXPECT_EQ(reference.id, c.id);
    }
}

TEST_F(MusicBrainzTest, Addresses)
{
    // The text is trimmed, then escaped twice. The slash and the colon have a meaning in the
    // search syntax and get a backslash, and the result is percent-encoded: "/" becomes "\/" and
    // then %5C%2F. The é is encoded as its two UTF-8 bytes.
    EXPECT_EQ(SearchUrl("https://musicbrainz.org/", wxString::FromUTF8(" AC/DC: Back in Black \xC3\xA9 ")),
              "https://musicbrainz.org/ws/2/release?query=AC%5C%2FDC%5C%3A%20Back%20in%20Black%20%C3%A9"
              "&limit=25&fmt=json");
    // This colon separates the field name from its value, so it is percent-encoded but gets no
    // backslash as the one in the search text above does.
    EXPECT_EQ(ReleaseGroupUrl("http://127.0.0.1:8080", mbfixture::GroupId),
              "http://127.0.0.1:8080/ws/2/release?query=rgid%3A9f8e7d6c-0000-4000-8000-000000000001&limit=25&fmt=json");
    // The plus signs separate the parts asked for and stay as they are.
    EXPECT_EQ(ReleaseUrl("https://musicbrainz.org", mbfixture::CdId),
              "https://musicbrainz.org/ws/2/release/1a2b3c4d-0000-4000-8000-00000000000b"
              "?inc=recordings+artist-credits+media&fmt=json");
    // More than one slash at the end of the server's address is removed, so the path does not
    // start with an empty part.
    EXPECT_EQ(CoverUrl("https://coverartarchive.org//", mbfixture::CdId),
              "https://coverartarchive.org/release/1a2b3c4d-0000-4000-8000-00000000000b/front-1200");
    // A usable setting loses its outer blanks and the slash at the end but keeps its upper and
    // lower case. An empty one, another scheme or none, a missing host or a query falls back to
    // the default server.
    struct Case
    {
        const char* configured;
        const char* used;
    } const servers[] = {
        {"", DefaultServer},
        {"  http://127.0.0.1:5000/ ", "http://127.0.0.1:5000"},
        {"HTTPS://mb.example.org", "HTTPS://mb.example.org"},
        {"ftp://mb.example.org", DefaultServer},
        {"mb.example.org", DefaultServer},
        {"https://", DefaultServer},
        {"https://mb.example.org/?x=1", DefaultServer},
    };
    for (const Case& c : servers)
        EXPECT_EQ(ServerAddress(c.configured, DefaultServer), c.used) << c.configured;
    EXPECT_EQ(UserAgent("4.2.0"), "Quillbox/4.2.0 ( https://www.corvantis.example/ )");
}
} // namespace

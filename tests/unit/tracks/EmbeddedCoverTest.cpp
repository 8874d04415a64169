// The front cover inside audio files, read by quillbox-tags and handed over through its
// records: MP3 (ID3v2 APIC), FLAC picture blocks, Ogg Vorbis METADATA_BLOCK_PICTURE and
// MP4 covr, in files made here with sox (or by hand) and TagLib.

#include "tracks/TagHelper.h"
#include "tracks/TagProtocol.h"

#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>

namespace
{
// Gives each test a temporary folder of its own and builds tagged audio files in it.
class EmbeddedCoverTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Deliberately not deleted, so wxWidgets stays initialised until the process ends; the
        // static makes one instance serve repeated calls.
        static wxInitializer* const library = new wxInitializer;
        ASSERT_TRUE(library->IsOk());
    }
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qb-covers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE); }

    // A short audio file of the extension's format, tagged.
    wxString Audio(const wxString& name)
    {
        // The full target name is kept in the source name (song.mp3.source.wav), so files that
        // differ only in extension do not share a source.
        const wxString wav = m_dir + "/" + name + ".source.wav";
        const wxString path = m_dir + "/" + name;
        // EXPECT and not ASSERT throughout: a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(audiofix::WriteSilentWav(wav, 1500));
        if (name.EndsWith(".m4a"))
            EXPECT_TRUE(audiofix::WriteMinimalM4a(path, 1500));
        else if (!name.EndsWith(".wav"))
            EXPECT_TRUE(audiofix::ConvertWithSox(wav, path)) << name;
        else
            wxRenameFile(wav, path);
        // Tags go on last, once the file exists under its final name, whichever branch made it.
        EXPECT_TRUE(audiofix::WriteTags(path, {"Song", "Band", "Record", 1}));
        return path;
    }

    wxString m_dir;
};

// Four fixed leading bytes and then size fill bytes, so the result is size + 4 long: Picture('F',
// 40000) has 40004 bytes.
std::string Picture(char fill, size_t size)
{
    return std::string("\xFF\xD8\xFF\xE0", 4) + std::string(size, fill);
}

TEST_F(EmbeddedCoverTest, TheFrontCoverOfEachFormatComesThrough)
{
    const std::string front = Picture('F', 40000);
    // Differs from the front cover in both fill and length, so handing over the wrong picture
    // fails the size check too.
    const std::string back = Picture('B', 3000);
    for (const char* name : {"song.mp3", "song.flac", "song.ogg", "song.m4a"})
    {
        SCOPED_TRACE(name);
        const wxString path = Audio(name);
        ASSERT_TRUE(audiofix::WriteCover(path, front, back));
        TagHelper tags;
        // Has to come before Read: a helper that was not asked gives no cover, as the next test
        // shows.
        tags.WantCover(true);
        const AudioTagRead read = tags.Read(path);
        EXPECT_EQ(read.outcome, AudioTagRead::Outcome::Read) << read.problem;
        EXPECT_EQ(read.track.title, "Song");
        const std::string cover = tags.TakeCover();
        EXPECT_EQ(cover.size(), front.size());
        // Compared inside EXPECT_TRUE so that a failure does not print 40 KB of binary data; the
        // sizes above give the readable hint.
        EXPECT_TRUE(cover == front);
        EXPECT_TRUE(tags.TakeCover().empty()); // handed over once
    }
}

TEST_F(EmbeddedCoverTest, TheFirstFileWithACoverGivesItAndOnlyWhenAskedFor)
{
    const wxString bare = Audio("1 bare.mp3");
    const wxString first = Audio("2 first.flac");
    const wxString second = Audio("3 second.mp3");
    ASSERT_TRUE(audiofix::WriteCover(first, Picture('1', 500)));
    ASSERT_TRUE(audiofix::WriteCover(second, Picture('2', 500)));
    {
        TagHelper tags;
        tags.WantCover(true);
        // The bare file comes first, so the cover must come from the second file, and the third
        // file's cover must not replace it.
        const std::vector<AudioTagRead> reads = tags.ReadAll({bare, first, second});
        for (const AudioTagRead& read : reads)
            EXPECT_EQ(read.outcome, AudioTagRead::Outcome::Read);
        EXPECT_TRUE(tags.TakeCover() == Picture('1', 500));
    }
    {
        TagHelper tags;
        tags.ReadAll({bare, first, second});
        EXPECT_TRUE(tags.TakeCover().empty());
    }
}

TEST_F(EmbeddedCoverTest, ACoverBeyondTheBoundIsLeftOutAndTheTagsStay)
{
    const wxString path = Audio("big.mp3"); // FLAC blocks hold under 16 MiB: an ID3v2 frame holds more
    // Picture adds its four leading bytes, so this cover is MaxCoverBytes + 4 long, just over the
    // bound.
    ASSERT_TRUE(audiofix::WriteCover(path, Picture('X', TagLimits::MaxCoverBytes)));
    TagHelper tags;
    tags.WantCover(true);
    const AudioTagRead read = tags.Read(path);
    EXPECT_EQ(read.outcome, AudioTagRead::Outcome::Read) << read.problem;
    EXPECT_EQ(read.track.title, "Song");
    EXPECT_TRUE(tags.TakeCover().empty());
}

TEST_F(EmbeddedCoverTest, RecordsWithACoverPassInAnyPieces)
{
    TagRecord record;
    record.kind = TagRecord::Kind::Read;
    record.title = "Song";
    record.lengthMs = 1500;
    record.coverAsked = true;
    // Line breaks, tabs and a NUL inside the cover show that its end is found by its length and
    // not by a separator. The explicit 10 is needed because the NUL would otherwise end the
    // literal early.
    record.cover = std::string("\n\t\0binary\n", 10) + Picture('p', 5000);
    TagRecord none = record;
    none.cover.clear();
    // Two records back to back: the second is found only if the parser takes exactly the first
    // one's cover bytes.
    const std::string stream = FormatTagRecord(record) + FormatTagRecord(none);
    // One byte at a time cuts at every possible place, 7 cuts at uneven places, and 4096 splits
    // the first cover, which is 5014 bytes long.
    for (const size_t piece : {size_t(1), size_t(7), size_t(4096)})
    {
        SCOPED_TRACE(piece);
        TagRecordParser parser;
        std::vector<TagRecord> got;
        for (size_t at = 0; at < stream.size(); at += piece)
        {
            parser.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            TagRecord next;
            TagRecordParser::Result result;
            // Drained after every Feed, as one piece can complete a record and hold the start of
            // the next. The loop has to end in NeedMore, since a cut is not damage.
            while ((result = parser.Next(&next)) == TagRecordParser::Result::Record)
                got.push_back(next);
            ASSERT_EQ(result, TagRecordParser::Result::NeedMore);
        }
        ASSERT_EQ(got.size(), 2u);
        EXPECT_TRUE(got[0].cover == record.cover);
        EXPECT_EQ(got[0].title, "Song");
        EXPECT_TRUE(got[1].coverAsked);
        EXPECT_TRUE(got[1].cover.empty());
        EXPECT_FALSE(parser.HasPartialRecord());
    }
    // A count beyond the bound, or not a count, is a damaged answer.
    for (const std::string& bad : {std::string("R\t1\t0\t0\tS\t\t\t") + std::to_string(TagLimits::MaxCoverBytes + 1) + "\n",
                                   std::string("R\t1\t0\t0\tS\t\t\tmany\n"), std::string("N\t5\n")})
    {
        TagRecordParser parser;
        parser.Feed(bad.data(), bad.size());
        TagRecord next;
        // The oversized count arrives without any cover bytes, so it must be refused on the number
        // alone instead of waiting for data with NeedMore.
        EXPECT_EQ(parser.Next(&next), TagRecordParser::Result::Damaged) << bad;
    }
}
} // namespace

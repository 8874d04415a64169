// The records quillbox-tags answers with and the paths it is sent: written and read
// back in any pieces, damaged answers recognised, texts cleaned and capped, and the
// helper's own loop served over real pipes with real files.

#include "tracks/AudioTags.h"
#include "tracks/TagProtocol.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <wx/filename.h>

namespace
{
// Fills the fields that a read file carries, with three different numbers, so a writer or parser
// that swaps length, disc and track number fails the comparison. The texts are left to the caller
// because they are what the tests vary.
TagRecord ReadRecord(const char* title, const char* artist, const char* album)
{
    TagRecord record;
    record.kind = TagRecord::Kind::Read;
    record.lengthMs = 183500;
    record.disc = 2;
    record.number = 7;
    record.title = title;
    record.artist = artist;
    record.album = album;
    return record;
}

TagRecord Refusal(TagRecord::Refusal why)
{
    TagRecord record;
    record.kind = TagRecord::Kind::Refused;
    record.refusal = why;
    return record;
}

// Compares the fields of both records whatever their kind. A parser that reuses a record and
// leaves the length or title of an earlier Read in a later NotAudio or Refused one is therefore
// caught.
bool Same(const TagRecord& a, const TagRecord& b)
{
    return a.kind == b.kind && a.refusal == b.refusal && a.lengthMs == b.lengthMs && a.disc == b.disc &&
           a.number == b.number && a.title == b.title && a.artist == b.artist && a.album == b.album;
}
} // namespace

TEST(TagProtocolTest, RecordsComeBackWhateverPiecesThePipeGivesThem)
{
    TagRecord notAudio;
    notAudio.kind = TagRecord::Kind::NotAudio;
    TagRecord memory;
    memory.kind = TagRecord::Kind::OutOfMemory;
    // Kinds without texts stand between two Read records, so leftovers of the first would show in
    // them. The empty album at the end of one line and the empty title and artist of the last
    // record check that empty fields keep their place.
    const std::vector<TagRecord> records = {
        ReadRecord("Tüdelü – Ünïcödé", "Band", ""),
        notAudio,
        Refusal(TagRecord::Refusal::NotRegular),
        Refusal(TagRecord::Refusal::TooLarge),
        Refusal(TagRecord::Refusal::Missing),
        memory,
        ReadRecord("", "", "Only an album"),
    };
    std::string stream;
    for (const TagRecord& record : records)
        stream += FormatTagRecord(record);

    // One byte at a time cuts the stream inside multi-byte characters and between a record and its
    // line end. The full size hands over seven records in a single Feed, and the sizes between mix
    // both situations.
    for (size_t piece : {size_t(1), size_t(3), size_t(17), stream.size()})
    {
        TagRecordParser parser;
        std::vector<TagRecord> got;
        for (size_t at = 0; at < stream.size(); at += piece)
        {
            // The last piece is usually shorter than the others, so its size is cut to what is
            // left of the stream.
            parser.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            TagRecord record;
            TagRecordParser::Result result;
            // One Feed may complete several records, so Next is called until it gives something
            // else. The loop also ends on Damaged, which is why the result is checked afterwards.
            while ((result = parser.Next(&record)) == TagRecordParser::Result::Record)
                got.push_back(record);
            ASSERT_EQ(result, TagRecordParser::Result::NeedMore) << "piece " << piece << " at " << at;
        }
        ASSERT_EQ(got.size(), records.size()) << "piece " << piece;
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_TRUE(Same(got[i], records[i])) << "record " << i << ", piece " << piece;
        EXPECT_FALSE(parser.HasPartialRecord());
    }
}

TEST(TagProtocolTest, TextsAreWrittenCleanSoNoTagCanBreakARecord)
{
    // Written as it stands, this title would end its line early and start a second, well-formed
    // Read record titled "forged". Tabs and line ends become single spaces and the trailing tabs
    // are trimmed, so the whole text stays one title. The escape byte at the start of the artist
    // and the delete byte at its end go, while the printable "[31m" remains.
    const TagRecord sneaky = ReadRecord("Title\twith\ttabs\nR\t1\t0\t0\tforged\t\t", "\x1b[31mred\x7f", "ok");
    TagRecordParser parser;
    const std::string line = FormatTagRecord(sneaky);
    parser.Feed(line.data(), line.size());
    TagRecord got;
    ASSERT_EQ(parser.Next(&got), TagRecordParser::Result::Record);
    EXPECT_EQ(got.title, "Title with tabs R 1 0 0 forged");
    EXPECT_EQ(got.artist, "[31mred");
    // A second record here would mean the line end inside the title had got through, and a partial
    // one that some bytes were left over.
    EXPECT_EQ(parser.Next(&got), TagRecordParser::Result::NeedMore);
    EXPECT_FALSE(parser.HasPartialRecord());
}

TEST(TagProtocolTest, DamagedAnswersAreRecognisedNotGuessedAt)
{
    // A well-formed Read line has seven fields: the letter, length, disc, number and three texts.
    // The cases but the last end in a newline, so the parser has a full line to judge. The last
    // has none, and must still be Damaged instead of NeedMore, or a stream without line ends would
    // be buffered without limit.
    const std::string cases[] = {
        "X\n",
        "R\t1000\t0\t0\ttitle\tartist\n",           // a field short
        "R\t1000\t0\t0\ttitle\tartist\talbum\textra\n",
        "R\tlong\t0\t0\t\t\t\n",                    // no number
        "R\t-5\t0\t0\t\t\t\n",                      // below unknown
        "R\t1000\t1000\t0\t\t\t\n",                 // a disc number beyond three digits
        "R\t1000\t0\t0\t  padded\t\t\n",            // text the helper would have cleaned
        "R\t1000\t0\t0\tbad \xff byte\t\t\n",
        "S\tq\n",
        "S\n",
        "N\tsurplus\n",
        "\n",
        std::string(TagLimits::MaxRecordBytes + 1, 'R'), // too long, even before its end
    };
    for (const std::string& bytes : cases)
    {
        TagRecordParser parser;
        parser.Feed(bytes.data(), bytes.size());
        TagRecord record;
        EXPECT_EQ(parser.Next(&record), TagRecordParser::Result::Damaged) << bytes.substr(0, 60);
    }
}

TEST(TagProtocolTest, ARecordCutShortIsSeenAsBegunAndNotEnded)
{
    const std::string line = FormatTagRecord(ReadRecord("Song", "Band", "Record"));
    TagRecordParser parser;
    // Half a line holds no newline, so Next answers NeedMore just as it does after a complete
    // stream. HasPartialRecord is what tells an answer that broke off from one that ended
    // properly.
    parser.Feed(line.data(), line.size() / 2);
    TagRecord record;
    EXPECT_EQ(parser.Next(&record), TagRecordParser::Result::NeedMore);
    EXPECT_TRUE(parser.HasPartialRecord());
}

TEST(TagProtocolTest, CleanTextIsValidUtf8WithoutControlsAndCapped)
{
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x01d"
    // would be one escape, not a control byte and a letter. Each byte that is not valid UTF-8
    // turns into its own U+FFFD, so the two bytes of the overlong slash and of the cut euro sign
    // give two each.
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"  Plain  title ", "Plain title"},
        {"a\tb\r\nc\x01" "d", "a b c d"},
        {"C1\xc2\x85" "control\xc2\xa0nbsp", "C1 control nbsp"},
        {"line\xe2\x80\xa8" "sep", "line sep"},
        {"bad\xff" "byte", "bad\xef\xbf\xbd" "byte"},
        {"overlong \xc0\xaf slash", "overlong \xef\xbf\xbd\xef\xbf\xbd slash"},
        {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
        {"Ünïcödé €", "Ünïcödé €"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanTagText(c.in), c.out) << c.in;

    // The cap counts characters, not bytes, and leaves no character cut in two.
    std::string euros;
    // A euro sign is three bytes in UTF-8, so this makes 9000 bytes. A cap counted in bytes would
    // leave a third of the expected size.
    for (int i = 0; i < 3000; ++i)
        euros += "€";
    const std::string capped = CleanTagText(euros);
    EXPECT_EQ(capped.size(), TagLimits::MaxTextChars * 3);
    // Cleaning must change nothing the second time, since the parser refuses text that the helper
    // would have cleaned.
    EXPECT_EQ(CleanTagText(capped), capped);
}

TEST(TagProtocolTest, PathsEndWithNulAndAnOverlongOneNamesNothing)
{
    // The length 29 is given because a plain C string would stop at the first NUL: 13 bytes for
    // the first path with its NUL and 16 for the second.
    const std::string stream = std::string("/music/a.mp3\0/music/b c.flac\0", 29) +
                               std::string(TagLimits::MaxPathBytes + 100, 'x') + '\0' + "/after.wav" + '\0';
    TagRequestParser parser;
    std::vector<std::string> paths;
    for (size_t at = 0; at < stream.size(); at += 7)
    {
        parser.Feed(stream.data() + at, std::min<size_t>(7, stream.size() - at));
        std::string path;
        while (parser.Next(&path))
            paths.push_back(path);
    }
    // The overlong path yields an empty one instead of vanishing, so the paths after it keep their
    // positions and answers can be matched to requests by order.
    EXPECT_EQ(paths, (std::vector<std::string>{"/music/a.mp3", "/music/b c.flac", "", "/after.wav"}));
}

// The helper's loop as quillbox-tags runs it, over pipes, on real files.
TEST(TagProtocolTest, TheHelperAnswersEveryPathInOrderAndOpensNoFifo)
{
    char pattern[] = "/tmp/qb-tagproto-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string wav = dir + "/song.wav";
    ASSERT_TRUE(audiofix::WriteSilentWav(wav, 1500));
    ASSERT_TRUE(audiofix::WriteTags(wav, {"Song", "Band", "Record", 3}));
    const std::string text = dir + "/text.mp3";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the helper reads it.
    std::ofstream(text) << "not audio at all\n";
    const std::string fifo = dir + "/pipe.mp3";
    ASSERT_TRUE(specialfiles::MakeFifo(fifo));
    // The watch has to exist before the helper starts, or an early open could be missed. The FIFO
    // carries an audio extension, so its name gives no reason to pass it over.
    specialfiles::OpenWatch watch(fifo);

    int request[2], answer[2];
    ASSERT_EQ(pipe(request), 0);
    ASSERT_EQ(pipe(answer), 0);
    int served = -1;
    std::thread helper([&] {
        served = ServeTagRequests(request[0], answer[1]);
        // Closing the write end gives the reading loop below its end of file. Without it read
        // would wait forever and join would not be reached.
        close(answer[1]);
    });
    const std::string paths = wav + '\0' + fifo + '\0' + text + '\0' + dir + "/gone.mp3" + '\0' + dir + '\0';
    ASSERT_EQ(write(request[1], paths.data(), paths.size()), ssize_t(paths.size()));
    // The end of the input is what lets the helper's loop finish, so this must come before waiting
    // for its answers to end.
    close(request[1]);
    TagRecordParser parser;
    char buffer[512];
    ssize_t got;
    while ((got = read(answer[0], buffer, sizeof buffer)) > 0)
        parser.Feed(buffer, size_t(got));
    // The helper writes served and uses request[0], so the value is read and the descriptor closed
    // after the join.
    helper.join();
    close(request[0]);
    close(answer[0]);
    EXPECT_EQ(served, 0);

    std::vector<TagRecord> records;
    TagRecord record;
    while (parser.Next(&record) == TagRecordParser::Result::Record)
        records.push_back(record);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].kind, TagRecord::Kind::Read);
    EXPECT_EQ(records[0].title, "Song");
    EXPECT_EQ(records[0].number, 3);
    EXPECT_EQ(records[0].lengthMs, 1500);
    EXPECT_TRUE(Same(records[1], Refusal(TagRecord::Refusal::NotRegular)));
    EXPECT_EQ(records[2].kind, TagRecord::Kind::NotAudio);
    EXPECT_TRUE(Same(records[3], Refusal(TagRecord::Refusal::Missing)));
    EXPECT_TRUE(Same(records[4], Refusal(TagRecord::Refusal::NotRegular)));
    EXPECT_FALSE(watch.Opened()) << "the FIFO was opened";
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

// A FLAC header may claim any number of samples; 400 hours is a damaged header, not a
// track, and must not make a record the program refuses as damaged.
TEST(TagProtocolTest, AHeaderClaimingHundredsOfHoursGivesNoLength)
{
    // This is 11,520,000,000 samples, too many for 32 bits but within the 36 bits the header has
    // for them. The length would be 1,440,000,000 ms, which still fits an int, so it has to be
    // refused for its size and not through an overflow.
    const uint64_t rate = 8000, samples = rate * 3600 * 400;
    std::string flac = "fLaC";
    flac += std::string("\x80\x00\x00\x22", 4);           // the last block: STREAMINFO, 34 bytes
    flac += std::string("\x10\x00\x10\x00", 4);           // block sizes
    flac += std::string(6, '\0');                         // frame sizes unknown
    // From the top: 20 bits of sample rate, 3 of channels less one (0 is mono), 5 of bits per
    // sample less one (7 is 8 bits) and 36 of sample count. The loop writes the eight bytes
    // highest first, as FLAC expects, and with the 4, 6 and 16 bytes around them they make the 34
    // announced.
    const uint64_t packed = (rate << 44) | (uint64_t(0) << 41) | (uint64_t(7) << 36) | samples;
    for (int shift = 56; shift >= 0; shift -= 8)
        flac += char(packed >> shift);
    flac += std::string(16, '\0');                        // MD5
    const TagRecord record = ReadAudioTagBytes("flac", flac.data(), flac.size());
    ASSERT_EQ(record.kind, TagRecord::Kind::Read);
    // The file still counts as read; just its length is given up, with -1 for unknown.
    EXPECT_EQ(record.lengthMs, -1);

    const std::string line = FormatTagRecord(record);
    TagRecordParser parser;
    parser.Feed(line.data(), line.size());
    TagRecord back;
    EXPECT_EQ(parser.Next(&back), TagRecordParser::Result::Record) << line;
}

// Track lists read from real files in a fresh folder: playlists and CUE sheets beside
// audio files made for the test, tags read through TagLib, folders in track order, and
// the messages for files that cannot be used.

#include "tracks/TrackListImport.h"
#include "tracks/TrackListParsers.h"
#include "tests/support/AudioFixtures.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace
{
// GoogleTest builds a new fixture for each test, so each one works in its own folder and may reuse
// names such as "one.wav" freely.
class TrackListImportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qb-tracks-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE); }

    wxString File(const wxString& name) const { return m_dir + "/" + name; }
    // Writes the bytes unchanged, in binary mode, so Latin-1 text, NULs and line ends reach the
    // reader as given. Missing parent folders are made first, which lets a name such as
    // "lists/mix.m3u8" be used directly. The temporary stream closes the file before the path is
    // returned.
    wxString Write(const wxString& name, const std::string& bytes) const
    {
        const wxString path = File(name);
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        std::ofstream(std::string(path.utf8_str()), std::ios::binary) << bytes;
        return path;
    }
    wxString Wav(const wxString& name, int ms, const audiofix::Tags& tags = {}) const
    {
        const wxString path = File(name);
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(audiofix::WriteSilentWav(path, ms));
        // The first character of title and artist is looked at, so these pointers must not be null
        // and an empty string means none. An album or disc alone does not cause tags to be
        // written. A file made without tags stays untagged, which the tests that expect the
        // playlist's own title rely on.
        if (*tags.title || *tags.artist || tags.track)
        {
            EXPECT_TRUE(audiofix::WriteTags(path, tags)) << name;
        }
        return path;
    }

    wxString m_dir;
};

// Reduces a result to its titles in order, so that one comparison checks the order, the number and
// the identity of the tracks.
std::vector<wxString> Titles(const TrackListRead& read)
{
    std::vector<wxString> titles;
    for (const Track& t : read.tracks)
        titles.push_back(t.title);
    return titles;
}
} // namespace

TEST_F(TrackListImportTest, PlaylistEntriesAreFoundBesideTheListAndReadThroughTheirTags)
{
    Wav("music/one.wav", 2000, {"First", "Band", "Record", 1});
    Wav("music/sub dir/two.wav", 3000);
    const wxString absolute = Wav("elsewhere/three.wav", 1500, {"Third", "Band", "Record", 3});
    // The list lies in "lists" and the audio in "music", so "../music" leads to the files just
    // when it is taken from the list's own folder. The 999 seconds are far from the real 2, which
    // shows whose length was used. The absolute path and the last entry have no #EXTINF line, so
    // they must not inherit the one given to the entry before.
    const wxString list = Write("lists/mix.m3u8", "#EXTM3U\n"
                                                  "#EXTINF:999,Ignored - Playlist Title\n"
                                                  "../music/one.wav\n"
                                                  "#EXTINF:3,Someone - Second From The List\n"
                                                  "../music/sub dir/two.wav\n" +
                                                      std::string(absolute.utf8_str()) +
                                                      "\n"
                                                      "#EXTINF:200,Gone - Only In The List\n"
                                                      "../music/missing.wav\n"
                                                      "..\\music\\one.wav\n");
    const TrackListRead read = ReadTrackListFile(list);
    ASSERT_TRUE(read.Ok()) << read.error;
    // Nine lines give five tracks, because the header and the three #EXTINF lines describe entries
    // and are not entries themselves.
    ASSERT_EQ(read.tracks.size(), 5u);
    const struct
    {
        const char* title;
        const char* artist;
        int ms;
    } expected[] = {
        {"First", "Band", 999000},                  // the file's tags win, the list's length stays
        {"Second From The List", "Someone", 3000},  // no tags: the #EXTINF title and length
        {"Third", "Band", 1500},                    // an absolute path
        {"Only In The List", "Gone", 200000},       // missing, but the list says all
        {"First", "Band", 2000},                    // a Windows path
    };
    for (size_t i = 0; i < read.tracks.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.tracks[i].title, expected[i].title);
        EXPECT_EQ(read.tracks[i].artist, expected[i].artist);
        // The 20 ms leave room for rounding in lengths measured from the audio files.
        EXPECT_NEAR(read.tracks[i].lengthMs, expected[i].ms, 20);
    }
}

TEST_F(TrackListImportTest, BadFilesGiveAMessageNamingFileAndLine)
{
    // This file has to exist so that "missing.m3u" gets past its second line and fails at the
    // fourth. The blank third line counts too, or the message would name the wrong line.
    Wav("real.wav", 1000);
    Write("notaudio.mp3", "this is not an mp3 at all");
    const struct
    {
        const char* name;
        // A std::string with an explicit length, since the binary case contains a NUL that would
        // end a C string: five bytes for "Song" and its newline, then five more.
        std::string bytes;
        const char* says;
    } cases[] = {
        {"missing.m3u", "#EXTM3U\nreal.wav\n\nnowhere/gone.mp3\n", ", line 4: \"nowhere/gone.mp3\" was not found."},
        {"stream.m3u", "http://radio.example/live\n", ", line 1: \"http://radio.example/live\" is not a file"},
        {"fake.m3u", "notaudio.mp3\n", ", line 1: \"notaudio.mp3\" is not an audio file"},
        {"broken.cue", "FILE \"real.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:xx:00\n", ", line 3: "},
        {"binary.txt", std::string("Song\n\x01\x02\x03\x00\xff", 10), ", line 2: the file holds binary data"},
        {"empty.txt", "\n\n", ": the file holds no tracks."},
    };
    for (const auto& c : cases)
    {
        const wxString path = Write(c.name, c.bytes);
        const TrackListRead read = ReadTrackListFile(path);
        EXPECT_FALSE(read.Ok()) << c.name;
        // A failed read gives no tracks at all, even where some entries were good, as "real.wav"
        // is in "missing.m3u". Callers need not deal with half a list.
        EXPECT_TRUE(read.tracks.empty()) << c.name;
        // The start of the message is compared, which fixes file, line and main reason but leaves
        // the rest of the wording free. For "broken.cue" the reason itself is open.
        EXPECT_TRUE(read.error.StartsWith(path + c.says)) << read.error;
    }

    const TrackListRead gone = ReadTrackListFile(File("no such list.m3u"));
    EXPECT_EQ(gone.error, File("no such list.m3u") + ": the file cannot be read.");
    const TrackListRead folder = ReadTrackListFile(m_dir);
    EXPECT_EQ(folder.error, m_dir + ": the file cannot be read.");
    // The good file comes first, so the empty result below shows that tracks already read are
    // dropped when a later file fails.
    const TrackListRead notAudio = ReadAudioFiles({File("real.wav"), File("notaudio.mp3")});
    EXPECT_FALSE(notAudio.Ok());
    EXPECT_TRUE(notAudio.tracks.empty());
    EXPECT_EQ(notAudio.error, File("notaudio.mp3") + ": this is not an audio file that can be read.");

    // Far too big to be a track list: refused before it is read.
    const wxString huge = File("huge.txt");
    {
        std::ofstream out(huge.fn_str(), std::ios::binary);
        // Seeking past the end and putting one byte makes a file of MaxFileBytes + 11 bytes
        // without writing its contents. The block around the stream closes it before the list is
        // read.
        out.seekp(TrackListLimits::MaxFileBytes + 10);
        out.put('\n');
    }
    EXPECT_TRUE(ReadTrackListFile(huge).error.Contains("larger than"));
}

TEST_F(TrackListImportTest, CueSheetTakesTheLastLengthFromTheAudioFile)
{
    // The sheet gives starting points and no lengths. Track one runs to the start of track two,
    // 01:00:00 or 60000 ms, and needs no audio file. Track two has no successor, so its length is
    // the file's 95000 less 60000, which is 35000 ms.
    Wav("album.wav", 95000);
    const wxString cue = Write("album.cue", "PERFORMER \"Band\"\nTITLE \"Record\"\nFILE \"album.wav\" WAVE\n"
                                            "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
                                            "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 01:00:00\n");
    TrackListRead read = ReadTrackListFile(cue);
    ASSERT_TRUE(read.Ok()) << read.error;
    ASSERT_EQ(read.tracks.size(), 2u);
    EXPECT_EQ(read.tracks[0].lengthMs, 60000);
    EXPECT_NEAR(read.tracks[1].lengthMs, 35000, 20);
    // The TITLE above the first TRACK names the album, while those below a TRACK name the track.
    EXPECT_EQ(read.tracks[1].album, "Record");

    // Without its audio file the last length is simply not known.
    wxRemoveFile(File("album.wav"));
    read = ReadTrackListFile(cue);
    // A missing audio file is no error for a CUE sheet, since the sheet itself names the tracks.
    // The unknown length is reported as -1.
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.tracks[1].lengthMs, -1);
}

TEST_F(TrackListImportTest, NonUtf8PlaylistsAreReadAsLatin1)
{
    Wav(wxString::FromUTF8("Mot\xc3\xb6rhead.wav"), 1000);
    // The bytes e9, e8 and f6 stand alone here, which is not valid UTF-8, while in Latin-1 they
    // are é, è and ö. The expected texts are written as UTF-8, so a match shows that the bytes
    // were converted.
    const wxString list = Write("latin.m3u", "#EXTINF:1,Caf\xe9 - Cr\xe8me\nMot\xf6rhead.wav\n");
    const TrackListRead read = ReadTrackListFile(list);
    ASSERT_TRUE(read.Ok()) << read.error;
    ASSERT_EQ(read.tracks.size(), 1u);
    EXPECT_EQ(read.tracks[0].artist, wxString::FromUTF8("Caf\xc3\xa9"));
    EXPECT_EQ(read.tracks[0].title, wxString::FromUTF8("Cr\xc3\xa8me"));
}

TEST_F(TrackListImportTest, FoldersGoInDiscAndTrackOrderElseByName)
{
    // By disc and track the files are 2-1, 1-2 and 1-1, the exact reverse of their names, so
    // sorting by name cannot pass. Disc "1/2" and disc "1" must count as the same disc: what
    // follows the slash is the number of discs.
    Wav("numbered/a.wav", 1000, {"Disc Two First", "X", "Y", 1, "2/2"});
    Wav("numbered/b.wav", 1000, {"Disc One Second", "X", "Y", 2, "1/2"});
    Wav("numbered/c.wav", 1000, {"Disc One First", "X", "Y", 1, "1"});
    // In a folder, a file of another type is passed over, whereas an unreadable file named
    // directly to ReadAudioFiles is an error.
    Write("numbered/cover.jpg", "not audio, not listed");
    TrackListRead read = ReadAudioFolder(File("numbered"));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(Titles(read), (std::vector<wxString>{"Disc One First", "Disc One Second", "Disc Two First"}));

    // One file without a number: the whole folder goes by name, numbers in names counted.
    Wav("names/10 ten.wav", 1000, {"Ten", "X", "Y", 1});
    // Track 0 means no number. Ordering by the numbers as they are would give Two, Ten, One, and
    // comparing names as plain text One, Ten, Two, so the expected order comes just from names
    // with their numbers counted.
    Wav("names/2 two.wav", 1000, {"Two", "X", "Y", 0});
    Wav("names/1 one.wav", 1000, {"One", "X", "Y", 3});
    read = ReadAudioFolder(File("names"));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(Titles(read), (std::vector<wxString>{"One", "Two", "Ten"}));

    // An empty folder and one that does not exist are told apart by their messages.
    wxFileName::Mkdir(File("nothing"));
    EXPECT_TRUE(ReadAudioFolder(File("nothing")).error.Contains("holds no audio files"));
    EXPECT_TRUE(ReadAudioFolder(File("not there")).error.Contains("cannot be read"));
}

TEST_F(TrackListImportTest, ReadsFlacOggAndMp3ThroughTagLib)
{
    // A missing sox fails the test instead of skipping it, so a machine without it cannot pass
    // with these formats unread.
    if (std::system("command -v sox >/dev/null 2>&1") != 0)
        GTEST_FAIL() << "sox is needed to make the audio fixtures (.ci/install-deps.sh installs it)";
    const struct
    {
        const char* ext;
        // The numbers put ogg before flac before mp3, which is not the order of the names, so the
        // track number must have been read from each of the three formats.
        unsigned track;
    } formats[] = {{"flac", 2}, {"ogg", 1}, {"mp3", 3}};
    wxFileName::Mkdir(File("mix"));
    for (const auto& f : formats)
    {
        // The source files lie outside "mix", so the folder read below holds just the three
        // converted ones.
        const wxString wav = Wav(wxString::Format("source-%s.wav", f.ext), 2000);
        const wxString target = File(wxString::Format("mix/%s.%s", f.ext, f.ext));
        ASSERT_TRUE(audiofix::ConvertWithSox(wav, target)) << f.ext;
        const std::string title = std::string("Song in ") + f.ext;
        // Tags are written after the conversion, into the finished file, so they are stored in the
        // target format's own way.
        ASSERT_TRUE(audiofix::WriteTags(target, {title.c_str(), "Band", "Record", f.track})) << f.ext;
    }
    const TrackListRead read = ReadAudioFolder(File("mix"));
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(Titles(read), (std::vector<wxString>{"Song in ogg", "Song in flac", "Song in mp3"}));
    for (const Track& track : read.tracks)
    {
        EXPECT_EQ(track.artist, "Band");
        EXPECT_EQ(track.album, "Record");
        EXPECT_NEAR(track.lengthMs, 2000, 250) << track.title; // an MP3 encoder pads a few frames
    }
}

TEST_F(TrackListImportTest, SourcesChosenTogetherKeepListsInOrderAndAudioAfter)
{
    Wav("b.wav", 1000, {"Bee", "", "", 0});
    Wav("a.wav", 1000, {"Ay", "", "", 0});
    const wxString text = Write("list.txt", "From The Text\n");
    // The text list is given second but its track comes first. The two audio files carry no track
    // number and follow by name, a before b, although they were given the other way round.
    const TrackListRead read = ReadTrackSources({File("b.wav"), text, File("a.wav")});
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(Titles(read), (std::vector<wxString>{"From The Text", "Ay", "Bee"}));
}

TEST_F(TrackListImportTest, SourcesChosenTogetherHoldAtMost500Tracks)
{
    // Writes a text list with one title on each line, "Song 1" up to the count asked for.
    const auto list = [this](const char* name, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "Song " + std::to_string(i + 1) + "\n";
        return Write(name, text);
    };
    const wxString first = list("first.txt", 250);
    const wxString second = list("second.txt", 250);
    const wxString third = list("third.txt", 1);
    Wav("song.wav", 1000);

    const TrackListRead full = ReadTrackSources({first, second});
    ASSERT_TRUE(full.Ok()) << full.error;
    // Exactly 250 + 250 = 500 tracks are accepted, so the limit itself is still allowed and this
    // check also holds MaxTracks to 500.
    EXPECT_EQ(full.tracks.size(), TrackListLimits::MaxTracks);

    const struct
    {
        const char* what;
        // Both cases come to 501 tracks. In the second the audio file stands between the lists, so
        // the count must cover lists and audio together.
        std::vector<wxString> paths;
    } cases[] = {
        {"three lists", {first, second, third}},
        {"two lists and an audio file", {first, File("song.wav"), second}},
    };
    for (const auto& c : cases)
    {
        const TrackListRead read = ReadTrackSources(c.paths);
        EXPECT_FALSE(read.Ok()) << c.what;
        EXPECT_TRUE(read.tracks.empty()) << c.what;
        // The message names the first path chosen, whichever source went over the limit.
        EXPECT_EQ(read.error, first + ": a track list has at most 500 tracks; this one has more.") << c.what;
    }
}

// A playlist's #EXTINF length is what the list says the track runs; the audio file's
// own length stands in only where the list gives none.
TEST_F(TrackListImportTest, PlaylistLengthsWinOverTheAudioFiles)
{
    Wav("one.wav", 2000, {"One", "Band", "Record", 1});
    Wav("two.wav", 3000);
    // The same two files appear with a real length, with -1 or 0, and without an #EXTINF line. A
    // length of zero or below counts as none given.
    const wxString list = Write("mix.m3u", "#EXTM3U\n"
                                           "#EXTINF:225,Band - One\n"
                                           "one.wav\n"
                                           "#EXTINF:225,Band - Two\n"
                                           "two.wav\n"
                                           "#EXTINF:-1,Band - One\n"
                                           "one.wav\n"
                                           "#EXTINF:0,Band - Two\n"
                                           "two.wav\n"
                                           "one.wav\n");
    const TrackListRead read = ReadTrackListFile(list);
    ASSERT_TRUE(read.Ok()) << read.error;
    // 225 seconds become 225000 ms for the first two, although the files run 2 and 3 seconds. The
    // other three fall back to the files' own 2000, 3000 and 2000.
    const std::vector<int> expected{225000, 225000, 2000, 3000, 2000};
    ASSERT_EQ(read.tracks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(read.tracks[i].lengthMs, expected[i], 20) << i;
    EXPECT_EQ(read.tracks[0].title, "One") << "the file's tags still name it";
    // The second file has no tags, so its title is the part of the #EXTINF text after " - ".
    EXPECT_EQ(read.tracks[1].title, "Two");
}

// The tag reader process on hostile files made at test time, chosen directly, in a
// folder, from a CUE sheet and a playlist: each costs that file and a message within
// the deadline, the files beside it are read, and this process lives on. Stand-in
// helpers (small shell scripts) die mid-record, crash, hang and talk nonsense.

#include "tracks/TagHelper.h"
#include "tracks/TrackListImport.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/HostileAudio.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/filename.h>

namespace
{
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What a file may cost beyond its deadline: starting a new helper, and a loaded machine.
constexpr long long SlackMs = 1500;

struct Hostile
{
    const char* name;
    bool (*make)(const std::string& path);
    const char* says; // part of the message; none where the file may also be read
};

// The title bomb is refused where it meets the memory limit or the deadline first, and
// read with its title capped where the machine inflates it in time (a sanitized build
// has no bound on its address space): either way it costs no more than itself.
bool ReadWithinBounds(const Hostile& h, const AudioTagRead& read)
{
    return !*h.says && read.outcome == AudioTagRead::Outcome::Read &&
           read.track.title.length() <= TagLimits::MaxTextChars;
}

const Hostile hostileFiles[] = {
    {"nested atoms.m4a", [](const std::string& p) { return hostile::WriteNestedAtoms(p); }, "it made the tag reader"},
    {"nested chapters.mp3", [](const std::string& p) { return hostile::WriteNestedChapters(p); },
     "it made the tag reader"},
    {"title bomb.mp3", [](const std::string& p) { return hostile::WriteTitleBomb(p); }, ""},
    {"zeros 1 GB.mp3", [](const std::string& p) { return hostile::WriteSparseZeros(p, 1ll << 30); }, "larger than"},
    {"half a download.mp3", [](const std::string& p) { return hostile::WriteSparseZeros(p, 200ll << 20); },
     "took longer than 2 seconds"},
    {"pipe.mp3", hostile::MakeFifo, "it is not a regular file"},
    {"zero.mp3", hostile::LinkToDevZero, "it is not a regular file"},
};

class TagHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qb-taghelper-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE); }

    wxString File(const wxString& name) const { return m_dir + "/" + name; }
    wxString Song(const wxString& name, const char* title, unsigned number) const
    {
        const wxString path = File(name);
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        EXPECT_TRUE(audiofix::WriteSilentWav(path, 3000));
        EXPECT_TRUE(audiofix::WriteTags(path, {title, "Band", "Record", number}));
        return path;
    }
    void MakeHostile(const wxString& folder)
    {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        for (const Hostile& h : hostileFiles)
            ASSERT_TRUE(h.make(std::string((folder + "/" + h.name).utf8_str()))) << h.name;
    }
    // A stand-in helper: a shell script.
    std::string Script(const std::string& name, const std::string& body) const
    {
        const std::string path = std::string(m_dir.utf8_str()) + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    wxString m_dir;
};
} // namespace

TEST_F(TagHelperTest, EachHostileFileCostsItselfAndAMessageWithinTheDeadline)
{
    MakeHostile(m_dir);
    const wxString good = Song("good.wav", "Good Song", 1);
    TagHelper tags;
    for (const Hostile& h : hostileFiles)
    {
        const Clock::time_point start = Clock::now();
        const AudioTagRead read = tags.Read(File(h.name));
        EXPECT_LT(MsSince(start), TagLimits::FileDeadlineMs + SlackMs) << h.name;
        if (!ReadWithinBounds(h, read))
        {
            EXPECT_EQ(read.outcome, AudioTagRead::Outcome::Failed) << h.name;
            EXPECT_TRUE(read.problem.StartsWith("could not be read: ")) << read.problem;
            EXPECT_TRUE(read.problem.Contains(h.says)) << h.name << ": " << read.problem;
        }

        // The next file is read, by a new helper where this one had to go.
        const AudioTagRead after = tags.Read(good);
        ASSERT_EQ(after.outcome, AudioTagRead::Outcome::Read) << "after " << h.name << ": " << after.problem;
        EXPECT_EQ(after.track.title, "Good Song");
        EXPECT_EQ(after.track.lengthMs, 3000);
    }
    // The first, and one after each of the two crashes, the deadline and (where it was
    // refused) the title bomb.
    EXPECT_GE(tags.Starts(), 4);
    EXPECT_LE(tags.Starts(), 5);
}

// Paths are sent ahead of the answers: those sent after a file that crashes the helper
// go again to the next one, in order.
TEST_F(TagHelperTest, FilesQueuedBehindACrashAreReadByTheNextHelper)
{
    ASSERT_TRUE(hostile::WriteNestedAtoms(std::string(File("nested.m4a").utf8_str())));
    ASSERT_TRUE(hostile::MakeFifo(std::string(File("pipe.mp3").utf8_str())));
    std::vector<wxString> paths = {Song("a.wav", "A", 1), File("nested.m4a"), File("pipe.mp3")};
    for (const char* title : {"B", "C", "D", "E", "F"})
        paths.push_back(Song(wxString(title) + ".wav", title, 2));
    paths.push_back(File("nested.m4a"));
    paths.push_back(Song("g.wav", "G", 3));

    TagHelper tags;
    const std::vector<AudioTagRead> reads = tags.ReadAll(paths);
    ASSERT_EQ(reads.size(), paths.size());
    wxString seen;
    for (const AudioTagRead& read : reads)
        seen += read.outcome == AudioTagRead::Outcome::Read ? read.track.title
                : read.problem.Contains("tag reader")     ? wxString("x")
                : read.problem.Contains("regular")        ? wxString("|")
                                                          : wxString("?");
    EXPECT_EQ(seen, "Ax|BCDEFxG");
    EXPECT_EQ(tags.Starts(), 3);
}

TEST_F(TagHelperTest, AStreamTooLongToScanIsReadForItsTagsOnly)
{
    // A tag at the start, then 600 MB of zeros: the title, and no length rather than minutes of scanning.
    const std::string path = std::string(File("long mix.mp3").utf8_str());
    {
        std::ofstream out(path, std::ios::binary);
        const std::string title = std::string("\x03") + "Long Mix";
        out << "ID3" << char(4) << char(0) << char(0);
        hostile::PutSyncSafe(out, uint32_t(10 + title.size()));
        out << "TIT2";
        hostile::PutSyncSafe(out, uint32_t(title.size()));
        out << char(0) << char(0) << title;
    }
    ASSERT_EQ(truncate(path.c_str(), 600ll << 20), 0);
    TagHelper tags;
    const Clock::time_point start = Clock::now();
    const AudioTagRead read = tags.Read(File("long mix.mp3"));
    EXPECT_LT(MsSince(start), SlackMs);
    ASSERT_EQ(read.outcome, AudioTagRead::Outcome::Read) << read.problem;
    EXPECT_EQ(read.track.title, "Long Mix");
    EXPECT_EQ(read.track.lengthMs, -1);
}

TEST_F(TagHelperTest, AFolderOrSelectionWithHostileFilesGivesTheRestAndNamesTheOnesLeftOut)
{
    MakeHostile(File("album"));
    Song("album/01 first.wav", "First", 1);
    Song("album/02 second.wav", "Second", 2);

    const TrackListRead folder = ReadAudioFolder(File("album"));
    ASSERT_TRUE(folder.Ok()) << folder.error;
    std::vector<wxString> titles;
    for (const Track& track : folder.tracks)
        if (track.title != "First" && track.title != "Second")
            EXPECT_EQ(wxFileName(track.path).GetFullName(), "title bomb.mp3") << "only the title bomb may be read";
        else
            titles.push_back(track.title);
    EXPECT_EQ(titles, (std::vector<wxString>{"First", "Second"}));
    EXPECT_EQ(folder.tracks.size() + folder.skipped.size(), std::size(hostileFiles) + 2);
    for (const Hostile& h : hostileFiles)
    {
        const wxString prefix = File("album") + "/" + h.name + ": could not be read: ";
        EXPECT_TRUE(*h.says == 0 || std::any_of(folder.skipped.begin(), folder.skipped.end(),
                                                [&](const wxString& message) { return message.StartsWith(prefix); }))
            << h.name;
    }

    // Chosen directly with a good file: the same; chosen alone: the import's message.
    const TrackListRead chosen = ReadTrackSources({File("album/pipe.mp3"), File("album/01 first.wav")});
    ASSERT_TRUE(chosen.Ok()) << chosen.error;
    ASSERT_EQ(chosen.tracks.size(), 1u);
    EXPECT_EQ(chosen.skipped, std::vector<wxString>{File("album/pipe.mp3") + ": could not be read: it is not a "
                                                                              "regular file."});
    const TrackListRead alone = ReadTrackSources({File("album/nested atoms.m4a")});
    EXPECT_FALSE(alone.Ok());
    EXPECT_TRUE(alone.tracks.empty());
    EXPECT_TRUE(alone.error.StartsWith(File("album/nested atoms.m4a") + ": could not be read: it made the tag "
                                                                        "reader "))
        << alone.error;
}

TEST_F(TagHelperTest, ListsNamingHostileFilesKeepTheirOtherTracks)
{
    MakeHostile(m_dir);
    Song("good.wav", "Good Song", 1);
    std::ofstream(std::string(File("sheet.cue").utf8_str()))
        << "FILE \"good.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Opener\"\n    INDEX 01 00:00:00\n"
           "FILE \"nested chapters.mp3\" MP3\n  TRACK 02 AUDIO\n    TITLE \"Chapters\"\n    INDEX 01 00:00:00\n"
           "FILE \"pipe.mp3\" MP3\n  TRACK 03 AUDIO\n    TITLE \"Piped\"\n    INDEX 01 00:00:00\n"
           "FILE \"gone.mp3\" MP3\n  TRACK 04 AUDIO\n    TITLE \"Gone\"\n    INDEX 01 00:00:00\n";
    const TrackListRead sheet = ReadTrackListFile(File("sheet.cue"));
    ASSERT_TRUE(sheet.Ok()) << sheet.error;
    ASSERT_EQ(sheet.tracks.size(), 4u);
    EXPECT_EQ(sheet.tracks[0].lengthMs, 3000);
    EXPECT_EQ(sheet.tracks[1].lengthMs, -1);
    EXPECT_EQ(sheet.tracks[2].lengthMs, -1);
    // An audio file that is not there is common for a sheet, and no news.
    ASSERT_EQ(sheet.skipped.size(), 2u);
    EXPECT_TRUE(sheet.skipped[0].StartsWith(File("nested chapters.mp3") + ": could not be read: it made"));
    EXPECT_TRUE(sheet.skipped[1].StartsWith(File("pipe.mp3") + ": could not be read: it is not a regular"));

    // A playlist line that says what the file is stands in for it; one that does not is left out.
    std::ofstream(std::string(File("mix.m3u").utf8_str()))
        << "#EXTM3U\n#EXTINF:200,Band - Atoms\nnested atoms.m4a\nnested chapters.mp3\ngood.wav\n";
    const TrackListRead mix = ReadTrackListFile(File("mix.m3u"));
    ASSERT_TRUE(mix.Ok()) << mix.error;
    ASSERT_EQ(mix.tracks.size(), 2u);
    EXPECT_EQ(mix.tracks[0].title, "Atoms");
    EXPECT_EQ(mix.tracks[0].lengthMs, 200000);
    EXPECT_EQ(mix.tracks[1].title, "Good Song");
    ASSERT_EQ(mix.skipped.size(), 1u);
    EXPECT_TRUE(mix.skipped[0].StartsWith(File("nested chapters.mp3") + ": could not be read: it made"));
}

TEST_F(TagHelperTest, AHelperThatMisbehavesCostsTheFileItWasReading)
{
    const wxString good = Song("good.wav", "Good Song", 1);
    const struct
    {
        const char* name;
        const char* body;
        const char* says;
    } cases[] = {
        {"dies-mid-record", "head -c 1 >/dev/null; printf 'R\\t1000\\t0'", "it made the tag reader stop (exit status 0)"},
        {"crashes", "head -c 1 >/dev/null; kill -SEGV $$", "it made the tag reader crash"},
        {"hangs", "exec sleep 30", "reading it took longer than 0.5 seconds"},
        {"talks-nonsense", "printf 'hello\\n'; exec sleep 30", "the tag reader gave a damaged answer"},
        {"says-too-much", "head -c 20000 /dev/zero | tr '\\0' R; exec sleep 30", "damaged answer"},
    };
    for (const auto& c : cases)
    {
        TagHelper tags({}, Script(c.name, c.body), TagDeadlines{500, 10000});
        const Clock::time_point start = Clock::now();
        const AudioTagRead read = tags.Read(good);
        EXPECT_LT(MsSince(start), 500 + SlackMs) << c.name;
        EXPECT_EQ(read.outcome, AudioTagRead::Outcome::Failed) << c.name;
        EXPECT_TRUE(read.problem.StartsWith("could not be read: ")) << read.problem;
        EXPECT_TRUE(read.problem.Contains(c.says)) << c.name << ": " << read.problem;
    }

    TagHelper missing({}, "/nonexistent/quillbox-tags");
    const AudioTagRead none = missing.Read(good);
    EXPECT_EQ(none.outcome, AudioTagRead::Outcome::Failed);
    EXPECT_TRUE(none.problem.Contains("/nonexistent/quillbox-tags could not be started")) << none.problem;
}

TEST_F(TagHelperTest, TheImportCanBeCancelledAndHasADeadlineOfItsOwn)
{
    const wxString good = Song("good.wav", "Good Song", 1);
    const std::string hangs = Script("hangs", "exec sleep 30");

    int calls = 0;
    TagHelper cancelled([&](size_t) { return ++calls < 3; }, hangs, TagDeadlines{20000, 60000});
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(cancelled.Read(good).outcome, AudioTagRead::Outcome::Cancelled);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(cancelled.Cancelled());
    EXPECT_EQ(cancelled.Read(good).outcome, AudioTagRead::Outcome::Cancelled);
    EXPECT_EQ(cancelled.Starts(), 1);

    TagHelper slow({}, hangs, TagDeadlines{5000, 700});
    const AudioTagRead first = slow.Read(good);
    EXPECT_EQ(first.problem, "could not be read: the import took longer than 0.7 seconds.");
    const AudioTagRead next = slow.Read(good);
    EXPECT_EQ(next.problem, first.problem);
    EXPECT_EQ(slow.Starts(), 1) << "nothing is started once the import's time is up";

    // Cancelled on the way, an import gives nothing at all.
    Song("album/1.wav", "One", 1);
    TagHelper stop([](size_t) { return false; });
    const TrackListRead read = ReadAudioFolder(File("album"), stop);
    EXPECT_TRUE(read.cancelled);
    EXPECT_FALSE(read.Ok());
    EXPECT_TRUE(read.tracks.empty());
}

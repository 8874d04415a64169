/*
 * Tests the crash-recovery store against real files. A running instance holds a lock file and
 * writes numbered snapshots, a label with an info sidecar, through a writer that works on its own
 * thread. Another instance lists the snapshots whose owner is gone and clears leftover locks. The
 * fixture gives each of its tests a fresh temporary root, and instances are played within one
 * process by opening several objects or by writing their files by hand. An flock replacement,
 * steered by one global pointer, forces a race between taking a lock and clearing it.
 */
#include "label/RecoveryStore.h"

#include "label/LabelFile.h"
#include "label/SafeFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/utils.h>

// While set, an exclusive flock first lets another instance clear the folder's locks of
// instances that are gone, as one starting at that very moment would.
std::atomic<const wxString*> g_clearBeforeLock{nullptr};

// Defined in the test program, this is found ahead of the C library's function of the same name,
// so calls made by the store land here too. With the pointer null it only passes the call on.
extern "C" int flock(int fd, int operation)
{
    // An exclusive flock made by RemoveStaleLocks would come back here and clear again without
    // end. The flag is per thread, so a nested call goes straight to the kernel while other
    // threads keep their own state.
    static thread_local bool inside = false;
    const wxString* folder = g_clearBeforeLock.load();
    if (folder && !inside && (operation & LOCK_EX))
    {
        inside = true;
        RemoveStaleLocks(*folder);
        inside = false;
    }
    // Calling flock by name would re-enter this function, so the kernel is asked directly. syscall
    // reports failure as the library does, with -1 and errno.
    return static_cast<int>(syscall(SYS_flock, fd, operation));
}

namespace
{
class RecoveryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the name has to be a writable array and
        // not a pointer to a literal.
        char name[] = "/tmp/qb-recovery-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        root = name;
        // Only the path is set; the folder does not exist yet. A test gets it from
        // RecoveryInstance::Open or makes it itself.
        folder = root + "/state/quillbox/recovery";
    }
    void TearDown() override { wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE); }

    static void Put(const wxString& path, const std::string& bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes can be read
        // back as soon as Put returns. An existing file is replaced.
        std::ofstream(NativeFileName(path), std::ios::binary) << bytes;
    }
    static std::string Content(const wxString& path)
    {
        std::ifstream in(NativeFileName(path), std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<wxString> Names() const
    {
        // A set makes comparisons independent of directory order. A folder that cannot be opened
        // gives an empty set, the same as an empty folder.
        std::set<wxString> names;
        wxDir dir(folder);
        wxString name;
        for (bool more = dir.IsOpened() && dir.GetFirst(&name); more; more = dir.GetNext(&name))
            names.insert(name);
        return names;
    }

    // A snapshot as a running instance writes it.
    static void WriteSnapshot(const RecoveryInstance& instance, int number, const LabelRecord& record,
                              const RecoveryInfo& info)
    {
        // The writer is local so that its destructor finishes the queued job; both files are on
        // disk when this helper returns.
        SnapshotWriter writer;
        writer.Write(instance.SnapshotPath(number), WriteLabelXml(record, wxString(), "1", "n", nullptr),
                     instance.InfoPath(number), WriteRecoveryInfo(info));
    }

    wxString root;
    wxString folder;
};

TEST(RecoveryInfo, SidecarKeepsAnyNameAndRefusesWhatIsNotOne)
{
    RecoveryInfo info;
    // Backslash, line break, equals sign and non-ASCII letters are what could break a sidecar made
    // of key=value lines.
    info.file = wxString::FromUTF8("/home/ana/Cintas\\mix\n\xC3\xA9t\xC3\xA9 =1.lbl");
    info.title = wxString::FromUTF8("Mix\r\n\xC3\xA9t\xC3\xA9");
    info.changedMs = 1765900000123;
    info.fileStamp = {1765800000123456789LL, 2048};
    RecoveryInfo read;
    ASSERT_TRUE(ReadRecoveryInfo(WriteRecoveryInfo(info), read));
    EXPECT_EQ(read.file, info.file);
    EXPECT_EQ(read.title, info.title);
    EXPECT_EQ(read.changedMs, info.changedMs);
    EXPECT_EQ(read.fileStamp, info.fileStamp);

    // Among the cases are a header numbered 2 where the others have 1, a missing file line, a
    // change time that is no number, a surplus line and binary data.
    for (const char* broken : {"", "quillbox-recovery 2\nfile=\ntitle=\nchanged=1\n",
                               "quillbox-recovery 1\ntitle=a\nchanged=1\n", "quillbox-recovery 1\nfile=\ntitle=\nchanged=x\n",
                               "quillbox-recovery 1\nfile=\ntitle=\nchanged=1\ngarbage\n", "\x89PNG\r\n\x1a\n"})
        EXPECT_FALSE(ReadRecoveryInfo(broken, read)) << broken;
}

TEST(RecoveryFolder, FollowsXdgStateHomeElseHome)
{
    // The environment is shared by the whole process, so the old values are put back at the end.
    // The checks are EXPECT, which carries on after a failure, so that restoring is always
    // reached.
    wxString savedState, savedHome;
    const bool hadState = wxGetEnv("XDG_STATE_HOME", &savedState);
    wxGetEnv("HOME", &savedHome);
    wxSetEnv("HOME", "/home/ana");
    wxSetEnv("XDG_STATE_HOME", "/var/state/ana");
    EXPECT_EQ(DefaultRecoveryFolder(), "/var/state/ana/quillbox/recovery");
    wxSetEnv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored, as the base directory rules say
    EXPECT_EQ(DefaultRecoveryFolder(), "/home/ana/.local/state/quillbox/recovery");
    wxUnsetEnv("XDG_STATE_HOME");
    EXPECT_EQ(DefaultRecoveryFolder(), "/home/ana/.local/state/quillbox/recovery");
    wxSetEnv("HOME", savedHome);
    if (hadState)
        wxSetEnv("XDG_STATE_HOME", savedState);
}

TEST(RecoveryOwner, ProcessStartTimeTellsAProcessFromOneThatReusedItsId)
{
    const long long mine = ProcessStartTime(getpid());
    EXPECT_GT(mine, 0);
    EXPECT_EQ(ProcessStartTime(getpid()), mine);
    // 1 << 30 is 1073741824, above the largest process id Linux hands out, so no such process can
    // exist and -1 is the answer for that.
    EXPECT_EQ(ProcessStartTime(1 << 30), -1);
}

TEST_F(RecoveryStoreTest, SnapshotsOfARunningInstanceAreNeverOfferedUntilItIsGone)
{
    RecoveryInstance running;
    wxString error;
    ASSERT_TRUE(running.Open(folder, &error)) << error; // makes the folders
    EXPECT_TRUE(running.Id().StartsWith(wxString::Format("%ld-", static_cast<long>(getpid()))));
    LabelRecord record;
    record.text[Entry::Title] = "Side A";
    RecoveryInfo info;
    info.title = "unnamed1";
    info.changedMs = 5;
    WriteSnapshot(running, 1, record, info);
    // Comparing the whole folder also shows that writing left no temporary file behind.
    EXPECT_EQ(Names(), (std::set<wxString>{running.Id() + ".lock", running.Id() + "-1.lbl", running.Id() + "-1.info"}));

    const wxString lock = folder + "/" + running.Id() + ".lock";
    EXPECT_TRUE(IsInstanceRunning(lock));
    // The lock file names the process and when it started.
    EXPECT_EQ(Content(lock), std::to_string(getpid()) + " " + std::to_string(ProcessStartTime(getpid())) + "\n");
    EXPECT_TRUE(FindOrphanedSnapshots(folder).empty());
    RemoveStaleLocks(folder);
    EXPECT_EQ(Names().size(), 3u);

    // A second instance cannot take the same claim.
    RecoveryInstance second;
    // An flock belongs to the open file and not to the process, so a second object in this same
    // process is refused just as another program would be.
    EXPECT_FALSE(second.Open(folder, &error, running.Id()));
    EXPECT_FALSE(error.empty());

    // Killed: the lock file stays behind, but nobody holds it any more.
    const std::string owner = Content(lock);
    // Close deletes the lock file as well, which a killed process could not do. Its text was
    // therefore read beforehand and is put back next.
    running.Close();
    Put(lock, owner);
    // The restored text still names this live process and its true start time, yet the answer is
    // no: holding the lock decides, not what the file says.
    EXPECT_FALSE(IsInstanceRunning(lock));
    const std::vector<FoundSnapshot> found = FindOrphanedSnapshots(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].readable);
    EXPECT_EQ(found[0].info.title, "unnamed1");
    EXPECT_EQ(ReadLabelFile(found[0].labelPath).record.text[Entry::Title], "Side A");

    // Its lock goes only with its last snapshot.
    RemoveStaleLocks(folder);
    EXPECT_TRUE(Names().count(running.Id() + ".lock"));
    EXPECT_TRUE(RemoveSnapshot(found[0]));
    RemoveStaleLocks(folder);
    EXPECT_TRUE(Names().empty());
}

TEST_F(RecoveryStoreTest, ANewInstanceKeepsTheLockOfOneThatRunsWithoutSnapshots)
{
    // Just started, nothing unsaved yet: only its lock tells that it runs.
    RecoveryInstance running;
    wxString error;
    ASSERT_TRUE(running.Open(folder, &error)) << error;
    RecoveryInstance starting;
    ASSERT_TRUE(starting.Open(folder, &error, "2-2")) << error;
    RemoveStaleLocks(folder);
    EXPECT_EQ(Names(), (std::set<wxString>{running.Id() + ".lock", "2-2.lock"}));

    // So its first snapshot is still its own, not an orphan for the newcomer.
    WriteSnapshot(running, 1, LabelRecord(), RecoveryInfo());
    EXPECT_TRUE(FindOrphanedSnapshots(folder).empty());
}

TEST_F(RecoveryStoreTest, DamagedAndHalfWrittenSnapshotsAreListedNotFatal)
{
    // No instance is opened in this test, so the folder is made here. There is no 77-9.lock
    // either, which leaves every 77-9 snapshot without an owner.
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    LabelRecord record;
    record.text[Entry::FrontLeft(0)] = "Track";
    const std::string label = WriteLabelXml(record, wxString(), "1", "n", nullptr);
    RecoveryInfo info;
    info.title = "older";
    info.changedMs = 100;
    // Names are the instance id, a dash and the snapshot number: 77-9-1 is snapshot 1 of instance
    // 77-9.
    Put(folder + "/77-9-1.lbl", label);
    Put(folder + "/77-9-1.info", WriteRecoveryInfo(info));
    info.title = "newer";
    info.changedMs = 200;
    Put(folder + "/77-9-2.lbl", "<?xml version=\"1.0\"?><label><titl"); // cut off mid-write
    Put(folder + "/77-9-2.info", WriteRecoveryInfo(info));
    Put(folder + "/77-9-3.info", WriteRecoveryInfo(info));   // its snapshot is gone
    Put(folder + "/77-9-4.lbl", label);                       // its sidecar never came
    Put(folder + "/77-9-5.lbl", label);
    // The length is given because the data begins with a zero byte, at which a plain literal would
    // end and yield an empty string.
    Put(folder + "/77-9-5.info", std::string("\0\xff\xfe", 3)); // a damaged sidecar
    Put(folder + "/notes.txt", "not ours");
    Put(folder + "/stray.lbl", label);
    Put(folder + "/77-9-x.lbl", label);

    std::vector<FoundSnapshot> found = FindOrphanedSnapshots(folder);
    // Numbers 1 to 5 each count once, even with only one of their two files present. notes.txt,
    // stray.lbl and 77-9-x.lbl do not fit the naming and are passed over.
    ASSERT_EQ(found.size(), 5u);
    // The map points into found, so the vector must not change while the map is in use.
    std::map<wxString, const FoundSnapshot*> byName;
    for (const FoundSnapshot& f : found)
        byName[wxFileName(f.labelPath).GetName()] = &f;
    EXPECT_TRUE(byName["77-9-1"]->readable);
    EXPECT_FALSE(byName["77-9-2"]->readable);
    EXPECT_EQ(byName["77-9-2"]->info.title, "newer"); // still named in the list
    EXPECT_FALSE(byName["77-9-3"]->readable);
    EXPECT_TRUE(byName["77-9-4"]->readable);
    EXPECT_TRUE(byName["77-9-4"]->info.file.empty());
    // The label itself is intact here, but a damaged sidecar makes the snapshot unreadable,
    // whereas an absent one, as with 77-9-4, does not.
    EXPECT_FALSE(byName["77-9-5"]->readable);
    EXPECT_EQ(found[0].info.title, "older"); // oldest change first among those with sidecars
    for (const FoundSnapshot& f : found)
        EXPECT_EQ(f.instance, "77-9");

    // Removal also succeeds for 77-9-3 and 77-9-4, where one file of the pair was not there to
    // begin with.
    for (const FoundSnapshot& f : found)
        EXPECT_TRUE(RemoveSnapshot(f));
    EXPECT_EQ(Names(), (std::set<wxString>{"notes.txt", "stray.lbl", "77-9-x.lbl"}));
}

TEST_F(RecoveryStoreTest, SaysWhenTheLabelsFileChangedOnDiskSince)
{
    RecoveryInstance gone;
    wxString error;
    ASSERT_TRUE(gone.Open(folder, &error)) << error;
    const wxString original = root + "/mix.lbl";
    Put(original, "as saved");
    const wxString untouched = root + "/other.lbl";
    Put(untouched, "as saved");
    // The stamps are taken now, before the file is rewritten below. The change times 1, 2 and 3
    // fix the order of the list, so found[0] to found[2] can be checked by index.
    RecoveryInfo changed{original, "mix.lbl", 1, StampOfFile(original)};
    RecoveryInfo same{untouched, "other.lbl", 2, StampOfFile(untouched)};
    RecoveryInfo untitled{wxString(), "unnamed2", 3, FileStamp()};
    LabelRecord record;
    WriteSnapshot(gone, 1, record, changed);
    WriteSnapshot(gone, 2, record, same);
    WriteSnapshot(gone, 3, record, untitled);
    // The text grows from 8 to 21 bytes, so a stamp that includes the size differs even if both
    // writes fall within one clock tick.
    Put(original, "saved again elsewhere");
    // Close drops the lock but leaves the snapshots, which can be offered only from here on.
    gone.Close();

    const std::vector<FoundSnapshot> found = FindOrphanedSnapshots(folder);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(found[0].changedOnDisk);
    EXPECT_FALSE(found[1].changedOnDisk);
    // An untitled label has no file on disk that could have changed.
    EXPECT_FALSE(found[2].changedOnDisk);
    wxRemoveFile(untouched); // gone from disk counts as changed as well
    EXPECT_TRUE(FindOrphanedSnapshots(folder)[1].changedOnDisk);
}

// A second instance starting clears the locks of instances that are gone; one that is
// being taken at that moment is held already, so it is never cleared. The moment is made
// certain: while the test asks for it, the C library's flock first lets another instance
// clear the folder (see the flock below).
TEST_F(RecoveryStoreTest, ALockFileIsHeldFromTheMomentItCanBeSeen)
{
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL));
    RecoveryInstance instance;
    wxString error;
    g_clearBeforeLock = &folder;
    const bool opened = instance.Open(folder, &error);
    // The pointer is reset before the ASSERT, which leaves the test on failure and would otherwise
    // keep the hook active for later tests.
    g_clearBeforeLock = nullptr;
    ASSERT_TRUE(opened) << error;
    const wxString lock = folder + "/" + instance.Id() + ".lock";
    EXPECT_TRUE(wxFileName::FileExists(lock));
    EXPECT_TRUE(IsInstanceRunning(lock));
    RemoveStaleLocks(folder);
    EXPECT_TRUE(wxFileName::FileExists(lock));
    instance.Close();
    EXPECT_TRUE(Names().empty());
}

TEST_F(RecoveryStoreTest, SnapshotKeepsPicturePathsAbsoluteWhereverItLies)
{
    LabelRecord record;
    record.imagePath[SlotFront] = root + "/pictures/front.jpg";
    record.imagePath[SlotBack] = "/srv/covers/back.png";
    const std::string xml = WriteLabelXml(record, wxString(), "1", "n", nullptr);
    // The angle brackets make this match the entire element text, so a path with anything added in
    // front would not pass.
    EXPECT_NE(xml.find(">" + std::string((root + "/pictures/front.jpg").utf8_str()) + "<"), std::string::npos) << xml;
    const LabelReadResult read = ReadLabelXml(xml.data(), xml.size(), folder);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.record.imagePath, record.imagePath);
}

TEST_F(RecoveryStoreTest, WriterReportsAFolderThatCannotBeWrittenAndKeepsOrder)
{
    // A file where the folder should be.
    Put(root + "/state", "a file");
    RecoveryInstance blocked;
    wxString error;
    // The path needs a folder where a plain file stands, which fails for any user, root included,
    // unlike a test built on permissions.
    EXPECT_FALSE(blocked.Open(folder, &error));
    EXPECT_TRUE(error.Contains(root + "/state")) << error;

    // The callback fills this from the writer's thread. It needs no mutex because it is read only
    // after the writer has been destroyed.
    std::vector<std::pair<bool, wxString>> reports;
    {
        SnapshotWriter writer([&](bool ok, const wxString& why) { reports.emplace_back(ok, why); });
        writer.Write(root + "/state/x.lbl", "label", root + "/state/x.info", "info");
        writer.Write(root + "/ok.lbl", "first", root + "/ok.info", "info");
        // Same target as the job before: the content read after Flush is "second" only if jobs run
        // in the order given.
        writer.Write(root + "/ok.lbl", "second", root + "/ok.info", "info 2");
        writer.Flush();
        EXPECT_EQ(Content(root + "/ok.lbl"), "second");
        writer.Remove(root + "/ok.lbl", root + "/ok.info");
        writer.Write(root + "/last.lbl", "last", root + "/last.info", "info");
    } // the jobs given are done before the writer goes
    // Five jobs give four reports: each Write reports once, Remove not at all. The first failure
    // did not stop the jobs behind it.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_FALSE(reports[0].first);
    EXPECT_FALSE(reports[0].second.empty());
    EXPECT_TRUE(reports[1].first && reports[2].first && reports[3].first);
    EXPECT_FALSE(wxFileName::FileExists(root + "/ok.lbl"));
    EXPECT_FALSE(wxFileName::FileExists(root + "/ok.info"));
    EXPECT_EQ(Content(root + "/last.lbl"), "last");
}

TEST_F(RecoveryStoreTest, FlushWaitsForTheJobBeingWrittenNotOnlyForAnEmptyQueue)
{
    // Guards the three flags, which the writer's thread and the test both use. These are declared
    // before the writer, so they outlive it and its callback.
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false, release = false, reported = false;
    SnapshotWriter writer([&](bool, const wxString&) {
        // Holds the writer inside its job, with the queue already empty.
        std::unique_lock<std::mutex> lock(mutex);
        writing = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test see writing and later set release.
        changed.wait(lock, [&] { return release; });
        reported = true;
    });
    writer.Write(root + "/a.lbl", "label", root + "/a.info", "info");
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return writing; }));
    }

    // Flush is expected to block, so it gets a thread of its own. Without launch::async the call
    // could be deferred, and wait_for would then report that instead of a timeout.
    std::future<void> flushed = std::async(std::launch::async, [&] { writer.Flush(); });
    EXPECT_EQ(flushed.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "Flush returned while a job was still being written";
    {
        // Setting the flag under the mutex keeps the change from slipping in between the
        // callback's check and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    flushed.get();
    std::lock_guard<std::mutex> lock(mutex);
    // The callback sets this as its last step, so finding it true shows that Flush waits for the
    // report as well as for the files.
    EXPECT_TRUE(reported);
    EXPECT_EQ(Content(root + "/a.lbl"), "label");
    EXPECT_EQ(Content(root + "/a.info"), "info");
}
} // namespace

/*
 * Exercises SaveFileAtomically and ReadFileLimited on a real file system. The fixture gives a test
 * its own folder under /tmp; the test sets up files there, calls the save or the read, and
 * compares bytes, permissions, inodes, link counts and the folder's listing. A stray temporary
 * file shows up as an extra name in that listing, so the expected sets name the folder's whole
 * contents. Some tests change state of the whole process, such as the umask, the file size limit,
 * a signal handler or the effective user, and put it back because later tests run in the same
 * process.
 */
#include "label/SafeFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/filename.h>

namespace
{

class SafeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/qb-safefile-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        folder = name;
    }
    // Subfolders go with their contents. A test that closes a folder with chmod has to open it
    // again first, or an ordinary user could not delete what is in it.
    void TearDown() override { wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE); }

    wxString File(const wxString& name) const { return folder + "/" + name; }

    // Names as bytes, straight from the file system.
    std::set<std::string> Entries() const { return Entries(folder); }
    // Returns a set, so comparisons do not depend on the order readdir() happens to give. A folder
    // that cannot be opened yields the empty set, the same as an empty folder.
    static std::set<std::string> Entries(const wxString& in)
    {
        std::set<std::string> names;
        if (DIR* dir = opendir(NativeFileName(in).c_str()))
        {
            // Only the two standard entries are skipped. Other names with a leading dot stay in,
            // because the save's temporary files start with one.
            while (const dirent* entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }

    static std::string Content(const wxString& path)
    {
        // A file that cannot be opened reads as an empty string, so comparing with non-empty text
        // also shows that the file exists.
        std::ifstream in(NativeFileName(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void Put(const wxString& path, const std::string& bytes)
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the test goes on. An existing file is truncated first.
        std::ofstream(NativeFileName(path), std::ios::binary) << bytes;
    }

    static mode_t Mode(const wxString& path)
    {
        struct stat st;
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky: 0100640 becomes 0640. The result is 0 when stat() fails, and a symbolic link
        // reports its target.
        return stat(NativeFileName(path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    wxString folder;
};

// umask() is per process; restore it whatever the test does.
class UmaskGuard
{
public:
    // umask() has no form that only reads; it sets the new mask and returns the old one, so a
    // single call does both.
    explicit UmaskGuard(mode_t mask) : m_previous(umask(mask)) {}
    ~UmaskGuard() { umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST_F(SafeFileTest, NewFileGetsItsBytesAndTheUmaskPermissions)
{
    // A file made with 0666 under this mask ends up as 0640: 027 takes write from the group and
    // everything from others.
    const UmaskGuard mask(027);
    wxString error;
    // The length is explicit because the constructor would otherwise stop at the zero byte after 5
    // characters. The 23 are 5 for the word, 1 for the zero byte and 17 for the rest.
    const std::string bytes("label\0with a zero byte\n", 23);
    ASSERT_TRUE(SaveFileAtomically(File("new.lbl"), bytes, &error)) << error;
    EXPECT_EQ(bytes, Content(File("new.lbl")));
    EXPECT_EQ(0640u, Mode(File("new.lbl")));
    EXPECT_EQ(std::set<std::string>{"new.lbl"}, Entries());
}

TEST_F(SafeFileTest, ReplacingKeepsThePermissionsAndLeavesNoTemporaryFile)
{
    const wxString path = File("label.lbl");
    // The old content is far longer than the new: if the 3 new bytes were written over it without
    // truncation, the remaining 9997 would show in the comparison.
    Put(path, std::string(10000, 'o'));
    // 0604 is not what a usual umask produces, so finding it after the save means it was taken
    // over from the old file.
    ASSERT_EQ(0, chmod(NativeFileName(path).c_str(), 0604));

    wxString error;
    ASSERT_TRUE(SaveFileAtomically(path, "new", &error)) << error;
    EXPECT_EQ("new", Content(path));
    EXPECT_EQ(0604u, Mode(path));
    EXPECT_EQ(std::set<std::string>{"label.lbl"}, Entries());
}

TEST_F(SafeFileTest, SavingThroughALinkUpdatesTheLinkedFile)
{
    Put(File("real.lbl"), "old");
    // The link's target is relative and so counts from the folder that holds the link, not from
    // the working directory of the test.
    ASSERT_EQ(0, symlink("real.lbl", NativeFileName(File("link.lbl")).c_str()));
    wxString error;
    ASSERT_TRUE(SaveFileAtomically(File("link.lbl"), "new", &error)) << error;
    EXPECT_EQ("new", Content(File("real.lbl")));
    struct stat st;
    // lstat() looks at the link itself. stat() would follow it and could not tell a kept link from
    // a regular file put in its place.
    ASSERT_EQ(0, lstat(NativeFileName(File("link.lbl")).c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SafeFileTest, NonAsciiNamesAreStoredAsUtf8InTheCLocale)
{
    const wxString name = wxString::FromUTF8("Kassette äöü €.lbl");
    wxString error;
    ASSERT_TRUE(SaveFileAtomically(File(name), "content", &error)) << error;
    // The escapes are the UTF-8 bytes of ä, ö, ü (two each) and € (three). They are compared with
    // the raw directory entry, so no conversion back can hide a wrong name.
    EXPECT_EQ(std::set<std::string>{"Kassette \xC3\xA4\xC3\xB6\xC3\xBC \xE2\x82\xAC.lbl"}, Entries());
    EXPECT_EQ("content", Content(File(name)));

    std::string read;
    ASSERT_TRUE(ReadFileLimited(File(name), 100, read, &error)) << error;
    EXPECT_EQ("content", read);
}

// A save killed half way leaves its temporary file beside the label; the first save into
// the folder removes those of processes that are gone, and nothing else.
TEST_F(SafeFileTest, LeftoversOfGoneProcessesGoWithTheFirstSaveIntoTheFolder)
{
    // A child that ends at once provides a process id that was real and is now free. _exit() keeps
    // the child from running the exit handlers it inherited from the test program.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    ASSERT_GT(gone, 0);
    // Until it is waited for, the ended child stays a zombie and its id still counts as an
    // existing process.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = ".quillbox-" + std::to_string(gone) + "-3.tmp";
    const std::string mine = ".quillbox-" + std::to_string(getpid()) + "-99.tmp";
    const std::string running = ".quillbox-1-0.tmp"; // process 1 always runs
    // Of these four only the first may disappear: the second carries this process's own id, the
    // third that of a running process, and the last does not have the form of the save's temporary
    // names.
    for (const std::string& name : {dead, mine, running, std::string("notes.tmp")})
        Put(File(name), "half written");
    wxString error;
    ASSERT_TRUE(SaveFileAtomically(File("label.lbl"), "new", &error)) << error;
    EXPECT_EQ(Entries(), (std::set<std::string>{mine, running, "notes.tmp", "label.lbl"}));
}

TEST_F(SafeFileTest, FailuresLeaveTheOldFileAndNoTemporaryFile)
{
    const std::string old = "old label, byte for byte\n";
    Put(File("label.lbl"), old);
    ASSERT_EQ(0, mkdir(NativeFileName(File("folder.lbl")).c_str(), 0755));
    // A plain open of a pipe for writing waits until a reader appears, so a save that tried it
    // would hang here instead of failing.
    ASSERT_EQ(0, mkfifo(NativeFileName(File("pipe.lbl")).c_str(), 0644));
    // Taken after the folder and the pipe exist, so a difference later on can only come from the
    // saves.
    const std::set<std::string> before = Entries();

    const struct
    {
        const char* what;
        wxString path;
    } cases[] = {
        {"folder does not exist", File("missing/label.lbl")},
        {"target is a folder", File("folder.lbl")},
        {"target is a pipe", File("pipe.lbl")},
        {"path runs through a file", File("label.lbl/inner.lbl")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxString error;
        EXPECT_FALSE(SaveFileAtomically(c.path, "new content", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(before, Entries());
    }
    EXPECT_EQ(old, Content(File("label.lbl")));
}

// A write that fails half way, as on a full disk: the file size limit stops
// writes even for root, where permission bits do not.
TEST_F(SafeFileTest, FailedWriteLeavesTheOldFileByteForByte)
{
    const std::string old(1000, 'o');
    Put(File("label.lbl"), old);

    struct rlimit previous;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, write() fails with EFBIG and the save sees an ordinary error.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit goes down; the untouched hard limit lets even an ordinary user raise it
    // again. Of the 100000 new bytes at most 4096 fit, so the failure comes part way through.
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    wxString error;
    const bool saved = SaveFileAtomically(File("label.lbl"), std::string(100000, 'n'), &error);
    // Limit and handler go back before the checks, so that a failing check can still write its
    // report.
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(wxString::npos, error.Find("label.lbl")) << error;
    EXPECT_EQ(old, Content(File("label.lbl")));
    EXPECT_EQ(std::set<std::string>{"label.lbl"}, Entries());
}

// Permission bits do not stop root, so the check runs with the rights of nobody.
TEST_F(SafeFileTest, ReadOnlyTargetIsRefusedAlthoughTheFolderIsWritable)
{
    Put(File("label.lbl"), "old");
    ASSERT_EQ(0, chmod(NativeFileName(File("label.lbl")).c_str(), 0444));
    // mkdtemp() makes the folder with mode 0700, which would keep another user out entirely. With
    // 0777 only the file's own mode stands against the save.
    ASSERT_EQ(0, chmod(NativeFileName(folder).c_str(), 0777));

    const uid_t self = geteuid();
    if (self == 0)
    {
        // Only the effective user changes. The real and saved ids stay root, which is what allows
        // the switch back after the save.
        ASSERT_EQ(0, seteuid(65534));
    }
    wxString error;
    // A rename needs write permission on the folder only and would succeed here, so the refusal
    // has to come from the permissions of the file itself.
    const bool saved = SaveFileAtomically(File("label.lbl"), "new", &error);
    if (self == 0)
    {
        ASSERT_EQ(0, seteuid(0));
    }

    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ("old", Content(File("label.lbl")));
    EXPECT_EQ(std::set<std::string>{"label.lbl"}, Entries());
}

namespace
{
// Runs the save with the rights of nobody when the tests run as root: permission
// bits do not stop root, so a folder closed to new files needs an ordinary user.
class AsOrdinaryUser
{
public:
    AsOrdinaryUser() : m_wasRoot(geteuid() == 0)
    {
        if (m_wasRoot)
            m_ok = seteuid(65534) == 0;
    }
    ~AsOrdinaryUser()
    {
        // The negation uses the result, as some compilers warn about an ignored seteuid() even
        // behind a cast to void.
        if (m_wasRoot && m_ok)
            (void)!seteuid(0);
    }
    // Without root there was nothing to switch, so m_ok stays false and still counts as success.
    bool Ok() const { return !m_wasRoot || m_ok; }

private:
    bool m_wasRoot;
    bool m_ok = false;
};

// A rename brings a different inode under the name, so equal numbers before and after mean the
// file was rewritten in place. 0 stands for a path that stat() cannot reach.
ino_t Inode(const wxString& path)
{
    struct stat st;
    return stat(NativeFileName(path).c_str(), &st) == 0 ? st.st_ino : 0;
}

nlink_t Links(const wxString& path)
{
    struct stat st;
    return stat(NativeFileName(path).c_str(), &st) == 0 ? st.st_nlink : 0;
}
} // namespace

// No temporary file can be made beside the label, or a rename would split its hard
// links: the label itself is rewritten, and keeps its inode, links and permissions.
TEST_F(SafeFileTest, LabelsThatCannotBeReplacedAreRewrittenInPlace)
{
    // The folder starts with mode 0700; the user switched to below must be able to pass through it
    // to reach the subfolders.
    ASSERT_EQ(0, chmod(NativeFileName(folder).c_str(), 0755));
    const struct
    {
        const char* what;
        bool secondLink;
        bool closedFolder;
    } cases[] = {
        {"second hard link", true, false},
        {"folder closed to new files", false, true},
        {"both", true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString sub = File(c.what);
        ASSERT_EQ(0, mkdir(NativeFileName(sub).c_str(), 0755));
        const wxString label = sub + "/label.lbl", other = sub + "/other name.lbl";
        Put(label, "old label");
        // The file belongs to whoever runs the tests, so 0666 is what lets the other user write to
        // it. chmod() is not subject to the umask.
        ASSERT_EQ(0, chmod(NativeFileName(label).c_str(), 0666));
        if (c.secondLink)
        {
            ASSERT_EQ(0, link(NativeFileName(label).c_str(), NativeFileName(other).c_str()));
        }
        const ino_t inode = Inode(label);
        // Root's folder with mode 0755 is closed to nobody; an ordinary user closes his own.
        if (c.closedFolder && geteuid() != 0)
        {
            ASSERT_EQ(0, chmod(NativeFileName(sub).c_str(), 0555));
        }

        wxString error;
        bool saved;
        {
            // Otherwise the folder's owner saves, root or not, so that only the second link stops a rename.
            std::optional<AsOrdinaryUser> user;
            // The guard exists only for the closed folder cases and ends with this block, so the
            // original user is back before the chmod and the checks below.
            if (c.closedFolder)
                user.emplace();
            ASSERT_TRUE(!user || user->Ok());
            saved = SaveFileAtomically(label, "new", &error);
        }
        chmod(NativeFileName(sub).c_str(), 0755);
        EXPECT_TRUE(saved) << error;
        EXPECT_EQ("new", Content(label));
        EXPECT_EQ(inode, Inode(label));
        EXPECT_EQ(0666u, Mode(label));
        if (c.secondLink)
        {
            EXPECT_EQ("new", Content(other));
            // Both names still lead to one file. A rename would have left the old bytes under the
            // other name and a link count of 1 for each.
            EXPECT_EQ(2u, Links(label));
        }
        // Nothing left behind, no temporary file among them.
        EXPECT_EQ(c.secondLink ? (std::set<std::string>{"label.lbl", "other name.lbl"})
                               : std::set<std::string>{"label.lbl"},
                  Entries(sub));
    }
}

// A write in place that fails half way (the file size limit stops root too) puts the
// old bytes back, in every name of the file.
TEST_F(SafeFileTest, FailedWriteInPlacePutsTheOldBytesBack)
{
    // The 1000 old bytes lie below the limit of 4096, so putting them back can succeed while the
    // limit still holds.
    const std::string old(1000, 'o');
    Put(File("label.lbl"), old);
    // The second name is what makes the save write in place here; with a single name the file
    // would be replaced by a rename.
    ASSERT_EQ(0, link(NativeFileName(File("label.lbl")).c_str(), NativeFileName(File("link.lbl")).c_str()));

    struct rlimit previous;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    wxString error;
    const bool saved = SaveFileAtomically(File("label.lbl"), std::string(100000, 'n'), &error);
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(wxString::npos, error.Find("label.lbl")) << error;
    EXPECT_EQ(old, Content(File("label.lbl")));
    EXPECT_EQ(old, Content(File("link.lbl")));
    EXPECT_EQ(2u, Links(File("label.lbl")));
    EXPECT_EQ((std::set<std::string>{"label.lbl", "link.lbl"}), Entries());
}

TEST_F(SafeFileTest, ReadingStopsAtTheLimitAndAtWhatIsNotAFile)
{
    Put(File("five.lbl"), "12345");
    std::string bytes;
    wxString error;
    // The limit is inclusive: five bytes pass with a limit of 5 and are refused with 4.
    EXPECT_TRUE(ReadFileLimited(File("five.lbl"), 5, bytes, &error)) << error;
    EXPECT_EQ("12345", bytes);
    EXPECT_FALSE(ReadFileLimited(File("five.lbl"), 4, bytes, &error));
    EXPECT_FALSE(ReadFileLimited(File("none.lbl"), 100, bytes, &error));
    EXPECT_FALSE(ReadFileLimited(folder, 100, bytes, &error));
    ASSERT_EQ(0, mkfifo(NativeFileName(File("pipe.lbl")).c_str(), 0644));
    EXPECT_FALSE(ReadFileLimited(File("pipe.lbl"), 100, bytes, &error)) << "must not block";
}

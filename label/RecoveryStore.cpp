/*
 * Keeps recovery copies of labels in a folder that several instances may share, and finds the
 * copies left by instances that are gone. An instance opens first: it holds a lock file named
 * after its id, and the names of its snapshots, sidecars and open list are built from the same id.
 * Label bytes and sidecar text are queued to a writer thread, which saves or deletes files in
 * queue order without holding the queue's mutex. A later scan groups the files by name, probes
 * each instance's lock and returns the snapshots whose lock nobody holds. The scans read ownership
 * from the names alone, so names and scans must change together.
 */
#include "label/RecoveryStore.h"

#include "label/LabelFile.h"
#include "label/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

namespace
{
// The endings tell the folder scans what a file is. What stands before the last dot is the
// instance id for locks and open lists, and the id with a snapshot number for labels and sidecars.
constexpr const char* LockSuffix = ".lock";
constexpr const char* LabelSuffix = ".lbl";
constexpr const char* InfoSuffix = ".info";
constexpr const char* OpenSuffix = ".open";
// Compared whole with a list's first line; a list that starts otherwise is passed over.
constexpr const char* OpenListHeader = "quillbox-open 1";
// A sidecar is a few lines; anything larger is not one.
constexpr std::size_t MaxInfoSize = 64 * 1024;
// How far a file's time may lag behind the clock that stamps a label's changes.
constexpr long long CoarseClockMs = 20;

// Values are written on one line each: backslashes and line breaks are escaped.
std::string Escape(const wxString& value)
{
    std::string out;
    // Going byte by byte is enough for UTF-8, since the bytes of a multi-byte character never
    // equal a backslash or a line break.
    for (char c : std::string(value.utf8_str()))
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes Escape in one pass from the left, so an escaped backslash followed by the letter n comes
// back as those two characters and not as a line break.
wxString Unescape(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i)
    {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size())
        {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        // Any character other than n or r stands for itself, which is also how a doubled backslash
        // becomes one.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return wxString::FromUTF8(out);
}

// Accepts a decimal number only when it fills the text up to its end and fits. On failure number
// may already be overwritten ("12x" leaves 12 there), so callers must reset it or drop it.
bool ParseNumber(const std::string& text, long long& number)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for this call's.
    errno = 0;
    number = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool EndsWith(const wxString& name, const char* suffix)
{
    return name.EndsWith(suffix);
}

wxString Join(const wxString& folder, const wxString& name)
{
    return wxFileName(folder, name).GetFullPath();
}

// "<instance>-<n>" of a snapshot's or sidecar's name; false for anything else.
bool SplitSnapshotName(const wxString& stem, wxString& instance)
{
    // Searched from the right because the id holds a dash itself: "4711-98765-3" gives the
    // instance "4711-98765" and the number 3. A result of 0 or less means an empty id or no dash
    // at all.
    const int dash = stem.Find('-', true);
    if (dash <= 0 || size_t(dash) + 1 >= stem.size())
        return false;
    for (size_t i = dash + 1; i < stem.size(); ++i)
        if (stem[i] < '0' || stem[i] > '9')
            return false;
    instance = stem.Left(dash);
    return true;
}

bool MakeFolder(const wxString& folder, wxString* error)
{
    if (wxFileName::DirExists(folder))
        return true;
    const std::string name = NativeFileName(folder);
    // Each missing level in turn, private to the user as the state folder should be.
    for (size_t at = name.find('/', 1);; at = name.find('/', at + 1))
    {
        // For "/a/b/c" the levels are "/a", "/a/b" and, once no slash is left, the whole name. The
        // search starts at index 1 to step over the root's slash.
        const std::string level = name.substr(0, at);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
        {
            *error = wxString::Format(_("cannot make the folder %s: %s"), wxString::FromUTF8(level),
                                      SystemErrorText(errno));
            return false;
        }
        if (at == std::string::npos)
            break;
    }
    // mkdir also reports EEXIST for a plain file of that name, so only this check proves that the
    // end result is a folder.
    struct stat st{};
    if (stat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        *error = wxString::Format(_("%s is not a folder"), folder);
        return false;
    }
    return true;
}
// The snapshot first: a sidecar alone is never taken for a label to recover. The folder is
// flushed, so that the removal lasts through a power cut.
void RemoveSnapshotFiles(const wxString& labelPath, const wxString& infoPath)
{
    // Failures are not reported here; a file that is already gone is the wanted outcome.
    unlink(NativeFileName(labelPath).c_str());
    if (!infoPath.empty())
        unlink(NativeFileName(infoPath).c_str());
    const int dir = open(NativeFileName(wxFileName(labelPath).GetPath()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        (void)fsync(dir);
        close(dir);
    }
}
} // namespace

FileStamp StampOfFile(const wxString& path)
{
    // The default stamp is returned for an empty path, a missing file or anything but a regular
    // file, and its Known() is false.
    FileStamp stamp;
    struct stat st{};
    if (path.empty() || stat(NativeFileName(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    // Seconds and nanoseconds are joined into one number: 12 s and 500 ns give 12000000500.
    stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.size = static_cast<long long>(st.st_size);
    stamp.inode = static_cast<long long>(st.st_ino);
    stamp.device = static_cast<long long>(st.st_dev);
    return stamp;
}

// One key=value pair per line under a fixed first line. ReadRecoveryInfo looks the keys up by
// these exact names, and Escape keeps a file name with a line break from starting a pair of its
// own.
std::string WriteRecoveryInfo(const RecoveryInfo& info)
{
    std::ostringstream out;
    out << "quillbox-recovery 1\n"
        << "file=" << Escape(info.file) << "\n"
        << "title=" << Escape(info.title) << "\n"
        << "changed=" << info.changedMs << "\n"
        << "file-mtime=" << info.fileStamp.mtimeNs << "\n"
        << "file-size=" << info.fileStamp.size << "\n"
        << "file-inode=" << info.fileStamp.inode << "\n"
        << "file-device=" << info.fileStamp.device << "\n";
    return out.str();
}

// Fills info only on success; on false the caller's value is untouched. Unknown keys are ignored,
// and the last of two equal keys counts.
bool ReadRecoveryInfo(const std::string& text, RecoveryInfo& info)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "quillbox-recovery 1")
        return false;
    std::map<std::string, std::string> values;
    while (std::getline(in, line))
    {
        // Only the first equals sign divides the line, so "file=/a=b.lbl" gives the key "file" and
        // the value "/a=b.lbl".
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return false;
        values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    RecoveryInfo read;
    // A missing "changed" is looked up as an empty text, which ParseNumber refuses, so all three
    // keys are required.
    if (!values.count("file") || !values.count("title") || !ParseNumber(values["changed"], read.changedMs))
        return false;
    read.file = Unescape(values["file"]);
    read.title = Unescape(values["title"]);
    // Time and size are only of use together. If either is missing or broken the stamp becomes
    // unknown, but the sidecar still counts.
    if (!ParseNumber(values["file-mtime"], read.fileStamp.mtimeNs) ||
        !ParseNumber(values["file-size"], read.fileStamp.size))
        read.fileStamp = FileStamp();
    // Not in the sidecars of earlier versions.
    if (!ParseNumber(values["file-inode"], read.fileStamp.inode) ||
        !ParseNumber(values["file-device"], read.fileStamp.device))
        read.fileStamp.inode = read.fileStamp.device = -1;
    info = read;
    return true;
}

wxString DefaultRecoveryFolder()
{
    wxString state;
    // A relative value is ignored like an unset one, so the folder does not depend on the working
    // directory.
    if (!wxGetEnv("XDG_STATE_HOME", &state) || !wxIsAbsolutePath(state))
        state = wxGetHomeDir() + "/.local/state";
    return state + "/quillbox/recovery";
}

// Gives the start time as the kernel counts it, or -1 when it cannot be read. With the process id
// it tells a process from a later one that was given the same id.
long long ProcessStartTime(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return -1;
    // The command name (field 2) may hold anything up to its last ')'; the start time
    // is field 22, the 20th after it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The first field read after the bracket is number 3, so when the loop ends field holds number
    // 22.
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field))
            return -1;
    long long start = -1;
    return ParseNumber(field, start) ? start : -1;
}

RecoveryInstance::~RecoveryInstance()
{
    Close();
}

// Makes the folder if needed and takes the instance's lock; on false *error is set and no lock is
// held. An instance that is already open is closed first, which removes its lock and open list.
bool RecoveryInstance::Open(const wxString& folder, wxString* error, const wxString& id)
{
    Close();
    if (!MakeFolder(folder, error))
        return false;
    const long pid = static_cast<long>(getpid());
    const long long start = ProcessStartTime(pid);
    m_id = id.empty() ? wxString::Format("%ld-%lld", pid, start) : id;
    m_folder = folder;
    m_lockPath = Join(folder, m_id + LockSuffix);
    const std::string name = NativeFileName(m_lockPath);
    // Made, locked and filled under a name of this process's own, then given its name: a lock
    // file that can be seen is held, so that no other instance takes it for a gone one's.
    const std::string temp = NativeFileName(Join(folder, wxString::Format(".quillbox-%ld-lock.tmp", pid)));
    unlink(temp.c_str()); // a name of this process id is this process's
    // The descriptor carries the lock, so O_CLOEXEC keeps a started program from holding it on
    // after this process. The name does not end in ".lock", so the scans pass it over.
    const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        *error = wxString::Format(_("cannot write %s: %s"), m_lockPath, SystemErrorText(errno));
        return false;
    }
    // The three errors let through mean that locks cannot be had here. Opening goes on, and
    // IsInstanceRunning falls back on the owner line written below.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EINVAL && errno != EOPNOTSUPP)
    {
        *error = wxString::Format(_("%s is held by another instance"), m_lockPath);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    const std::string owner = std::to_string(pid) + " " + std::to_string(start) + "\n";
    bool written = write(fd, owner.data(), owner.size()) == static_cast<ssize_t>(owner.size());
    // A link never replaces a lock file that is there; one left by an instance that is gone
    // (or a folder that keeps no links) takes the rename.
    bool placed = written && link(temp.c_str(), name.c_str()) == 0;
    // link fails with EEXIST when the name is taken. Only a lock whose owner still runs stops the
    // opening; a left-over one is replaced by the rename below.
    if (written && !placed && errno == EEXIST && IsInstanceRunning(m_lockPath))
    {
        *error = wxString::Format(_("%s is held by another instance"), m_lockPath);
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    if (written && !placed)
        placed = rename(temp.c_str(), name.c_str()) == 0;
    // Kept before unlink can change errno. EIO stands in where errno is zero, as a short write can
    // leave it.
    const int err = errno ? errno : EIO;
    // After a link the file lives on under its lock name; after a rename this name no longer
    // exists and the call does nothing.
    unlink(temp.c_str());
    if (!placed)
    {
        *error = wxString::Format(_("cannot write %s: %s"), m_lockPath, SystemErrorText(err));
        close(fd);
        return false;
    }
    // The lock lasts as long as this descriptor is open, so it must be kept until Close.
    m_fd = fd;
    return true;
}

// May be called repeatedly, as the descriptor tells whether there is anything to give up.
// Snapshots stay in the folder, and with the lock gone a later scan finds them as orphaned.
void RecoveryInstance::Close()
{
    if (m_fd < 0)
        return;
    unlink(NativeFileName(OpenListPath()).c_str());
    // The name goes while the lock is still held, so that nobody meets this instance's lock file
    // unheld.
    unlink(NativeFileName(m_lockPath).c_str());
    close(m_fd);
    m_fd = -1;
}

// The number is put after the id with a dash, the form SplitSnapshotName takes apart.
wxString RecoveryInstance::SnapshotPath(int number) const
{
    return Join(m_folder, wxString::Format("%s-%d%s", m_id, number, LabelSuffix));
}

wxString RecoveryInstance::OpenListPath() const
{
    return Join(m_folder, m_id + OpenSuffix);
}

std::string WriteOpenList(const std::vector<wxString>& files)
{
    std::string text = std::string(OpenListHeader) + "\n";
    for (const wxString& file : files)
        text += Escape(file) + "\n";
    return text;
}

// Looks through the open lists of the other running instances; ownId leaves out the caller's own.
// A missing folder means that no list is there, hence false.
bool IsOpenElsewhere(const wxString& folder, const wxString& path, const wxString& ownId)
{
    wxDir dir;
    if (!wxFileName::DirExists(folder) || !dir.Open(folder))
        return false;
    struct stat target{};
    // When path does not exist there is no inode to compare, and only an equal name counts as a
    // match.
    const bool exists = stat(NativeFileName(path).c_str(), &target) == 0;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
    {
        const wxString instance = name.BeforeLast('.');
        // A list counts only while its instance's lock is held, so one left behind by a crash does
        // not block a file.
        if (!EndsWith(name, OpenSuffix) || instance == ownId || !IsInstanceRunning(Join(folder, instance + LockSuffix)))
            continue;
        std::string bytes;
        if (!ReadFileLimited(Join(folder, name), MaxInfoSize, bytes, nullptr))
            continue;
        std::istringstream in(bytes);
        std::string line;
        if (!std::getline(in, line) || line != OpenListHeader)
            continue;
        while (std::getline(in, line))
        {
            // The same name, or another name (a link) of the same file.
            const wxString file = Unescape(line);
            struct stat st{};
            if (file == path || (exists && stat(NativeFileName(file).c_str(), &st) == 0 &&
                                 st.st_dev == target.st_dev && st.st_ino == target.st_ino))
                return true;
        }
    }
    return false;
}

wxString RecoveryInstance::InfoPath(int number) const
{
    return Join(m_folder, wxString::Format("%s-%d%s", m_id, number, InfoSuffix));
}

// Probes the lock without waiting. A missing lock file counts as not running, and so does a
// symbolic link, which O_NOFOLLOW refuses to open.
bool IsInstanceRunning(const wxString& lockPath)
{
    const int fd = open(NativeFileName(lockPath).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool running = false;
    // A shared lock is refused only while someone holds the exclusive one, so two instances
    // probing at once do not take each other for the owner. This process's own lock shows as held
    // too, since the file is opened anew here.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0)
        flock(fd, LOCK_UN);
    else if (errno == EWOULDBLOCK)
        running = true;
    else
    {
        // No locks here: the process id and its start time tell.
        char owner[64] = {};
        // One byte less than the buffer is read, so the zero that sscanf needs at the end remains.
        const ssize_t got = read(fd, owner, sizeof owner - 1);
        long pid = 0;
        long long start = 0;
        if (got > 0 && std::sscanf(owner, "%ld %lld", &pid, &start) == 2 && pid > 0)
            running = ProcessStartTime(pid) == start;
    }
    close(fd);
    return running;
}

// Works in two passes: the first collects names of instances that are gone, the second reads the
// files and judges them. Unreadable snapshots are returned too, with readable false, so the caller
// must check it.
std::vector<FoundSnapshot> FindOrphanedSnapshots(const wxString& folder)
{
    std::vector<FoundSnapshot> found;
    wxDir dir;
    if (!wxFileName::DirExists(folder) || !dir.Open(folder))
        return found;
    std::map<wxString, FoundSnapshot> byStem;
    std::map<wxString, bool> running;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
    {
        const bool label = EndsWith(name, LabelSuffix);
        if (!label && !EndsWith(name, InfoSuffix))
            continue;
        const wxString stem = name.BeforeLast('.');
        wxString instance;
        if (!SplitSnapshotName(stem, instance))
            continue;
        // The answer is remembered per instance, so all snapshots of one instance are judged alike
        // and its lock is probed once in a scan.
        auto known = running.find(instance);
        if (known == running.end())
            known = running.emplace(instance, IsInstanceRunning(Join(folder, instance + LockSuffix))).first;
        if (known->second)
            continue;
        // A label and its sidecar share the stem and meet in one entry, whichever is listed first.
        // Both paths are set even if only one file exists.
        FoundSnapshot& snapshot = byStem[stem];
        snapshot.instance = instance;
        snapshot.labelPath = Join(folder, stem + LabelSuffix);
        snapshot.infoPath = Join(folder, stem + InfoSuffix);
    }
    for (auto& [stem, snapshot] : byStem)
    {
        std::string bytes;
        wxString error;
        const bool hasInfo = ReadFileLimited(snapshot.infoPath, MaxInfoSize, bytes, &error);
        const bool infoOk = hasInfo && ReadRecoveryInfo(bytes, snapshot.info);
        // A snapshot whose sidecar never got written is still a label worth having back.
        snapshot.readable = ReadLabelFile(snapshot.labelPath).ok && (infoOk || !hasInfo);
        if (!infoOk)
        {
            // Without a usable sidecar the label's file is unknown, so both comparisons with it
            // below come out false. The snapshot's own file time stands in for the last change,
            // and 0 when the label is missing.
            snapshot.info = RecoveryInfo();
            snapshot.info.changedMs = wxFileName(snapshot.labelPath).FileExists()
                                          ? wxFileName(snapshot.labelPath).GetModificationTime().GetValue().GetValue()
                                          : 0;
        }
        // If the file has vanished this stamp is unknown: it differs from a known one, so
        // changedOnDisk is true and olderThanFile false. For the time test, a change at 5000 ms
        // and a file time of 4985 ms count as older (4985 + 20 = 5005), while 4970 ms does not.
        const FileStamp now = StampOfFile(snapshot.info.file);
        snapshot.changedOnDisk = !snapshot.info.file.empty() && snapshot.info.fileStamp.Known() &&
                                 now != snapshot.info.fileStamp;
        // A file written after the snapshot's last change holds a Save the snapshot must not
        // undo. The file system's clock ticks coarsely, so a time that close counts as after.
        snapshot.olderThanFile =
            !snapshot.info.file.empty() && now.Known() && snapshot.info.changedMs <= now.mtimeNs / 1000000 + CoarseClockMs;
        found.push_back(snapshot);
    }
    // Oldest change first; equal times keep the order of their names, which the map gave.
    std::stable_sort(found.begin(), found.end(), [](const FoundSnapshot& a, const FoundSnapshot& b) {
        return a.info.changedMs < b.info.changedMs;
    });
    return found;
}

// True when neither file is left. A file that was already missing counts as removed, and the
// second is tried even if the first fails.
bool RemoveSnapshot(const FoundSnapshot& snapshot)
{
    bool gone = true;
    for (const wxString& path : {snapshot.labelPath, snapshot.infoPath})
        if (unlink(NativeFileName(path).c_str()) != 0 && errno != ENOENT)
            gone = false;
    return gone;
}

void RemoveStaleLocks(const wxString& folder)
{
    wxDir dir;
    if (!wxFileName::DirExists(folder) || !dir.Open(folder))
        return;
    // Names are collected before any lock is judged, because a folder lists its entries in no set
    // order and a lock may come before its snapshots.
    std::vector<wxString> locks;
    std::vector<wxString> owners; // instances that still have snapshots
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
    {
        wxString instance;
        if (EndsWith(name, LockSuffix))
            locks.push_back(name.BeforeLast('.'));
        else if (EndsWith(name, OpenSuffix) && !IsInstanceRunning(Join(folder, name.BeforeLast('.') + LockSuffix)))
            unlink(NativeFileName(Join(folder, name)).c_str());
        else if ((EndsWith(name, LabelSuffix) || EndsWith(name, InfoSuffix)) &&
                 SplitSnapshotName(name.BeforeLast('.'), instance))
            owners.push_back(instance);
    }
    for (const wxString& instance : locks)
    {
        const wxString lock = Join(folder, instance + LockSuffix);
        // A lock goes only when its instance has no snapshot left and is not running.
        if (std::find(owners.begin(), owners.end(), instance) == owners.end() && !IsInstanceRunning(lock))
            unlink(NativeFileName(lock).c_str());
    }
}

SnapshotWriter::SnapshotWriter(Report report) : m_report(std::move(report))
{
    // Started in the body, when all members are built, because Run uses the mutex and the queue at
    // once.
    m_thread = std::thread([this] { Run(); });
}

// Blocks until the queue is worked off: Run leaves only when it is empty, so snapshots already
// handed over still reach the disk and may still be reported.
SnapshotWriter::~SnapshotWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

// Returns at once; the outcome comes through the report. Jobs are not merged, so two writes to one
// path are both carried out in order.
void SnapshotWriter::Write(const wxString& labelPath, std::string label, const wxString& infoPath, std::string info)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{labelPath, infoPath, std::move(label), std::move(info), {}, false});
    }
    m_wake.notify_one();
}

// The label's bytes are made by calling label on the writer thread, so what it holds must be
// usable there and stay valid until the job has run.
void SnapshotWriter::Write(const wxString& labelPath, MakeBytes label, const wxString& infoPath, std::string info)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{labelPath, infoPath, {}, std::move(info), std::move(label), false});
    }
    m_wake.notify_one();
}

// Removes the files before returning. Queued jobs for the label are dropped, and a job in progress
// is waited for, since it could put the files back after the removal.
void SnapshotWriter::RemoveNow(const wxString& labelPath, const wxString& infoPath)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                [&](const Job& job) { return job.labelPath == labelPath; }),
                 m_jobs.end());
    m_done.wait(lock, [&] { return !m_busy || m_current != labelPath; });
    // The mutex is still held, so the writer thread cannot start another job during the removal.
    RemoveSnapshotFiles(labelPath, infoPath);
}

// Queued behind earlier jobs, so a write of the same label handed over before is finished first
// and then deleted.
void SnapshotWriter::Remove(const wxString& labelPath, const wxString& infoPath)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(Job{labelPath, infoPath, {}, {}, {}, true});
    }
    m_wake.notify_one();
}

// Must not be called from the report: the job counts as busy until the report returns, so the wait
// would never end.
void SnapshotWriter::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough, as the last job is taken off it before it is carried out.
    m_done.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void SnapshotWriter::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        // The wait ends with an empty queue only when stopping; with jobs left the loop carries on
        // in spite of m_stop.
        if (m_jobs.empty())
            return; // stopping, every job done
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set under the same lock as the pop, so Flush cannot see an empty queue and an idle
        // thread while a job is in hand.
        m_busy = true;
        m_current = job.labelPath;
        // Disk work runs unlocked, so that callers can queue jobs meanwhile.
        lock.unlock();

        if (job.remove)
            RemoveSnapshotFiles(job.labelPath, job.infoPath);
        else
        {
            // The label first: a sidecar never points at a snapshot older than itself.
            wxString error;
            // Stops at the first step that fails: a label that cannot be made or saved leaves the
            // sidecar unwritten, and error tells of that step.
            const bool ok = (!job.makeLabel || job.makeLabel(job.label, error)) &&
                            SaveFileAtomically(job.labelPath, job.label, &error) &&
                            (job.infoPath.empty() || SaveFileAtomically(job.infoPath, job.info, &error));
            // Called on this thread without the mutex, once for each write; removals are not
            // reported.
            if (m_report)
                m_report(ok, error);
        }
        job = Job(); // what the job holds goes on this thread, before the next is taken

        lock.lock();
        m_busy = false;
        m_current.clear();
        // Wakes all waiters, because Flush and RemoveNow wait for different conditions and each
        // must check its own.
        m_done.notify_all();
    }
}

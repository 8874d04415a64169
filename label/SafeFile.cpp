#include "label/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/intl.h>

namespace
{

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    // close() reports late write errors (NFS, quota), so its result matters.
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        return close(fd) == 0;
    }

private:
    int m_fd;
};

// What failed, as a format with the path and the reason.
enum class Failed
{
    Save,
    SaveOver,
    CreateTemp,
    Read,
    Open
};

bool Fail(wxString* error, Failed what, const wxString& path, const wxString& reason)
{
    if (!error)
        return false;
    switch (what)
    {
    case Failed::Save:
        *error = wxString::Format(_("Cannot save \"%s\": %s"), path, reason);
        break;
    case Failed::SaveOver:
        *error = wxString::Format(_("Cannot save over \"%s\": %s"), path, reason);
        break;
    case Failed::CreateTemp:
        *error = wxString::Format(_("Cannot create a temporary file beside \"%s\": %s"), path, reason);
        break;
    case Failed::Read:
        *error = wxString::Format(_("Cannot read \"%s\": %s"), path, reason);
        break;
    case Failed::Open:
        *error = wxString::Format(_("Cannot open \"%s\": %s"), path, reason);
        break;
    }
    return false;
}

bool Fail(wxString* error, Failed what, const wxString& path, int err)
{
    return Fail(error, what, path, SystemErrorText(err));
}

// A save killed half way leaves ".quillbox-<process id>-<n>.tmp". Those of processes that
// are gone go the first time this process saves into their folder.
void RemoveLeftovers(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> cleared;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!cleared.insert(folder).second)
            return;
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = ".quillbox-";
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 6 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-' || pid == static_cast<long>(getpid()) || kill(static_cast<pid_t>(pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            unlink(path.c_str());
    }
    closedir(dir);
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// Save through a link into the file it names, so the link survives.
std::string ResolveLink(const std::string& file)
{
    struct stat st;
    if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return file;
    char* real = realpath(file.c_str(), nullptr);
    if (!real)
        return file; // a dangling link is replaced like a missing file
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Created with O_EXCL and mode 0666, so the kernel applies the umask itself.
int CreateTempFile(const std::string& folder, std::string& tempName)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        tempName = folder + "/.quillbox-" + std::to_string(getpid()) + "-" +
                   std::to_string(counter++) + ".tmp";
        const int fd = open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool ReadAll(int fd, std::string& bytes)
{
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// Makes the open file hold exactly bytes.
bool Overwrite(int fd, const std::string& bytes)
{
    return lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes.data(), bytes.size()) &&
           ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
}

// Rewrites the target through its own inode, for where no temporary file can be
// made beside it or a rename would split its hard links. Not crash-safe, so only
// then: the space is reserved first, and a failed write puts the old bytes back.
bool RewriteInPlace(const std::string& target, const struct stat& expected, const std::string& bytes,
                    const wxString& path, wxString* error)
{
    FileDescriptor file(open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!file.IsOpen() || fstat(file.Get(), &st) != 0)
        return Fail(error, Failed::Save, path, errno);
    if (!S_ISREG(st.st_mode) || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino)
        return Fail(error, Failed::Save, path, _("the file was replaced while it was saved"));

    std::string old;
    if (!ReadAll(file.Get(), old))
        return Fail(error, Failed::Save, path, errno);
    // Without room for the new content nothing is touched; file systems that cannot
    // reserve space simply go on.
    if (!bytes.empty())
    {
        const int reserved = fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size()));
        if (reserved != 0 && (errno == ENOSPC || errno == EDQUOT))
            return Fail(error, Failed::Save, path, errno);
    }
    if (!Overwrite(file.Get(), bytes))
    {
        const int err = errno ? errno : EIO;
        (void)Overwrite(file.Get(), old);
        return Fail(error, Failed::Save, path, err);
    }
    if (!file.Close())
        return Fail(error, Failed::Save, path, errno);
    return true;
}

// A new name is durable only once its folder is flushed; the save has already
// succeeded by then, so this is best effort.
void SyncFolder(const std::string& folder)
{
    FileDescriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.IsOpen())
        (void)fsync(dir.Get());
}

} // namespace

wxString SystemErrorText(int err)
{
    // The C library's texts are not translated here; the common ones of saving and reading are.
    switch (err)
    {
    case ENOSPC: return _("No space left on device");
    case EDQUOT: return _("Disk quota exceeded");
    case EACCES: return _("Permission denied");
    case EPERM: return _("Operation not permitted");
    case EROFS: return _("Read-only file system");
    case ENOENT: return _("No such file or directory");
    case ENOTDIR: return _("Not a directory");
    case EISDIR: return _("Is a directory");
    case EEXIST: return _("File exists");
    case EIO: return _("Input/output error");
    case EFBIG: return _("File too large");
    case ENAMETOOLONG: return _("File name too long");
    case ELOOP: return _("Too many levels of symbolic links");
    case EMFILE:
    case ENFILE: return _("Too many open files");
    case EBUSY: return _("Device or resource busy");
    default: return wxString::FromUTF8(std::strerror(err));
    }
}

bool IsRegularFile(const std::string& name, struct stat* st)
{
    struct stat own;
    if (!st)
        st = &own;
    errno = 0;
    if (stat(name.c_str(), st) != 0)
        return false;
    return S_ISREG(st->st_mode);
}

std::string NativeFileName(const wxString& path)
{
    const auto native = path.fn_str();
    if (native.length() > 0 || path.empty())
        return std::string(native.data(), native.length());
    const auto utf8 = path.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

bool SaveFileAtomically(const wxString& path, const std::string& bytes, wxString* error)
{
    const std::string target = ResolveLink(NativeFileName(path));

    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT)
        return Fail(error, Failed::Save, path, errno);
    if (exists && !S_ISREG(st.st_mode))
        return Fail(error, Failed::SaveOver, path, _("not a regular file"));
    // rename() would replace a read-only file; keep the protection it asks for.
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(error, Failed::Save, path, errno);

    // A rename would leave the other names of the file with the old content.
    if (exists && st.st_nlink > 1)
        return RewriteInPlace(target, st, bytes, path, error);

    const std::string folder = FolderOf(target);
    RemoveLeftovers(folder);
    std::string tempName;
    FileDescriptor temp(CreateTempFile(folder, tempName));
    if (!temp.IsOpen())
    {
        // A folder closed to new files, or out of them: a writable file can still be rewritten.
        if (exists)
            return RewriteInPlace(target, st, bytes, path, error);
        return Fail(error, Failed::CreateTemp, path, errno);
    }

    int err = 0;
    auto check = [&err](bool ok) {
        if (!ok && err == 0)
            err = errno ? errno : EIO;
        return ok;
    };
    if (exists)
    {
        // Ownership can only be kept where the system allows it (root, own group).
        if (st.st_uid != geteuid() || st.st_gid != getegid())
            (void)!fchown(temp.Get(), st.st_uid, st.st_gid);
        check(fchmod(temp.Get(), st.st_mode & 07777) == 0);
    }
    if (!err)
        check(WriteAll(temp.Get(), bytes.data(), bytes.size()));
    if (!err)
        check(fsync(temp.Get()) == 0);
    check(temp.Close());
    if (!err)
        check(rename(tempName.c_str(), target.c_str()) == 0);
    if (err)
    {
        unlink(tempName.c_str());
        return Fail(error, Failed::Save, path, err);
    }
    SyncFolder(folder);
    return true;
}

bool ReadFileLimited(const wxString& path, std::size_t maxSize, std::string& bytes,
                     wxString* error)
{
    bytes.clear();
    const std::string name = NativeFileName(path);
    struct stat st;
    if (!IsRegularFile(name, &st))
        return Fail(error, Failed::Read, path, errno ? SystemErrorText(errno) : wxString(_("not a regular file")));
    // Non-blocking, so a FIFO put there since the look above cannot stall the open.
    FileDescriptor file(open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.IsOpen() || fstat(file.Get(), &st) != 0)
        return Fail(error, Failed::Open, path, errno);
    if (!S_ISREG(st.st_mode))
        return Fail(error, Failed::Read, path, _("not a regular file"));
    if (static_cast<unsigned long long>(st.st_size) > maxSize)
        return Fail(error, Failed::Read, path, _("the file is too large"));

    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;)
    {
        const ssize_t got = read(file.Get(), buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(error, Failed::Read, path, errno);
        }
        // The file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(got) > maxSize)
            return Fail(error, Failed::Read, path, _("the file is too large"));
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

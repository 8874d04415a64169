/*
 * Starts helper programs over a Unix socket pair and supplies the plumbing for both ends. The
 * caller finds the executable with HelperProgramPath and passes it to StartHelper; on success it
 * owns the returned pid and socket, since nothing here closes that socket or reaps the child. In
 * the helper, ServeRequests passes raw chunks to a callback, and SplitTabs cuts up a line.
 */
#include "helper/HelperProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

std::string HelperProgramPath(const std::string& name, const std::string& fromBindir)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    // readlink adds no terminator, so the string is built from the returned length.
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string();
    // The slash is kept: "/opt/app/main" gives "/opt/app/". Without a slash, npos + 1 wraps to 0
    // and the folder is empty.
    folder = folder.substr(0, folder.rfind('/') + 1);
    const std::string beside = folder + name;
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    return folder + fromBindir;
}

HelperStart StartHelper(const std::string& program, int socketBytes)
{
    HelperStart start;
    int ends[2];
    // Close-on-exec leaves the helper only the copies duplicated onto 0 and 1. If it inherited the
    // program's end too, it would never see its input end.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        start.failure = HelperStart::Failure::Socket;
        start.error = errno;
        return start;
    }
    if (socketBytes > 0)
    {
        setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &socketBytes, sizeof socketBytes);
        setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &socketBytes, sizeof socketBytes);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    // What the readers tell of every damaged file is no business of the terminal.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A signal mask and ignored signals survive exec, so both are reset explicitly.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // While this copy stayed open, reading the other end would never reach end of file after the
    // helper exits.
    close(ends[1]);
    if (failed != 0)
    {
        close(ends[0]);
        start.failure = HelperStart::Failure::Spawn;
        start.error = failed;
        return start;
    }
    start.pid = pid;
    start.socket = ends[0];
    return start;
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += size_t(sent);
    }
    return true;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool LowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_cur = std::min(limit.rlim_cur, soft);
    limit.rlim_max = std::min(limit.rlim_max, hard);
    // setrlimit rejects a soft limit above the hard one. With limits 100/200 and a request of
    // 80/60, the soft limit becomes 80, the hard 60, and this brings the soft down to 60.
    limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
    return setrlimit(resource, &limit) == 0;
}

int OpenRegularFile(const std::string& path, RegularFileOpen* why, struct stat* st)
{
    struct stat own{};
    if (!st)
        st = &own;
    if (stat(path.c_str(), st) != 0)
    {
        *why = RegularFileOpen::Missing;
        return -1;
    }
    if (!S_ISREG(st->st_mode))
    {
        *why = RegularFileOpen::NotRegular;
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        *why = RegularFileOpen::Missing;
        return -1;
    }
    // The path may have been replaced since stat, so the descriptor itself is checked and its
    // status overwrites the earlier one.
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode))
    {
        close(fd);
        *why = RegularFileOpen::NotRegular;
        return -1;
    }
    *why = RegularFileOpen::Opened;
    return fd;
}

int ServeRequests(int in, const std::function<int(const char* bytes, size_t size)>& take)
{
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        // Pieces follow read's boundaries, not the requests', so `take` must join partial requests
        // itself and copy what it keeps, as the buffer is reused.
        const int status = take(buffer, size_t(got));
        if (status != KeepServing)
            return status;
    }
}

// The views point into the caller's text, which must outlive them. Empty fields are kept: "a\t\tb"
// gives "a", "" and "b", and an empty line gives one empty field.
std::vector<std::string_view> SplitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            return fields;
        start = tab + 1;
    }
}

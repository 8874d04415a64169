#pragma once

// What the GUI tests and the GUI benchmarks both need around the real application.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <wx/app.h>
#include <wx/time.h>
#include <wx/utils.h>

namespace harness
{
namespace detail
{
// Kept as plain bytes, which a signal handler may read at any time.
struct PrivateHome
{
    char path[4096] = {};
    pid_t owner = 0;
};

inline PrivateHome& Home()
{
    static PrivateHome home;
    return home;
}

// Removes `name` under the folder `parent` with system calls alone (nothing that
// allocates or takes a lock), so that a signal handler may run it.
inline void RemoveTree(int parent, const char* name, int depth)
{
    if (unlinkat(parent, name, 0) == 0 || errno != EISDIR || depth > 32)
        return;
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    alignas(dirent64) char entries[4096];
    // Read again from the start until it is empty: removing while reading may skip names.
    bool removed = true;
    for (int pass = 0; removed && pass < 8 && lseek(folder, 0, SEEK_SET) == 0; ++pass)
    {
        removed = false;
        for (ssize_t got; (got = getdents64(folder, entries, sizeof entries)) > 0;)
            for (ssize_t at = 0; at < got;)
            {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* n = entry->d_name;
                if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                    continue;
                RemoveTree(folder, n, depth + 1);
                removed = true;
            }
    }
    close(folder);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// The run was killed or crashed: the home goes, then the signal does what it would have.
inline void RemoveHomeOnSignal(int sig)
{
    const PrivateHome& home = Home();
    if (getpid() == home.owner)
        RemoveTree(AT_FDCWD, home.path, 0);
    signal(sig, SIG_DFL);
    raise(sig);
}
} // namespace detail

// A private home for this run, so the configuration store and GTK's recent-files
// list never touch the user's own. It goes when the run ends, whatever the tests'
// result: by exit, by returning from main, or by a signal that ends it.
inline void UsePrivateHome(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* home = mkdtemp(pattern.data());
    if (!home)
        std::abort();
    const std::string h = home;

    detail::PrivateHome& made = detail::Home();
    h.copy(made.path, sizeof made.path - 1);
    made.owner = getpid();
    std::atexit([] {
        // Not from a forked child that exits without exec: the home is still the parent's.
        std::error_code ignored;
        if (getpid() == detail::Home().owner)
            std::filesystem::remove_all(detail::Home().path, ignored);
    });
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        if (signal(sig, detail::RemoveHomeOnSignal) == SIG_IGN)
            signal(sig, SIG_IGN); // left ignored where the caller ignores it (nohup)

    setenv("HOME", home, 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    {
        const std::string dir = h + "/" + var;
        mkdir(dir.c_str(), 0700);
        setenv(var, dir.c_str(), 1);
    }
}

// Handles pending GUI events and idle processing for about `ms` milliseconds.
inline void PumpEvents(int ms)
{
    const wxLongLong until = wxGetLocalTimeMillis() + ms;
    do
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(2);
    } while (wxGetLocalTimeMillis() < until);
}
} // namespace harness

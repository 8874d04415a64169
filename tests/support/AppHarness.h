#pragma once

// What the GUI tests and the GUI benchmarks both need around the real application.

#include <cstdlib>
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
// A private home for this run, so the configuration store and GTK's recent-files
// list never touch the user's own. It goes when the process ends through exit or
// by returning from main, whatever the tests' result.
inline void UsePrivateHome(const char* prefix)
{
    static std::string made;
    static pid_t owner = 0;
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* home = mkdtemp(pattern.data());
    if (!home)
        std::abort();
    const std::string h = home;
    if (made.empty())
        std::atexit([] {
            // Not from a forked child that exits without exec: the home is still the parent's.
            std::error_code ignored;
            if (getpid() == owner)
                std::filesystem::remove_all(made, ignored);
        });
    made = h;
    owner = getpid();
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

#pragma once

// What the GUI tests and the GUI benchmarks both need around the real application.

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/time.h>
#include <wx/utils.h>

namespace harness
{
// A private home for this run, so the configuration store and GTK's recent-files
// list never touch the user's own.
inline void UsePrivateHome(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    const char* home = mkdtemp(pattern.data());
    if (!home)
        std::abort();
    const std::string h = home;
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

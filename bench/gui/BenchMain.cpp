// Main of the GUI benchmarks: starts the real application under the display, runs
// every registered benchmark inside its event loop, and closes it the way the
// program closes. Run it under a display (e.g. .ci/with-display.sh).

#include "app/QuillboxApp.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/utils.h>

wxIMPLEMENT_APP_NO_MAIN(QuillboxApp);

namespace
{
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::cerr << "wx assert " << file << ":" << line << " in " << func << ": " << cond << " " << msg << "\n";
}

// A private home, so the configuration store and GTK's recent files stay untouched.
void UsePrivateHome()
{
    char pattern[] = "/tmp/qb-bench-home-XXXXXX";
    const char* home = mkdtemp(pattern);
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

void Settle(int ms)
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
} // namespace

int main(int argc, char** argv)
{
    setenv("NO_AT_BRIDGE", "1", 1);
    UsePrivateHome();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    wxApp::SetInstance(new QuillboxApp);
    if (!wxEntryStart(argc, argv))
    {
        std::cerr << "cannot start the application (no display?)\n";
        return 2;
    }
    wxSetAssertHandler(ReportAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit())
        return 3;

    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        Settle(100);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        wxGetApp().GetDocManager()->CloseDocuments(true);
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Destroy();
        Settle(50);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

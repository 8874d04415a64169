// Main of the GUI benchmarks: starts the real application under the display, runs
// every registered benchmark inside its event loop, and closes it the way the
// program closes. Run it under a display (e.g. .ci/with-display.sh).

#include "app/QuillboxApp.h"
#include "tests/support/AppHarness.h"

#include <benchmark/benchmark.h>
#include <iostream>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(QuillboxApp);

namespace
{
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::cerr << "wx assert " << file << ":" << line << " in " << func << ": " << cond << " " << msg << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    setenv("NO_AT_BRIDGE", "1", 1);
    harness::UsePrivateHome("qb-bench-home");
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
        harness::PumpEvents(100);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        wxGetApp().GetDocManager()->CloseDocuments(true);
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Destroy();
        harness::PumpEvents(50);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

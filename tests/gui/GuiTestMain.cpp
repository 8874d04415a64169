// Test main of the GUI tests: starts the real application, runs the tests inside it,
// and closes it the way the program closes.

#include "tests/gui/GuiTest.h"
#include "tests/gui/PrintOutput.h"
#include "tests/support/AppHarness.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/log.h>

int RunAppScenario(const std::string& name); // AppScenarios.cpp

wxIMPLEMENT_APP_NO_MAIN(QuillboxApp);

namespace
{
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assert in " << func << ": " << cond << " " << msg;
}

} // namespace

int main(int argc, char** argv)
{
    // No accessibility bus, unless a test asks for it (NO_AT_BRIDGE=0).
    setenv("NO_AT_BRIDGE", "1", 0);
    // Print jobs under a user name of this run's own, so that it finds its own in a shared queue.
    printtest::PrintUnderOwnUserName();
    if (argc == 3 && std::string(argv[1]) == "--app-scenario")
        return RunAppScenario(argv[2]);
    // The tests read the program's own English texts, whatever language the desktop speaks;
    // a test (or scenario) that wants another language asks for it.
    setenv("LANGUAGE", "en", 1);
    // The program takes its locale from the environment: the tests' numbers and texts are
    // the C locale's (in UTF-8), whatever the desktop's is.
    setenv("LC_ALL", "C.UTF-8", 1);

    if (!std::getenv("QB_KEEP_HOME"))
        harness::UsePrivateHome("qb-gui-home");
    testing::InitGoogleTest(&argc, argv);

    wxApp::SetInstance(new QuillboxApp);
    if (!wxEntryStart(argc, argv))
    {
        std::cerr << "cannot start the application (no display?)\n";
        return 2;
    }
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxTheApp->CallOnInit())
        return 3;

    int result;
    {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        guitest::Pump(100);
        result = RUN_ALL_TESTS();

        // Leave as the program does: close every label without asking, then the frame.
        wxGetApp().GetDocManager()->CloseDocuments(true);
        if (wxWindow* top = wxTheApp->GetTopWindow())
            top->Destroy();
        guitest::Pump(50);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

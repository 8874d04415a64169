// Whole-program runs for the start-up and shut-down tests: each one is a fresh process
// that starts the real application, does one thing, and leaves through File > Exit.

#include "GuiTest.h"

#include "app/LabelMenus.h"

#include <cstdlib>
#include <iostream>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/time.h>
#include <wx/tokenzr.h>

namespace
{
void PrintOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::cerr << "wx assert " << file << ":" << line << " in " << func << ": " << cond << " " << msg << "\n";
    std::exit(70);
}

// QB_FILES: newline-separated paths, oldest first, added as if each had been opened.
void AddRecentFiles()
{
    const char* files = std::getenv("QB_FILES");
    if (!files)
        return;
    for (const wxString& path : wxStringTokenize(wxString::FromUTF8(files), "\n"))
        wxGetApp().GetDocManager()->AddFileToHistory(path);
}

void PrintFileMenu()
{
    wxMenu* file = guitest::Frame()->GetMenuBar()->GetMenu(0);
    for (const wxMenuItem* item : file->GetMenuItems())
        if (item->GetId() >= wxID_FILE1 && item->GetId() <= wxID_FILE9)
            std::cout << "recent: " << item->GetItemLabel().utf8_string() << "\n";
    std::cout.flush();
}
// Prints whether the card view is shown and its menu item checked; with QB_TOGGLE set,
// then chooses the item as the user does.
void CardViewAtStart()
{
    MainWindow* frame = guitest::Frame();
    wxMenuBar* bar = frame->GetMenuBar();
    std::cout << "card view shown: " << frame->IsCardViewShown() << "\n";
    std::cout << "card view checked: " << bar->IsChecked(Cmd::CardView) << "\n";
    if (std::getenv("QB_TOGGLE"))
    {
        wxMenu* menu = nullptr;
        if (wxMenuItem* item = bar->FindItem(Cmd::CardView, &menu))
            menu->SendEvent(Cmd::CardView, item->IsChecked() ? 0 : 1);
        std::cout << "card view shown after toggle: " << frame->IsCardViewShown() << "\n";
    }
    std::cout.flush();
}
} // namespace

using guitest::Frame;

int RunAppScenario(const std::string& name)
{
    const wxLongLong started = wxGetLocalTimeMillis();
    wxApp::SetInstance(new QuillboxApp);
    int argc = 1;
    char arg0[] = "quillbox";
    char* argv[] = {arg0, nullptr};
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(PrintOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxTheApp->CallOnInit();
    while (!guitest::Frame()->IsShownOnScreen())
        wxTheApp->Yield(true);
    // Reported for the record (start-up time is measured, not asserted).
    std::cout << "main frame shown after " << (wxGetLocalTimeMillis() - started).ToLong() << " ms\n";

    if (name == "recent")
        AddRecentFiles();
    else if (name == "show-recent")
        PrintFileMenu();
    else if (name == "card-view")
        CardViewAtStart();
    else if (name != "exit")
        return 64;

    // File > Exit, then the program's own event loop until the frame is gone.
    wxQueueEvent(Frame(), new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
    const int code = wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}

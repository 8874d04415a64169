// Whole-program runs for the start-up and shut-down tests: each one is a fresh process
// that starts the real application, does one thing, and leaves through File > Exit.

#include "GuiTest.h"

#include <cstdlib>
#include <iostream>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/time.h>
#include <wx/display.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <X11/Xutil.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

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
// Where the main frame landed once the window manager has placed it, and what position
// the program asked the window manager for.
void PrintPlacement()
{
    MainWindow* frame = guitest::Frame();
    wxRect rect;
    // Until the window manager has framed it (or a few seconds have passed).
    GdkWindow* gdkWindow = gtk_widget_get_window(frame->GetHandle());
    for (int i = 0; i < 300; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
        GdkRectangle framed{};
        gdk_window_get_frame_extents(gdkWindow, &framed);
        if (i > 50 && framed.width > gdk_window_get_width(gdkWindow))
            break;
    }
    // Where the X server has it, with the window manager's frame around it.
    GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
    GdkRectangle extents{};
    gdk_window_get_frame_extents(window, &extents);
    rect = wxRect(extents.x, extents.y, extents.width, extents.height);
    const wxRect area = wxDisplay(frame).GetClientArea();
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), &hints, &supplied);
    std::cout << "frame " << rect.x << " " << rect.y << " " << rect.width << " " << rect.height << "\n"
              << "area " << area.x << " " << area.y << " " << area.width << " " << area.height << "\n"
              << "asked " << ((hints.flags & (PPosition | USPosition)) ? 1 : 0) << " " << hints.x << " " << hints.y
              << "\n";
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
    else if (name == "placement")
        PrintPlacement();
    else if (name != "exit")
        return 64;

    // File > Exit, then the program's own event loop until the frame is gone.
    wxQueueEvent(Frame(), new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
    const int code = wxTheApp->OnRun();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return code;
}

// Cancel on the progress of a slow import: the reading stops there, nothing is imported and
// no message follows.

#include "tests/gui/EditorFixture.h"

#include "tests/support/HostileAudio.h"
#include "tracks/TrackImportDialog.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace guitest;

namespace
{
// Presses Escape, from an X connection of its own, once a window titled `title` is on the
// screen. While the progress dialog waits it lets only input through, so the press has to
// come from outside the program, as the user's does.
class EscapeOnceShown
{
public:
    explicit EscapeOnceShown(std::string title) : m_title(std::move(title)), m_thread([this] { Run(); }) {}
    ~EscapeOnceShown()
    {
        m_stop = true;
        m_thread.join();
    }
    bool Pressed() const { return m_pressed; }

private:
    void Run()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        for (int i = 0; i < 300 && !m_stop; ++i)
        {
            if (Shown(display))
            {
                usleep(300000); // the window manager gives it the focus
                const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
                XTestFakeKeyEvent(display, escape, True, 0);
                XTestFakeKeyEvent(display, escape, False, 0);
                XFlush(display);
                m_pressed = true;
                break;
            }
            usleep(50000);
        }
        XCloseDisplay(display);
    }

    // Whether one of the window manager's client windows is viewable under the title.
    bool Shown(Display* display) const
    {
        const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
        const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long count = 0, rest;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type, &format,
                               &count, &rest, &data) != Success || !data)
            return false;
        bool found = false;
        const auto* windows = reinterpret_cast<const Window*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
        {
            unsigned char* title = nullptr;
            unsigned long length = 0;
            if (XGetWindowProperty(display, windows[i], name, 0, 256, False, utf8, &type, &format, &length, &rest,
                                   &title) == Success &&
                title)
            {
                XWindowAttributes attributes;
                found = std::string(reinterpret_cast<const char*>(title), length) == m_title &&
                        XGetWindowAttributes(display, windows[i], &attributes) && attributes.map_state == IsViewable;
                XFree(title);
            }
        }
        XFree(data);
        return found;
    }

    std::string m_title;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pressed{false};
    std::thread m_thread;
};

// Notes a message box, should one come.
class NoteMessage : public wxExpectModalBase<wxMessageDialogBase, NoteMessage>
{
public:
    explicit NoteMessage(wxString* text) : m_text(text) {}

protected:
    int OnInvoked(wxMessageDialogBase* dialog) const override
    {
        *m_text = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_text;
};
} // namespace

TEST(ImportCancel, CancelOnTheProgressStopsTheReadingAndImportsNothing)
{
    // Half-finished downloads: each keeps the tag reader busy until its deadline (2 s), so
    // reading all six would take about twelve seconds.
    TempDir dir;
    std::vector<wxString> paths;
    for (int i = 1; i <= 6; ++i)
    {
        const wxString path = dir.File(wxString::Format("download %d.mp3", i));
        ASSERT_TRUE(hostile::WriteSparseZeros(path.utf8_string(), 200ll << 20));
        paths.push_back(path);
    }

    wxString message;
    std::vector<Track> tracks;
    bool imported = true;
    {
        EscapeOnceShown escape(_("Import Track List").utf8_string());
        wxTEST_DIALOG(imported = ReadImportSources(Frame(), paths, &tracks), NoteMessage(&message).Optional());
        EXPECT_TRUE(escape.Pressed()) << "the progress never showed";
    }
    EXPECT_FALSE(imported);
    EXPECT_TRUE(tracks.empty());
    EXPECT_EQ(message, wxString()) << "a cancelled import says nothing more";

    // The program goes on: a label opens as usual.
    LabelDocument* doc = NewLabel();
    EXPECT_NE(doc, nullptr);
    CloseAllLabels();
}

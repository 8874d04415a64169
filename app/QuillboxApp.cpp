#include "app/QuillboxApp.h"

#include "app/DesktopActivation.h"
#include "app/LabelDocManager.h"
#include "app/MainWindow.h"
#include "app/RecoveryKeeper.h"
#include "app/UiLanguage.h"
#include "label/LabelDocument.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"
#include "pictures/PictureProgress.h"
#include "resources/Pictures.h"

#include <cstdlib>
#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif
#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/splash.h>
#include <wx/weakref.h>
#include <wx/statusbr.h>

wxIMPLEMENT_CLASS(QuillboxApp, wxApp);

namespace
{
// The splash stays on top for its four seconds, but not over a dialog that wants an
// answer (Recover Labels at start-up, a message for a label opened meanwhile).
class SplashGoesForDialogs : public wxModalDialogHook
{
public:
    explicit SplashGoesForDialogs(wxSplashScreen* splash) : m_splash(splash) { Register(); }
    ~SplashGoesForDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog*) override
    {
        if (m_splash)
            m_splash->Destroy();
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    wxWeakRef<wxSplashScreen> m_splash;
};
} // namespace

QuillboxApp::QuillboxApp() = default;
// Defined here, where RecoveryKeeper is a complete type, as the smart pointer needs to destroy it.
QuillboxApp::~QuillboxApp() = default;

bool QuillboxApp::OnInit()
{
    // The command line is not read, so the base class's parsing is not called.
    UseEnvironmentLocale();
    UseTranslations(std::getenv, ProgramLocaleDirs());
    wxInitAllImageHandlers();
    SetPictureWaitMaker(ShowPictureProgress);
    m_versionInfo.LoadFromExecutable(0);

    wxBitmap splash(FindPictureXpm("Splash.jpg"));
    auto* splashScreen = new wxSplashScreen(splash, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 4000, nullptr,
                                            wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxSIMPLE_BORDER | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
    m_splashGoes = std::make_unique<SplashGoesForDialogs>(splashScreen);
    wxYield();

    m_docManager = new LabelDocManager(0, true);
    new wxDocTemplate(m_docManager, _("Cassette Label"), "*.lbl;*.xml", "", "lbl", "Label Doc", "Text View",
                      CLASSINFO(LabelDocument), CLASSINFO(TextEditView), wxTEMPLATE_VISIBLE);

    // Always UTF-8, so recent files with non-ASCII paths survive whatever the locale is. A
    // name that is not UTF-8 (a folder named elsewhere) is kept byte for byte, as the file
    // names of the framework keep it, instead of failing the whole file.
    m_config = new wxFileConfig("Cassette", "Corvantis", wxEmptyString, wxEmptyString,
                                wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                wxMBConvUTF8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA));
    m_config->SetPath(RecentFiles::Group);
    // Each recent file is listed with its full path, wherever it lies.
    m_docManager->GetFileHistory()->SetMenuPathStyle(wxFH_PATH_SHOW_ALWAYS);
    m_docManager->FileHistoryLoad(*m_config);

    auto* frame = new MainWindow(m_docManager, nullptr, MainWindow::FrameId, _("Quillbox"), wxDefaultPosition,
                                 wxSize(800, 600), 0xe0001e40);
    SetTopWindow(frame);
    frame->Show(true);
    if (m_config->ReadBool(CardViewSetting::Shown, false))
        frame->ShowCardView(true);

    static const struct
    {
        const char* name;
        unsigned char r, g, b;
    } namedColours[] = {
        {"Maroon", 128, 0, 0}, {"Green", 0, 128, 0},   {"Olive", 128, 128, 0}, {"Navy", 0, 0, 128},
        {"Purple", 128, 0, 128}, {"Teal", 0, 128, 128}, {"Lime", 0, 255, 0},
    };
    for (const auto& c : namedColours)
        wxTheColourDatabase->AddColour(c.name, wxColour(c.r, c.g, c.b));

    // Unsaved labels are kept for recovery; what an instance that is gone left behind is
    // offered once the main frame is up.
    m_recovery = std::make_unique<RecoveryKeeper>(m_docManager, DefaultRecoveryFolder());
    LabelDocument::SetWatcher(m_recovery.get());
    CallAfter([this] {
        if (m_recovery)
            m_recovery->OfferRecovery(GetTopWindow());
    });
    // Labels opened from the file manager arrive over the session bus.
    m_desktop = ListenToDesktop(m_docManager);
    return true;
}

void QuillboxApp::SaveRecentFiles()
{
    // file1..file9, newest first; keys past the remembered files are written empty.
    m_config->SetPath(RecentFiles::Group);
    // With three files remembered, i = 0 to 2 fill file1 to file3 and the later keys are blanked,
    // so no stale path survives from a longer list.
    const wxFileHistory* history = m_docManager->GetFileHistory();
    const size_t count = history ? history->GetCount() : 0;
    for (int i = 0; i < RecentFiles::Count; ++i)
    {
        const wxString value = size_t(i) < count ? history->GetHistoryFile(i) : wxString();
        m_config->Write(wxString::Format("file%d", i + 1), value);
    }
    m_config->Flush();
}

// The leading slash makes the key absolute, so the group selected for the recent files does not
// matter. Without a configuration, as after OnExit, the default is returned.
wxString QuillboxApp::GetSetting(const wxString& key, const wxString& defaultValue) const
{
    return m_config ? m_config->Read("/settings/" + key, defaultValue) : defaultValue;
}

// Does nothing if the top window is not a frame or has no status bar.
void QuillboxApp::ShowStatusText(const wxString& text, int field)
{
    auto* frame = wxDynamicCast(GetTopWindow(), wxFrame);
    if (frame && frame->GetStatusBar())
        frame->GetStatusBar()->SetStatusText(text, field);
}

int QuillboxApp::OnExit()
{
    SetPictureWaitMaker({});
    m_splashGoes.reset();
    m_desktop.reset();
    if (m_docManager && m_config)
        SaveRecentFiles();
    if (m_recovery)
        m_recovery->Shutdown();
    // Labels still open go with the manager; they have no snapshots left to follow.
    LabelDocument::SetWatcher(nullptr);
    m_recovery.reset();
    delete m_docManager;
    m_docManager = nullptr;
    delete m_config;
    m_config = nullptr;
    return wxApp::OnExit();
}

MDIChild* QuillboxApp::CreateEditorFrame(wxDocument* doc, wxView* view)
{
    auto* child = new MDIChild(doc, view, wxStaticCast(GetTopWindow(), wxDocMDIParentFrame), 10078,
                               _("Label: untitled"), wxDefaultPosition, wxSize(399, 299), 0x20001e40);
    child->Show(true);
#ifdef __WXGTK__
    // The new tab gets its place in the labels' notebook now: the status bar paints the
    // frame at once when the label reader writes to it, and GTK would draw the tab
    // unplaced (warning of negative sizes) before its next layout.
    gtk_container_check_resize(GTK_CONTAINER(GetTopWindow()->GetHandle()));
#endif
    // A new menu bar starts unchecked.
    if (auto* main = wxDynamicCast(GetTopWindow(), MainWindow))
        main->CheckCardViewItems();
    return child;
}

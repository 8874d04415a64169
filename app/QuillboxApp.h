#pragma once

#include "editor/EditorHost.h"
#include "version/RunningProgram.h"
#include "version/vversioninfo.h"

#include <memory>
#include <wx/app.h>
#include <wx/string.h>

class wxConfigBase;
class wxDocManager;
class wxDocument;
class wxView;
class MDIChild;
class RecoveryKeeper;
class DesktopActivation;
class wxModalDialogHook;

class QuillboxApp : public wxApp, public RunningProgram, public EditorHost
{
public:
    QuillboxApp();
    ~QuillboxApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Builds and shows the editor frame of a new view.
    MDIChild* CreateEditorFrame(wxDocument* doc, wxView* view) override;

    // The whole-entry clipboard shared by all open labels (not the system clipboard).
    void SetEntryClipboard(const wxString& text) override { EntryClipboard = text; }
    wxString GetEntryClipboard() const override { return EntryClipboard; }

    wxDocManager* GetDocManager() const { return m_docManager; }
    wxConfigBase* GetConfig() const override { return m_config; }
    const VVersionInfo& GetVersionInfo() const override { return m_versionInfo; }
    // The recovery snapshots of unsaved labels (null before start-up and after exit).
    RecoveryKeeper* GetRecovery() const { return m_recovery.get(); }
    // The program's presence on the session bus (null before start-up and after exit).
    const DesktopActivation* GetDesktopActivation() const { return m_desktop.get(); }

    // A setting from the "/settings" group of the configuration store, or the default
    // when it is not there (settings are read, never written, by the program).
    wxString GetSetting(const wxString& key, const wxString& defaultValue) const override;
    // Writes into a field of the main frame's status bar.
    void ShowStatusText(const wxString& text, int field) override;

private:
    void SaveRecentFiles();

    wxString EntryClipboard;
    wxDocManager* m_docManager = nullptr;
    wxConfigBase* m_config = nullptr;
    VVersionInfo m_versionInfo;
    std::unique_ptr<RecoveryKeeper> m_recovery;
    std::unique_ptr<DesktopActivation> m_desktop; // labels opened from the file manager
    std::unique_ptr<wxModalDialogHook> m_splashGoes;

    wxDECLARE_CLASS(QuillboxApp);
};

wxDECLARE_APP(QuillboxApp);

// Where the recent-file list lives in the configuration store.
namespace RecentFiles
{
constexpr const char* Group = "/history";
constexpr int Count = 9;
} // namespace RecentFiles

// Whether the card view is shown, remembered between runs (off at first start).
namespace CardViewSetting
{
constexpr const char* Shown = "/CardView/Shown";
} // namespace CardViewSetting

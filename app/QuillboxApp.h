#pragma once

#include "version/vversioninfo.h"

#include <wx/app.h>
#include <wx/string.h>

class wxConfigBase;
class wxDocManager;
class wxDocument;
class wxView;
class MDIChild;

class QuillboxApp : public wxApp
{
public:
    QuillboxApp();

    bool OnInit() override;
    int OnExit() override;

    // Builds and shows the editor frame of a new view.
    MDIChild* CreateEditorFrame(wxDocument* doc, wxView* view);

    // The whole-entry clipboard shared by all open labels (not the system clipboard).
    void SetEntryClipboard(const wxString& text) { EntryClipboard = text; }
    wxString GetEntryClipboard() const { return EntryClipboard; }

    wxDocManager* GetDocManager() const { return m_docManager; }
    wxConfigBase* GetConfig() const { return m_config; }
    const VVersionInfo& GetVersionInfo() const { return m_versionInfo; }

    // A setting from the "/settings" group of the configuration store, or the default
    // when it is not there (settings are read, never written, by the program).
    wxString GetSetting(const wxString& key, const wxString& defaultValue) const;

private:
    void SaveRecentFiles();

    wxString EntryClipboard;
    wxDocManager* m_docManager = nullptr;
    wxConfigBase* m_config = nullptr;
    VVersionInfo m_versionInfo;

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

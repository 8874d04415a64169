#include "app/MainWindow.h"

#include "app/LabelMenus.h"
#include "app/QuillboxApp.h"
#include "dialogs/TrackImportDialog.h"
#include "editor/MDIChild.h"
#include "resources/Pictures.h"

#include <wx/bitmap.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

wxIMPLEMENT_CLASS(MainWindow, wxDocMDIParentFrame);

// clang-format off
wxBEGIN_EVENT_TABLE(MainWindow, wxDocMDIParentFrame)
    EVT_MENU(wxID_REMOVE, MainWindow::OnRemoveLabel)
    EVT_MENU(Cmd::CheckForUpdates, MainWindow::OnCheckForUpdates)
    EVT_UPDATE_UI(Cmd::Toolbar, MainWindow::OnUpdateToolbar)
    EVT_MENU(wxID_CUT, MainWindow::OnEntryCut)
    EVT_MENU(wxID_COPY, MainWindow::OnEntryCopy)
    EVT_MENU(wxID_PASTE, MainWindow::OnEntryPaste)
    EVT_MENU(wxID_UP, MainWindow::OnEntryMoveUp)
    EVT_MENU(wxID_DOWN, MainWindow::OnEntryMoveDown)
    EVT_MENU(wxID_PROPERTIES, MainWindow::OnSelectBackgroundImages)
    EVT_MENU(wxID_ABOUT, MainWindow::OnAbout)
    EVT_MENU(Cmd::ImportTrackList, MainWindow::OnImportTrackList)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
struct Tool
{
    int id; // 0: separator
    const char* picture;
    const char* help;
    bool disabled;
};

const Tool tools[] = {
    {0, nullptr, nullptr, false},
    {wxID_NEW, "new.xpm", "New Label", false},
    {wxID_OPEN, "open.xpm", "Open existing label", false},
    {wxID_CLOSE, "stock_close-16.png", "Close label", false},
    {wxID_SAVE, "save.xpm", "Save label", false},
    {wxID_SAVEAS, "filesaveas.xpm", "Save label with new name", false},
    {wxID_PRINT, "print.xpm", "Print the label", false},
    {wxID_PREVIEW, "preview.xpm", "Print Preview", false},
    {0, nullptr, nullptr, false},
    {wxID_CUT, "cut.xpm", "Remove entry to clipboard", true},
    {wxID_COPY, "copy.xpm", "Copy entry to clipboard", true},
    {wxID_PASTE, "paste.xpm", "Paste clipboard to entry", true},
    {wxID_UP, "up.xpm", "Delete entry and move following entries up", true},
    {wxID_DOWN, "down.xpm", "Move all entries down", true},
    {0, nullptr, nullptr, false},
    {wxID_PROPERTIES, "stock_autopilot-16.png", "Select Background Images", true},
    {0, nullptr, nullptr, false},
    {wxID_ABOUT, "help.xpm", "About", false},
    {wxID_EXIT, "quit.xpm", "Close program", false},
};

// The tools that need an active label (the rest follow the document manager).
const int labelTools[] = {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UP, wxID_DOWN, wxID_PROPERTIES};
} // namespace

void SetMainStatusText(const wxString& text, int field)
{
    auto* frame = wxDynamicCast(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxFrame);
    if (frame && frame->GetStatusBar())
        frame->GetStatusBar()->SetStatusText(text, field);
}

MainWindow::MainWindow(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long style)
{
    Create(manager, parent, id, title, pos, size, style);
}

bool MainWindow::Create(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                        const wxPoint& pos, const wxSize& size, long style)
{
    wxDocMDIParentFrame::Create(manager, parent, id, title, pos, size, style, "frame");
    SetHelpText(_("Project"));
    SetToolTip(_("Project"));
    BuildControls();
    SetIcon(IconByName("INLAY.ICO"));
    Centre(wxBOTH);
    return true;
}

void MainWindow::BuildControls()
{
    wxMenu* fileMenu = nullptr;
    SetMenuBar(BuildLabelMenuBar(MenuBarKind::MainFrame, &fileMenu, nullptr));

    wxToolBar* toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL, Cmd::Toolbar, "toolbar");
    for (const Tool& tool : tools)
    {
        if (tool.id == 0)
        {
            toolbar->AddSeparator();
            continue;
        }
        const wxString help = wxGetTranslation(tool.help);
        toolbar->AddTool(tool.id, wxEmptyString, BitmapByName(tool.picture), wxNullBitmap, wxITEM_NORMAL,
                         help, help);
        if (tool.disabled)
            toolbar->EnableTool(tool.id, false);
    }
    toolbar->Realize();
    SetToolBar(toolbar);

    auto* status = new wxStatusBar(this, 10003, wxSTB_SIZEGRIP | wxNO_BORDER, "statusBar");
    const int widths[] = {-2, -1};
    status->SetFieldsCount(2, widths);
    SetStatusBar(status);

    wxDocManager* manager = wxGetApp().GetDocManager();
    manager->FileHistoryUseMenu(fileMenu);
    manager->FileHistoryAddFilesToMenu(fileMenu);
}

wxBitmap MainWindow::BitmapByName(const wxString& name)
{
    if (const char* const* xpm = FindPictureXpm(name))
        return wxBitmap(xpm);
    return wxNullBitmap;
}

wxIcon MainWindow::IconByName(const wxString& name)
{
    if (name == "INLAY.ICO")
        return wxIcon(FindPictureXpm(name));
    return wxNullIcon;
}

void MainWindow::OnUpdateToolbar(wxUpdateUIEvent&)
{
    const bool enabled = GetActiveChild() != nullptr;
    wxToolBar* toolbar = GetToolBar();
    for (int id : labelTools)
        toolbar->EnableTool(id, enabled);
}

void MainWindow::OnRemoveLabel(wxCommandEvent&)
{
    // Start in the folder that holds the working directory, not in the working directory itself.
    // (The filter has no trailing '|': the framework rejects an empty last pair.)
    const wxString start = wxFileName(wxGetCwd()).GetPath(wxPATH_GET_VOLUME);
    wxFileDialog dialog(this, "Delete Label:", start, wxEmptyString,
                        "Label Files(*.lbl;*.xml)|*.lbl;*.xml|All (*.*)|*.*", wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
    {
        wxLogNull quiet; // a deletion that fails is not reported
        wxRemoveFile(dialog.GetPath());
    }
}

void MainWindow::OnImportTrackList(wxCommandEvent&)
{
    if (auto* child = wxDynamicCast(GetActiveChild(), MDIChild))
        ImportTrackList(this, child);
}

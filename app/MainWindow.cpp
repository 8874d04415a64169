#include "app/MainWindow.h"

#include "app/About.h"
#include "app/LabelDropTarget.h"
#include "app/QuillboxApp.h"
#include "editor/CardView.h"
#include "editor/EntryCommands.h"
#include "editor/LabelMenus.h"
#include "editor/MDIChild.h"
#include "label/LabelDocument.h"
#include "pictures/BackgroundImagesCommand.h"
#include "print/PrintSheetDialog.h"
#include "print/PrinterCalibrationDialog.h"
#include "resources/PictureBitmaps.h"
#include "lookup/AlbumLookupDialog.h"
#include "tracks/TrackImportDialog.h"
#include "update/UpdateCommand.h"

#include <wx/accel.h>
#include <wx/bitmap.h>
#include <wx/confbase.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif
#include <vector>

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
    EVT_MENU(Cmd::CardView, MainWindow::OnCardView)
    EVT_UPDATE_UI(Cmd::CardView, MainWindow::OnUpdateCardView)
    EVT_MENU(Cmd::PrinterCalibration, MainWindow::OnPrinterCalibration)
    EVT_MENU(Cmd::ImportTrackList, MainWindow::OnImportTrackList)
    EVT_MENU(Cmd::LookUpAlbum, MainWindow::OnLookUpAlbum)
    EVT_MENU(Cmd::PrintSheet, MainWindow::OnPrintSheet)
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
    {wxID_NEW, "new.xpm", wxTRANSLATE("New Label"), false},
    {wxID_OPEN, "open.xpm", wxTRANSLATE("Open existing label"), false},
    {wxID_CLOSE, "stock_close-16.png", wxTRANSLATE("Close label"), false},
    {wxID_SAVE, "save.xpm", wxTRANSLATE("Save label"), false},
    {wxID_SAVEAS, "filesaveas.xpm", wxTRANSLATE("Save label with new name"), false},
    {wxID_PRINT, "print.xpm", wxTRANSLATE("Print the label"), false},
    {wxID_PREVIEW, "preview.xpm", wxTRANSLATE("Print Preview"), false},
    {0, nullptr, nullptr, false},
    {wxID_CUT, "cut.xpm", wxTRANSLATE("Remove entry to clipboard"), true},
    {wxID_COPY, "copy.xpm", wxTRANSLATE("Copy entry to clipboard"), true},
    {wxID_PASTE, "paste.xpm", wxTRANSLATE("Paste clipboard to entry"), true},
    {wxID_UP, "up.xpm", wxTRANSLATE("Delete entry and move following entries up"), true},
    {wxID_DOWN, "down.xpm", wxTRANSLATE("Move all entries down"), true},
    {0, nullptr, nullptr, false},
    {wxID_PROPERTIES, "stock_autopilot-16.png", wxTRANSLATE("Select Background Images"), true},
    {0, nullptr, nullptr, false},
    {wxID_ABOUT, "help.xpm", wxTRANSLATE("About"), false},
    {wxID_EXIT, "quit.xpm", wxTRANSLATE("Close program"), false},
};

// The tools that need an active label (the rest follow the document manager).
const int labelTools[] = {wxID_CUT, wxID_COPY, wxID_PASTE, wxID_UP, wxID_DOWN, wxID_PROPERTIES};

#ifdef __WXGTK__
wxSize s_centredSize;

gboolean CentreOnceSized(GtkWidget* widget, GdkEvent*, gpointer)
{
    // GTK's own measures: the framework has not heard the window's size yet.
    GdkWindow* window = gtk_widget_get_window(widget);
    GdkRectangle framed{}, area{};
    gdk_window_get_frame_extents(window, &framed);
    if (framed.width < s_centredSize.x || framed.height < s_centredSize.y)
        return FALSE;
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(CentreOnceSized), nullptr);
    // The size asked for includes the window manager's frame, known only now.
    const int decorWidth = framed.width - gdk_window_get_width(window);
    const int decorHeight = framed.height - gdk_window_get_height(window);
    if (framed.width != s_centredSize.x || framed.height != s_centredSize.y)
        gtk_window_resize(GTK_WINDOW(widget), s_centredSize.x - decorWidth, s_centredSize.y - decorHeight);
    gdk_monitor_get_workarea(gdk_display_get_monitor_at_window(gdk_window_get_display(window), window), &area);
    gtk_window_move(GTK_WINDOW(widget), area.x + (area.width - s_centredSize.x) / 2,
                    area.y + (area.height - s_centredSize.y) / 2);
    return FALSE;
}
#endif
} // namespace

MainWindow::MainWindow(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long style)
{
    Create(manager, parent, id, title, pos, size, style);
}

bool MainWindow::Create(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                        const wxPoint& pos, const wxSize& size, long style)
{
    wxDocMDIParentFrame::Create(manager, parent, id, title, pos, size, style, "frame");
    m_programTitle = title;
    SetHelpText(_("Project"));
    // No tooltip: "Project" would float over the empty window and every field in it.
    BuildControls();
#ifdef __WXGTK__
    // Shown at once rather than held back until the window manager has told the size of
    // its frame: meanwhile the framework keeps the window at 2x1 pixels, and GTK would
    // allocate the toolbar and the labels' notebook there (warning of negative sizes).
    // The frame gets its outer size once it is framed (CentreOnceSized).
    m_deferShow = false;
#endif
    SetIcon(IconByName("INLAY.ICO"));
    SetDropTarget(new LabelDropTarget(manager));
#ifdef __WXGTK__
    // A position set before the frame is on screen reaches the window manager only as a
    // request for the screen's corner (GTK writes 0, 0 into the hint), so the frame
    // centres itself once the window manager shows it at its full size (it is mapped
    // smaller at first).
    s_centredSize = size;
    g_signal_connect(GetHandle(), "configure-event", G_CALLBACK(CentreOnceSized), nullptr);
#else
    Centre(wxBOTH);
#endif
    Bind(wxEVT_MENU_HIGHLIGHT, &MainWindow::OnMenuHighlight, this);
    Bind(wxEVT_IDLE, &MainWindow::OnIdle, this);
    return true;
}

void MainWindow::OnMenuHighlight(wxMenuEvent& event)
{
    DoGiveHelp(LabelMenuHelp(GetMenuBar(), event.GetMenuId()), true);
}

void MainWindow::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // The active label's name beside the program's, as an MDI parent shows a maximised
    // child (the labels sit in tabs here, always at full size).
    const wxMDIChildFrame* active = GetActiveChild();
    const wxString title = active ? m_programTitle + " - [" + active->GetTitle() + "]" : m_programTitle;
    if (GetTitle() != title)
        SetTitle(title);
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

    auto* status = new wxStatusBar(this, StatusBarId, wxSTB_SIZEGRIP | wxNO_BORDER, "statusBar");
    const int widths[] = {-2, -1};
    status->SetFieldsCount(2, widths);
    SetStatusBar(status);

    // Ctrl+Y redoes too, beside the menu's Ctrl+Shift+Z; from any editor frame it reaches
    // the document manager like the menu item does.
    wxAcceleratorEntry redo(wxACCEL_CTRL, 'Y', wxID_REDO);
    SetAcceleratorTable(wxAcceleratorTable(1, &redo));

    wxDocManager* manager = wxGetApp().GetDocManager();
    manager->FileHistoryUseMenu(fileMenu);
    manager->FileHistoryAddFilesToMenu(fileMenu);
}

wxBitmap MainWindow::BitmapByName(const wxString& name)
{
    return PictureBitmap(name);
}

wxIcon MainWindow::IconByName(const wxString& name)
{
    return PictureIcon(name);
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
    wxFileDialog dialog(this, _("Delete Label:"), start, wxEmptyString,
                        _("Label Files(*.lbl;*.xml)|*.lbl;*.xml|All (*.*)|*.*"), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() == wxID_OK)
    {
        wxLogNull quiet; // a deletion that fails is not reported
        wxRemoveFile(dialog.GetPath());
    }
}

bool MainWindow::IsCardViewShown() const
{
    return m_cardView && m_cardViewShown;
}

void MainWindow::ShowCardView(bool show)
{
    if (show && !m_cardView)
    {
        m_cardView = new CardView(this);
        m_cardView->Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnCardViewClose, this);
        // Files dropped on it open as labels, as on the main frame.
        m_cardView->SetDropTarget(new LabelDropTarget(wxGetApp().GetDocManager()));
    }
    if (m_cardView && show != m_cardViewShown)
    {
        // GTK can mark a window shown when a map from an earlier showing arrives after
        // it was hidden again, so the window's own flag is not asked here.
        if (show)
        {
            m_cardView->Hide();
            m_cardView->ShowWithoutActivating(); // the caret stays where the user types
        }
        else
        {
            m_cardView->Hide();
        }
        m_cardViewShown = show;
    }
    if (wxConfigBase* config = wxGetApp().GetConfig())
    {
        config->Write(CardViewSetting::Shown, show);
        config->Flush();
    }
    CheckCardViewItems();
}

void MainWindow::OnCardViewClose(wxCloseEvent& event)
{
    // The close button hides the window as the menu item does; the main frame owns it.
    if (event.CanVeto())
    {
        event.Veto();
        ShowCardView(false);
        return;
    }
    event.Skip();
}

void MainWindow::CheckCardViewItems()
{
    const bool shown = IsCardViewShown();
    std::vector<wxMenuBar*> bars{GetMenuBar()};
    for (wxDocument* doc : wxGetApp().GetDocManager()->GetDocumentsVector())
        if (auto* label = wxDynamicCast(doc, LabelDocument); label && label->GetEditorFrame())
            bars.push_back(label->GetEditorFrame()->GetMenuBar());
    for (wxMenuBar* bar : bars)
        if (bar && bar->FindItem(Cmd::CardView))
            bar->Check(Cmd::CardView, shown);
}

void MainWindow::OnCardView(wxCommandEvent& event)
{
    ShowCardView(event.IsChecked());
}

void MainWindow::OnUpdateCardView(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(IsCardViewShown());
}

void MainWindow::OnEntryCut(wxCommandEvent&)
{
    CutEntry();
}

void MainWindow::OnEntryCopy(wxCommandEvent&)
{
    CopyEntry();
}

void MainWindow::OnEntryPaste(wxCommandEvent&)
{
    PasteEntry();
}

void MainWindow::OnEntryMoveUp(wxCommandEvent&)
{
    MoveEntries(*this, true);
}

void MainWindow::OnEntryMoveDown(wxCommandEvent&)
{
    MoveEntries(*this, false);
}

void MainWindow::OnSelectBackgroundImages(wxCommandEvent&)
{
    SelectBackgroundImages(*this);
}

void MainWindow::OnAbout(wxCommandEvent&)
{
    About dialog(this, 10076, _("About"), wxDefaultPosition, wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.ShowModal();
}

void MainWindow::OnCheckForUpdates(wxCommandEvent&)
{
    CheckForUpdates(this);
}

void MainWindow::OnPrinterCalibration(wxCommandEvent&)
{
    PrinterCalibrationDialog dialog(this, *wxGetApp().GetConfig());
    if (dialog.ShowModal() == wxID_OK)
        dialog.Store();
}

void MainWindow::OnImportTrackList(wxCommandEvent&)
{
    if (auto* child = wxDynamicCast(GetActiveChild(), MDIChild))
        ImportTrackList(this, child);
}

void MainWindow::OnLookUpAlbum(wxCommandEvent&)
{
    LookUpAlbum(this, wxDynamicCast(GetActiveChild(), MDIChild));
}

void MainWindow::OnPrintSheet(wxCommandEvent&)
{
    std::vector<SheetLabel> labels;
    int active = NoSheetLabel;
    wxDocManager* manager = GetDocumentManager();
    for (wxDocument* document : manager->GetDocumentsVector())
    {
        auto* label = wxDynamicCast(document, LabelDocument);
        if (!label)
            continue;
        MDIChild* editor = label->GetEditorFrame();
        // The sheet prints the texts on screen, as a single print does.
        if (editor)
            editor->TransferDataFromWindow();
        if (document == manager->GetCurrentDocument())
            active = int(labels.size());
        labels.push_back({label->GetUserReadableName(), label, FieldStylesOf(editor)});
    }
    if (labels.empty())
        return;
    PrintSheetDialog dialog(this, labels, active, manager->GetPageSetupDialogData().GetPrintData(),
                            wxGetApp().GetConfig());
    dialog.ShowModal();
}

#pragma once

#include <wx/docmdi.h>

class wxBitmap;
class CardView;
class wxIcon;
class wxIdleEvent;
class wxMenuEvent;

class MainWindow : public wxDocMDIParentFrame
{
public:
    // Window identifiers of its own, outside the entry fields' 10000 to 10073, so that a
    // look-up by identifier finds the field.
    static constexpr int FrameId = 10300;
    static constexpr int StatusBarId = 10301;

    MainWindow(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
               const wxPoint& pos, const wxSize& size, long style);

    bool Create(wxDocManager* manager, wxFrame* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos, const wxSize& size, long style);
    void BuildControls();

    // Compiled-in pictures by file-style name; empty bitmap / icon for unknown names.
    static wxBitmap BitmapByName(const wxString& name);
    static wxIcon IconByName(const wxString& name);

    void OnRemoveLabel(wxCommandEvent& event);
    void OnUpdateToolbar(wxUpdateUIEvent& event);

    // Whole-entry clipboard and moves (editor/EntryCommands.h).
    void OnEntryCut(wxCommandEvent& event);
    void OnEntryCopy(wxCommandEvent& event);
    void OnEntryPaste(wxCommandEvent& event);
    void OnEntryMoveUp(wxCommandEvent& event);
    void OnEntryMoveDown(wxCommandEvent& event);
    // Background images (pictures/), About and the update check (update/).
    void OnSelectBackgroundImages(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    void OnPrinterCalibration(wxCommandEvent& event);

    // The "Card View" tool window: shown or hidden, remembered, and the check item
    // of every frame's menu bar kept in step.
    void ShowCardView(bool show);
    bool IsCardViewShown() const;
    CardView* GetCardView() const { return m_cardView; }
    void CheckCardViewItems();
    void OnCardView(wxCommandEvent& event);
    void OnUpdateCardView(wxUpdateUIEvent& event);
    void OnImportTrackList(wxCommandEvent& event);
    void OnLookUpAlbum(wxCommandEvent& event);
    void OnPrintSheet(wxCommandEvent& event);

private:
    void OnMenuHighlight(wxMenuEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnCardViewClose(wxCloseEvent& event);
    CardView* m_cardView = nullptr;
    wxString m_programTitle; // the title with no label open
    bool m_cardViewShown = false;

    wxDECLARE_CLASS(MainWindow);
    wxDECLARE_EVENT_TABLE();
};

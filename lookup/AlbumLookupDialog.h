#pragma once

#include "lookup/AlbumFill.h"
#include "lookup/MusicBrainz.h"

#include <wx/dialog.h>

class LookupClient;
class wxButton;
class wxChoice;
class wxGauge;
class wxListEvent;
class wxListView;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// File > Look Up Album: one search field (words, or a release or release group by its
// address or id), the releases found (cassette editions first), the chosen release's
// tracks and front cover. Enter in the field searches and moves to the results; Enter
// there, or Fill Label, closes the dialog with a plan for the label once the release
// (and its cover) is in. Every exchange runs inside the dialog's own event handling: it
// shows its progress, Stop ends it, and what goes wrong is said in the dialog.
class AlbumLookupDialog : public wxDialog
{
public:
    AlbumLookupDialog(wxWindow* parent, LookupClient& client, const std::string& server,
                      const std::string& coverServer, const wxString& coversFolder, const FrontRows& rows);

    // After Fill Label: the entries for the label and the cover file (empty: none).
    const ImportPlan& GetPlan() const { return m_plan; }
    const wxString& GetCoverPath() const { return m_coverPath; }

    // What the buttons and keys do, for the tests as for the user.
    void Search();
    void Stop() { m_stop = true; }
    void Fill();
    bool IsBusy() const { return m_busy; }

    wxTextCtrl* GetSearchField() const { return m_search; }
    wxListView* GetResults() const { return m_results; }
    wxListView* GetTracks() const { return m_tracks; }
    wxStaticText* GetStatus() const { return m_status; }
    wxStaticBitmap* GetCover() const { return m_cover; }
    wxChoice* GetHeaderChoice() const { return m_header; }
    wxButton* GetStopButton() const { return m_stopButton; }
    const MusicBrainz::Release& GetRelease() const { return m_release; }

private:
    void CreateControls();
    void ShowResults();
    void LoadRelease(const std::string& id);
    void LoadCover();
    void ShowRelease();
    void SetStatus(const wxString& text, bool problem = false);
    // One exchange with progress shown and Stop enabled; false when it came to nothing
    // (the status says why, or nothing when stopped).
    bool Ask(const std::string& url, bool musicBrainz, size_t maxBytes, std::string* body, bool* notFound);
    bool KeepGoing();
    void UpdateButtons();
    void CloseWith(int code);
    void OnSearch(wxCommandEvent& event);
    void OnResultSelected(wxListEvent& event);
    void OnResultActivated(wxListEvent& event);
    void OnFill(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    LookupClient& m_client;
    std::string m_server, m_coverServer;
    wxString m_coversFolder;
    FrontRows m_rows;

    std::vector<MusicBrainz::ReleaseSummary> m_found;
    MusicBrainz::Release m_release; // the release shown; its id is empty until one is in
    wxString m_coverPath;
    std::string m_wanted; // the release chosen while another exchange ran
    ImportPlan m_plan;
    bool m_busy = false;
    bool m_stop = false;
    bool m_fillWhenReady = false;
    bool m_closing = false;
    long m_lastPulse = 0;

    wxTextCtrl* m_search = nullptr;
    wxButton* m_searchButton = nullptr;
    wxListView* m_results = nullptr;
    wxListView* m_tracks = nullptr;
    wxStaticBitmap* m_cover = nullptr;
    wxChoice* m_header = nullptr;
    wxGauge* m_progress = nullptr;
    wxStaticText* m_status = nullptr;
    wxButton* m_stopButton = nullptr;
    wxButton* m_fillButton = nullptr;
};

// File > Look Up Album for the label of `frame`, or a new label when `frame` is null.
class MDIChild;
void LookUpAlbum(wxWindow* parent, MDIChild* frame);

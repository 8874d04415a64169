/*
 * Searches for releases, shows the chosen one with its cover, and ends with a plan for the label.
 * Exchanges run on the user interface's own thread: Ask blocks in the client, which keeps calling
 * KeepGoing, and that dispatches window events. Handlers of this dialog can therefore run in the
 * middle of Search, LoadRelease or Fill. While m_busy is set they start no second exchange but
 * leave a mark, such as m_stop, m_closing or m_fillWhenReady. The outermost call looks at the
 * marks for closing and filling once its exchanges are over.
 */
#include "lookup/AlbumLookupDialog.h"

#include "label/CoverFiles.h"
#include "lookup/LookupClient.h"
#include "pictures/PictureFile.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>

namespace
{
enum
{
    IdSearchField = 10300,
    IdSearch,
    IdResults,
    IdTracks,
    IdHeader,
    IdStop,
};

// Side of the square kept for the cover, and the limit that LoadCover scales a larger picture down
// to.
constexpr int CoverPreviewPx = 160;
const wxColour problemColour(200, 0, 0);
} // namespace

// The controls must exist before UpdateButtons reads them, and the sizer before SetSizeHints takes
// the smallest window size from it. With no exchange running and no row selected, Stop and Fill
// Label start out disabled. The client is held by reference and must outlive the dialog.
AlbumLookupDialog::AlbumLookupDialog(wxWindow* parent, LookupClient& client, const std::string& server,
                                     const std::string& coverServer, const wxString& coversFolder,
                                     const FrontRows& rows)
    : wxDialog(parent, wxID_ANY, _("Look Up Album"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_client(client), m_server(server), m_coverServer(coverServer), m_coversFolder(coversFolder), m_rows(rows)
{
    CreateControls();
    UpdateButtons();
    GetSizer()->SetSizeHints(this);
    Centre();
    m_search->SetFocus();
}

void AlbumLookupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* searchRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(searchRow, 0, wxEXPAND | wxALL, 8);
    searchRow->Add(new wxStaticText(this, wxID_ANY, _("&Artist and/or album, or a MusicBrainz address:")), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // Without wxTE_PROCESS_ENTER the field sends no wxEVT_TEXT_ENTER, and Enter would not start a
    // search.
    m_search = new wxTextCtrl(this, IdSearchField, wxEmptyString, wxDefaultPosition, wxSize(280, -1),
                              wxTE_PROCESS_ENTER);
    searchRow->Add(m_search, 1, wxALIGN_CENTER_VERTICAL);
    m_searchButton = new wxButton(this, IdSearch, _("&Search"));
    searchRow->Add(m_searchButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);

    m_results = new wxListView(this, IdResults, wxDefaultPosition, wxSize(700, 180), wxLC_REPORT | wxLC_SINGLE_SEL);
    m_results->AppendColumn(_("Title"), wxLIST_FORMAT_LEFT, 210);
    m_results->AppendColumn(_("Artist"), wxLIST_FORMAT_LEFT, 170);
    m_results->AppendColumn(_("Year"), wxLIST_FORMAT_LEFT, 55);
    m_results->AppendColumn(_("Country"), wxLIST_FORMAT_LEFT, 65);
    m_results->AppendColumn(_("Format"), wxLIST_FORMAT_LEFT, 120);
    m_results->AppendColumn(_("Tracks"), wxLIST_FORMAT_RIGHT, 60);
    top->Add(m_results, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);

    auto* releaseRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(releaseRow, 1, wxEXPAND | wxALL, 8);
    m_tracks = new wxListView(this, IdTracks, wxDefaultPosition, wxSize(500, 180), wxLC_REPORT | wxLC_SINGLE_SEL);
    m_tracks->AppendColumn(_("Side"), wxLIST_FORMAT_LEFT, 45);
    m_tracks->AppendColumn("#", wxLIST_FORMAT_RIGHT, 45);
    m_tracks->AppendColumn(_("Title"), wxLIST_FORMAT_LEFT, 320);
    m_tracks->AppendColumn(_("Length"), wxLIST_FORMAT_RIGHT, 65);
    releaseRow->Add(m_tracks, 1, wxEXPAND);
    m_cover = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition,
                                 wxSize(CoverPreviewPx, CoverPreviewPx));
    releaseRow->Add(m_cover, 0, wxLEFT, 8);

    auto* headerRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(headerRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // The order matters: Fill takes selection 1 to mean that the artist goes into the title.
    const wxString headers[] = {_("Title: the album, details: the artist"),
                                _("Title: the artist, details: the album")};
    m_header = new wxChoice(this, IdHeader, wxDefaultPosition, wxDefaultSize, 2, headers);
    m_header->SetSelection(0);
    headerRow->Add(m_header, 0, wxALIGN_CENTER_VERTICAL);

    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(statusRow, 0, wxEXPAND | wxALL, 8);
    m_progress = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(100, -1));
    statusRow->Add(m_progress, 0, wxALIGN_CENTER_VERTICAL);
    m_status = new wxStaticText(this, wxID_ANY, _("Type an artist and/or an album and press Enter."));
    statusRow->Add(m_status, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    m_stopButton = new wxButton(this, IdStop, _("S&top"));
    statusRow->Add(m_stopButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);

    auto* buttons = new wxStdDialogButtonSizer;
    m_fillButton = new wxButton(this, wxID_OK, _("&Fill Label"));
    buttons->AddButton(m_fillButton);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);

    m_search->Bind(wxEVT_TEXT_ENTER, &AlbumLookupDialog::OnSearch, this);
    m_searchButton->Bind(wxEVT_BUTTON, &AlbumLookupDialog::OnSearch, this);
    m_results->Bind(wxEVT_LIST_ITEM_SELECTED, &AlbumLookupDialog::OnResultSelected, this);
    m_results->Bind(wxEVT_LIST_ITEM_ACTIVATED, &AlbumLookupDialog::OnResultActivated, this);
    m_stopButton->Bind(wxEVT_BUTTON, &AlbumLookupDialog::OnStop, this);
    // These take the place of wxDialog's own handling of OK, Cancel and the close box, which would
    // end the dialog at once even with an exchange running. The handlers do not skip the event, so
    // the default does not run after them.
    Bind(wxEVT_BUTTON, &AlbumLookupDialog::OnFill, this, wxID_OK);
    Bind(wxEVT_BUTTON, &AlbumLookupDialog::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &AlbumLookupDialog::OnClose, this);
}

// The colour is set on each call, not just for problems, so that an ordinary message after a
// problem does not stay red.
void AlbumLookupDialog::SetStatus(const wxString& text, bool problem)
{
    m_status->SetLabel(text);
    m_status->SetForegroundColour(problem ? problemColour : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    m_status->Refresh();
}

// The results list stays enabled during an exchange, so another row can be chosen meanwhile. Fill
// Label depends on the selection alone: pressed while busy, it makes Fill remember the wish.
void AlbumLookupDialog::UpdateButtons()
{
    m_search->Enable(!m_busy);
    m_searchButton->Enable(!m_busy);
    m_stopButton->Enable(m_busy);
    m_fillButton->Enable(m_results->GetFirstSelected() >= 0);
}

// The client calls this over and over while it waits. Each call gives the window a short turn at
// its events and then says whether to go on; false, after Stop or a request to close, makes the
// client give up the exchange.
bool AlbumLookupDialog::KeepGoing()
{
    // The remainder fits a 32-bit long but starts again from 0 about every eleven and a half days.
    // The second test covers that: with a last pulse at 999999990 and now at 40, the difference is
    // negative, yet the gauge still pulses.
    const long now = long(wxGetLocalTimeMillis().GetValue() % 1000000000);
    if (now - m_lastPulse >= 100 || now < m_lastPulse)
    {
        m_progress->Pulse();
        m_lastPulse = now;
    }
    // Waits at most 5 ms for an event and dispatches it. This is the point where the dialog's
    // handlers run inside an exchange.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->DispatchTimeout(5);
    return !m_stop && !m_closing;
}

// Fills *body only when it returns true. *notFound is set but not cleared here, so callers start
// it at false; in that case no status is shown and the caller words its own. A stop or a failure
// has its status set here.
bool AlbumLookupDialog::Ask(const std::string& url, bool musicBrainz, size_t maxBytes, std::string* body,
                            bool* notFound)
{
    // Set before the exchange, because handlers that run during it test m_busy. An old m_stop is
    // cleared so that it does not end this exchange; m_closing is left alone, so once closing is
    // asked for, KeepGoing keeps answering false.
    m_busy = true;
    m_stop = false;
    UpdateButtons();
    const wxString server = musicBrainz ? wxString("MusicBrainz") : _("The Cover Art Archive");
    const LookupClient::Answer answer = m_client.Get(
        url, server, musicBrainz, maxBytes, [this] { return KeepGoing(); },
        [this, server](long seconds) {
            SetStatus(wxString::Format(wxPLURAL("%s is busy; asking again in %ld second...",
                                                "%s is busy; asking again in %ld seconds...", seconds),
                                       server, seconds));
        });
    m_busy = false;
    // Setting a value takes the gauge out of its pulsing state.
    m_progress->SetValue(0);
    UpdateButtons();
    switch (answer.status)
    {
    case LookupClient::Answer::Status::Ok:
        *body = answer.body;
        return true;
    case LookupClient::Answer::Status::NotFound:
        *notFound = true;
        return false;
    case LookupClient::Answer::Status::Cancelled:
        SetStatus(_("Stopped."));
        return false;
    case LookupClient::Answer::Status::Failed:
        SetStatus(answer.message, true);
        return false;
    }
    return false;
}

// Takes the text as a release, a release group or plain search words. A release is read directly
// and then listed as a single result; the other two fetch a list and load its first row. Either
// way m_found and the list end up in step, which Fill relies on.
void AlbumLookupDialog::Search()
{
    const wxString text = wxString(m_search->GetValue()).Trim(true).Trim(false);
    if (m_busy || text.empty())
        return;
    const MusicBrainz::Reference reference = MusicBrainz::ParseReference(text);
    // The old results go before anything is asked, so a search that fails leaves no earlier
    // release that could be filled in by mistake.
    m_found.clear();
    m_release = MusicBrainz::Release();
    m_coverPath.clear();
    m_wanted.clear();
    ShowResults();
    ShowRelease();
    if (reference.kind == MusicBrainz::Reference::Kind::Release)
    {
        LoadRelease(reference.id);
        // The id was emptied above, so one that is set now means LoadRelease succeeded.
        if (!m_release.id.empty())
        {
            m_found.push_back(MusicBrainz::SummaryOf(m_release));
            ShowResults();
            m_results->SetFocus();
        }
    }
    else
    {
        SetStatus(_("Searching MusicBrainz..."));
        const std::string url = reference.kind == MusicBrainz::Reference::Kind::ReleaseGroup
                                    ? MusicBrainz::ReleaseGroupUrl(m_server, reference.id)
                                    : MusicBrainz::SearchUrl(m_server, text);
        std::string body;
        bool notFound = false;
        if (Ask(url, true, MusicBrainz::MaxAnswerBytes, &body, &notFound))
        {
            wxString problem;
            if (!MusicBrainz::ReadSearchAnswer(body, &m_found, &problem))
                SetStatus(wxString::Format(_("The answer of MusicBrainz cannot be used: %s."), problem), true);
            MusicBrainz::CassettesFirst(m_found);
            ShowResults();
            // An answer that could not be read has already put its problem in the status, which
            // this must not overwrite.
            if (problem.empty() && m_found.empty())
                SetStatus(_("Nothing was found."));
            if (!m_found.empty())
            {
                // With the focus in the list, the next Enter activates the row and so fills the
                // label, even while the release is still being read.
                m_results->SetFocus();
                LoadRelease(m_found.front().id);
            }
        }
        else if (notFound)
            SetStatus(_("Nothing was found."));
    }
    // What the user chose while the answers came in.
    while (!m_closing && !m_wanted.empty() && m_wanted != m_release.id)
        LoadRelease(m_wanted);
    // Requests made while the exchanges ran are honoured here, where none is in flight any more.
    // Closing wins over filling.
    if (m_closing)
        CloseWith(wxID_CANCEL);
    else if (m_fillWhenReady)
        Fill();
}

// Row numbers are indexes into m_found, and both Fill and OnResultSelected use them that way.
// Sorting the list alone would make them pick the wrong release.
void AlbumLookupDialog::ShowResults()
{
    m_results->Freeze();
    m_results->DeleteAllItems();
    for (size_t i = 0; i < m_found.size(); ++i)
    {
        const MusicBrainz::ReleaseSummary& r = m_found[i];
        const long row = m_results->InsertItem(long(i), r.title);
        m_results->SetItem(row, 1, r.artist);
        m_results->SetItem(row, 2, r.Year());
        m_results->SetItem(row, 3, r.country);
        m_results->SetItem(row, 4, r.format);
        // A negative count means that the number of tracks is not known.
        m_results->SetItem(row, 5, r.trackCount < 0 ? wxString("?") : wxString::Format("%d", r.trackCount));
        // Cassette editions stand out, besides coming first.
        if (r.cassette)
            m_results->SetItemFont(row, m_results->GetFont().Bold());
    }
    if (!m_found.empty())
    {
        m_results->SetEvtHandlerEnabled(false); // the caller reads the release itself
        m_results->Select(0);
        m_results->Focus(0);
        m_results->SetEvtHandlerEnabled(true);
    }
    m_results->Thaw();
    // The muted selection did not reach OnResultSelected, so Fill Label is brought up to date
    // here.
    UpdateButtons();
}

// Shows whatever m_release holds; Search also calls it with an empty release to clear the last
// one. The numbers run on across the sides: with 5 tracks on side A, the first row of side B shows
// 6. The picture is blanked, so an old cover does not stand beside new tracks until LoadCover has
// one.
void AlbumLookupDialog::ShowRelease()
{
    m_tracks->Freeze();
    m_tracks->DeleteAllItems();
    const MusicBrainz::SidedTracks sided = MusicBrainz::ReleaseTracks(m_release);
    const size_t sideA = SideAOf(sided);
    for (size_t i = 0; i < sided.tracks.size(); ++i)
    {
        const Track& track = sided.tracks[i];
        const long row = m_tracks->InsertItem(long(i), i < sideA ? "A" : "B");
        m_tracks->SetItem(row, 1, wxString::Format("%zu", i + 1));
        m_tracks->SetItem(row, 2, track.title);
        m_tracks->SetItem(row, 3, track.lengthMs < 0 ? wxString("?") : FormatLength(track.lengthMs));
    }
    m_tracks->Thaw();
    m_cover->SetBitmap(wxNullBitmap);
    m_cover->Refresh();
}

// Returns no result: a caller that needs to know compares m_release.id with the id it wanted.
// Asking for the release already shown costs no exchange.
void AlbumLookupDialog::LoadRelease(const std::string& id)
{
    m_wanted.clear();
    if (m_release.id == id)
        return;
    SetStatus(_("Reading the release from MusicBrainz..."));
    std::string body;
    bool notFound = false;
    if (!Ask(MusicBrainz::ReleaseUrl(m_server, id), true, MusicBrainz::MaxAnswerBytes, &body, &notFound))
    {
        if (notFound)
            SetStatus(_("MusicBrainz knows no such release."), true);
        return;
    }
    // Read into a local first, so that an unusable answer leaves the shown release, its tracks and
    // its cover as they were.
    MusicBrainz::Release release;
    wxString problem;
    if (!MusicBrainz::ReadReleaseAnswer(body, &release, &problem))
    {
        SetStatus(wxString::Format(_("The answer of MusicBrainz cannot be used: %s."), problem), true);
        return;
    }
    m_release = release;
    m_coverPath.clear();
    ShowRelease();
    LoadCover();
}

// A missing or unreadable cover does not prevent filling the label. m_coverPath was emptied by
// LoadRelease and is set only at the very end, once the picture has been fetched, saved, read back
// and shown, so the label gets either a cover that loads or none.
void AlbumLookupDialog::LoadCover()
{
    const wxString ready = _("Press Enter or Fill Label to fill the label.");
    if (!m_release.frontCover)
    {
        SetStatus(_("This release has no front cover.") + " " + ready);
        return;
    }
    SetStatus(_("Fetching the front cover..."));
    std::string bytes;
    bool notFound = false;
    if (!Ask(MusicBrainz::CoverUrl(m_coverServer, m_release.id), false, MusicBrainz::MaxCoverBytes, &bytes,
             &notFound))
    {
        if (notFound)
            SetStatus(_("This release has no front cover.") + " " + ready);
        return;
    }
    wxString path, error;
    if (!SaveCoverFile(m_coversFolder, m_release.id, bytes, &path, &error))
    {
        SetStatus(error, true);
        return;
    }
    wxImage preview;
    bool loaded = false;
    {
        wxLogNull quiet; // said below, in the dialog
        loaded = LoadBackgroundPicture(path, preview, wxSize(CoverPreviewPx, CoverPreviewPx));
    }
    if (!loaded || !IsValidPicture(preview))
    {
        SetStatus(_("The front cover cannot be read.") + " " + ready, true);
        return;
    }
    // The smaller ratio makes both sides fit and keeps the proportions: 500 by 400 gives 0.32 and
    // so 160 by 128. A smaller picture is not enlarged. The lower bound of 1 is for very thin
    // pictures: 2000 by 5 would otherwise get a height of 0.
    const double scale = std::min(double(CoverPreviewPx) / preview.GetWidth(), double(CoverPreviewPx) / preview.GetHeight());
    if (scale < 1)
        preview.Rescale(std::max(1, int(preview.GetWidth() * scale)), std::max(1, int(preview.GetHeight() * scale)),
                        wxIMAGE_QUALITY_HIGH);
    m_cover->SetBitmap(wxBitmap(preview));
    m_cover->Refresh();
    m_coverPath = path;
    SetStatus(ready);
}

// Closes the dialog with a plan for the selected row, or keeps it open with the reason in the
// status. The remembered wish is cleared on entry, so it is used up once and set again only if an
// exchange is still running.
void AlbumLookupDialog::Fill()
{
    m_fillWhenReady = false;
    if (m_busy)
    {
        // Enter pressed again before the answers are in: the first result, once it is.
        m_fillWhenReady = true;
        return;
    }
    const long selected = m_results->GetFirstSelected();
    if (selected < 0 || size_t(selected) >= m_found.size())
        return;
    // The selected release may not be the one in m_release, for instance after its reading failed
    // or was stopped. It is then asked for again here.
    if (m_release.id != m_found[size_t(selected)].id)
    {
        LoadRelease(m_found[size_t(selected)].id);
        // Events ran during that exchange, so the user may have asked to close in the meantime.
        if (m_closing)
        {
            CloseWith(wxID_CANCEL);
            return;
        }
        // The second attempt came to nothing as well; LoadRelease or Ask has already said why, and
        // the dialog stays open.
        if (m_release.id != m_found[size_t(selected)].id)
            return;
    }
    m_plan = PlanAlbumFill(m_release, {m_header->GetSelection() == 1, m_rows});
    if (!m_plan.error.empty())
    {
        SetStatus(m_plan.error, true);
        return;
    }
    CloseWith(wxID_OK);
}

void AlbumLookupDialog::CloseWith(int code)
{
    SetReturnCode(code);
    EndDialog(code);
}

void AlbumLookupDialog::OnSearch(wxCommandEvent&)
{
    Search();
}

// Runs either from the dialog's ordinary loop or from within KeepGoing. In the second case an
// exchange is already under way further up the stack, so the choice is only noted; loading here
// would nest a second exchange in the first.
void AlbumLookupDialog::OnResultSelected(wxListEvent& event)
{
    UpdateButtons();
    const long row = event.GetIndex();
    if (row < 0 || size_t(row) >= m_found.size())
        return;
    const std::string id = m_found[size_t(row)].id;
    if (m_busy)
    {
        m_wanted = id; // read once the exchange in flight is over
        return;
    }
    LoadRelease(id);
    while (!m_closing && !m_wanted.empty() && m_wanted != m_release.id)
        LoadRelease(m_wanted);
    if (m_closing)
        CloseWith(wxID_CANCEL);
    else if (m_fillWhenReady)
        Fill();
}

void AlbumLookupDialog::OnResultActivated(wxListEvent&)
{
    Fill();
}

void AlbumLookupDialog::OnFill(wxCommandEvent&)
{
    Fill();
}

// Ends the exchange at KeepGoing's next answer. Ask clears the mark again, so a later exchange is
// not affected.
void AlbumLookupDialog::OnStop(wxCommandEvent&)
{
    Stop();
}

void AlbumLookupDialog::OnCancel(wxCommandEvent&)
{
    // The exchange is still on the call stack. m_closing makes KeepGoing answer false, the client
    // returns, and the Search, OnResultSelected or Fill that began it then calls CloseWith.
    if (m_busy)
    {
        m_closing = true; // the exchange ends first, then the dialog
        return;
    }
    CloseWith(wxID_CANCEL);
}

void AlbumLookupDialog::OnClose(wxCloseEvent& event)
{
    if (m_busy)
    {
        m_closing = true;
        // Tells whoever asked for the close that the window stays for now; the dialog ends by
        // itself after the exchange.
        event.Veto();
        return;
    }
    CloseWith(wxID_CANCEL);
}

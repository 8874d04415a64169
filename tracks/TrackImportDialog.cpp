/*
 * Reads track sources and lets the user arrange the tracks on the two sides of a tape. The
 * dialog's members (tracks, split, tape, line format, album art) are the truth and the controls
 * only show them: a handler changes a member, then UpdateControls writes them all back to the
 * controls. GetPlan works from the same members, so the plan agrees with what is on screen. The
 * setters may be called before Create, but the methods that touch controls need it to have run.
 */
#include "tracks/TrackImportDialog.h"

#include "label/CoverFiles.h"
#include "tracks/TagHelper.h"
#include "tracks/TrackListImport.h"
#include "tracks/TrackListParsers.h"

#include <algorithm>
#include <memory>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>

wxIMPLEMENT_DYNAMIC_CLASS(TrackImportDialog, wxDialog);

namespace
{
// The order matters: CreateControls binds the buttons as the range IdUp to IdAddFolder, so a new
// button handled by OnButton belongs between these two, and other ids outside them.
enum
{
    IdList = 10100,
    IdUp,
    IdDown,
    IdRemove,
    IdAddFiles,
    IdAddFolder,
    IdTape,
    IdMinutes,
    IdSplit,
    IdFormat,
    IdNumber,
    IdLength,
    IdAlbumArt,
};

const wxColour overColour(200, 0, 0);

// The progress of reading audio files, from the moment it takes long enough to notice:
// a progress dialog that keeps the windows painted and can cancel the reading.
class ReadProgress
{
public:
    explicit ReadProgress(wxWindow* parent) : m_parent(parent) {}

    // Called while the reader waits; false cancels the import. Nothing is shown for the first 300
    // ms, so a quick import opens no window, and after that the dialog is updated at most once in
    // 50 ms however often the call comes.
    bool operator()(size_t filesRead)
    {
        const long now = m_clock.Time();
        if (now < ShowAfterMs || now - m_shown < PulseMs)
            return true;
        m_shown = now;
        const wxString message = wxString::Format(_("Reading the audio files (%zu read)..."), filesRead);
        if (!m_dialog)
            m_dialog = std::make_shared<wxProgressDialog>(_("Import Track List"), message, 100, m_parent,
                                                          wxPD_APP_MODAL | wxPD_CAN_ABORT);
        // Pulse returns false once the user has pressed Cancel, and that goes straight back to the
        // reader.
        return m_dialog->Pulse(message);
    }

private:
    static constexpr long ShowAfterMs = 300;
    static constexpr long PulseMs = 50;
    wxWindow* m_parent;
    wxStopWatch m_clock;
    long m_shown = -PulseMs;
    std::shared_ptr<wxProgressDialog> m_dialog; // shared: the progress is copied into the reader
};
} // namespace

// Returns false when the user cancelled (silently) or the reading failed (after a message);
// *tracks and *albumArt are then unchanged. Files that were skipped only bring a warning. albumArt
// may be null when no cover is wanted.
bool ReadImportSources(wxWindow* parent, const std::vector<wxString>& paths, std::vector<Track>* tracks,
                       std::string* albumArt)
{
    TrackListRead read;
    std::string art;
    {
        // The inner block ends the reader, and with it the progress dialog it holds, before a
        // message box can open below. The braces are needed too: with round brackets this line
        // would declare a function.
        TagHelper tags{ReadProgress(parent)};
        tags.WantCover(albumArt != nullptr);
        read = ReadTrackSources(paths, tags);
        art = tags.TakeCover();
    }
    // Asked before Ok(), so that a cancelled import shows no error box.
    if (read.cancelled)
        return false;
    if (!read.Ok())
    {
        wxMessageBox(read.error, _("Import Track List"), wxOK | wxICON_ERROR, parent);
        return false;
    }
    if (!read.skipped.empty())
        wxMessageBox(_("The import goes on without these files:") + "\n\n" + SkippedFilesMessage(read.skipped),
                     _("Import Track List"), wxOK | wxICON_WARNING, parent);
    *tracks = read.tracks;
    // Art is kept only if CoverExtension has an extension for its bytes, since it may later be
    // saved as a file.
    if (albumArt && !CoverExtension(art).empty())
        *albumArt = std::move(art);
    return true;
}

// wxFileDialog reads this as pairs of description and patterns, all separated by '|', and offers
// the first pair at the start. A new entry needs both halves, or the pairs after it shift.
wxString TrackImportFilter()
{
    const wxString lists = "*.m3u;*.m3u8;*.cue;*.txt";
    const wxString audio = "*.mp3;*.ogg;*.oga;*.opus;*.flac;*.m4a;*.mp4;*.aac;*.wav";
    return _("Track lists and audio files") + "|" + lists + ";" + audio + "|" + _("Playlists (*.m3u;*.m3u8)") +
           "|*.m3u;*.m3u8|" + _("CUE sheets (*.cue)") + "|*.cue|" + _("Text files (*.txt)") + "|*.txt|" +
           _("Audio files") + "|" + audio + "|" + _("All files") + "|*";
}

bool TrackImportDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption)
{
    if (!wxDialog::Create(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    CreateControls();
    // The controls are filled before the size is set, so that the smallest size allows for their
    // real texts and for whether the art box is shown.
    UpdateControls();
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

void TrackImportDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(listRow, 1, wxEXPAND | wxALL, 8);
    // Single selection is relied on throughout: GetFirstSelected is the selected track's index, or
    // -1.
    m_list = new wxListView(this, IdList, wxDefaultPosition, wxSize(520, 300), wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn(_("Side"), wxLIST_FORMAT_LEFT, 45);
    m_list->AppendColumn("#", wxLIST_FORMAT_RIGHT, 35);
    m_list->AppendColumn(_("Artist"), wxLIST_FORMAT_LEFT, 150);
    m_list->AppendColumn(_("Title"), wxLIST_FORMAT_LEFT, 210);
    m_list->AppendColumn(_("Length"), wxLIST_FORMAT_RIGHT, 65);
    listRow->Add(m_list, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    listRow->Add(buttons, 0, wxLEFT, 8);
    m_upButton = new wxButton(this, IdUp, _("Move &Up"));
    m_downButton = new wxButton(this, IdDown, _("Move &Down"));
    m_removeButton = new wxButton(this, IdRemove, _("&Remove"));
    for (wxButton* button : {m_upButton, m_downButton, m_removeButton})
        buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
    buttons->AddSpacer(12);
    buttons->Add(new wxButton(this, IdAddFiles, _("Add &Files...")), 0, wxEXPAND | wxBOTTOM, 4);
    buttons->Add(new wxButton(this, IdAddFolder, _("Add F&older...")), 0, wxEXPAND | wxBOTTOM, 4);

    auto* tapeBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Tape"));
    top->Add(tapeBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* tapeRow = new wxBoxSizer(wxHORIZONTAL);
    tapeBox->Add(tapeRow, 0, wxEXPAND | wxALL, 4);
    wxArrayString tapes;
    for (const TapeLength& tape : TapeLengths)
        tapes.Add(tape.name);
    // The last entry has the index TapeLengths.size(), which is what GetTapeMinutes and
    // UpdateControls take to mean custom.
    tapes.Add(_("Custom"));
    m_tape = new wxChoice(this, IdTape, wxDefaultPosition, wxDefaultSize, tapes);
    tapeRow->Add(m_tape, 0, wxALIGN_CENTER_VERTICAL);
    m_minutes = new wxSpinCtrl(this, IdMinutes, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                               MinTapeMinutes, MaxTapeMinutes, m_customMinutes);
    tapeRow->Add(m_minutes, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    tapeRow->Add(new wxStaticText(this, wxID_ANY, _("minutes")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    tapeRow->AddSpacer(16);
    tapeRow->Add(new wxStaticText(this, wxID_ANY, _("Split after:")), 0, wxALIGN_CENTER_VERTICAL);
    m_split = new wxChoice(this, IdSplit);
    tapeRow->Add(m_split, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    for (int side = 0; side < 2; ++side)
    {
        m_sideText[side] = new wxStaticText(this, wxID_ANY, wxEmptyString);
        tapeBox->Add(m_sideText[side], 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
    }

    auto* formatBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Lines"));
    top->Add(formatBox, 0, wxEXPAND | wxALL, 8);
    auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
    formatBox->Add(formatRow, 0, wxEXPAND | wxALL, 4);
    const wxString formats[] = {_("Title"), _("Artist - Title")};
    m_formatChoice = new wxChoice(this, IdFormat, wxDefaultPosition, wxDefaultSize, 2, formats);
    m_numberBox = new wxCheckBox(this, IdNumber, _("&Number"));
    m_lengthBox = new wxCheckBox(this, IdLength, _("&Length at the end"));
    formatRow->Add(m_formatChoice, 0, wxALIGN_CENTER_VERTICAL);
    formatRow->Add(m_numberBox, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    formatRow->Add(m_lengthBox, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    m_preview = new wxStaticText(this, wxID_ANY, wxEmptyString);
    formatBox->Add(m_preview, 0, wxEXPAND | wxALL, 4);

    m_artBox = new wxCheckBox(this, IdAlbumArt, _("Use the &album art as front picture"));
    top->Add(m_artBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);

    // Command events travel up from a control to the dialog, so one handler bound here serves all
    // of the kind and tells them apart by id.
    Bind(wxEVT_CHOICE, &TrackImportDialog::OnControl, this);
    Bind(wxEVT_CHECKBOX, &TrackImportDialog::OnControl, this);
    Bind(wxEVT_SPINCTRL, &TrackImportDialog::OnControl, this);
    // The range leaves OK and Cancel to wxDialog's own handling.
    Bind(wxEVT_BUTTON, &TrackImportDialog::OnButton, this, IdUp, IdAddFolder);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &TrackImportDialog::OnListSelection, this);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &TrackImportDialog::OnListSelection, this);
}

// A new list starts with the automatic split. Only the artist setting and the tape come from the
// default choice; the number and length settings stay as they are.
void TrackImportDialog::SetTracks(const std::vector<Track>& tracks)
{
    m_tracks = tracks;
    m_splitAfter = -1;
    const ImportChoice choice = DefaultImportChoice(tracks);
    m_format.artist = choice.format.artist;
    m_tapeIndex = choice.tapeIndex;
    // m_list is null until CreateControls has run, and there is nothing to update before that.
    if (m_list)
        UpdateControls();
}

// The art is preselected only when the label has no front picture, so replacing an existing one
// takes a deliberate tick.
void TrackImportDialog::SetAlbumArt(const std::string& picture, bool frontIsEmpty)
{
    m_albumArt = picture;
    m_frontIsEmpty = frontIsEmpty;
    m_useAlbumArt = frontIsEmpty;
    if (m_list)
        UpdateControls();
}

// No control shows these two; they are only passed on by GetPlan.
void TrackImportDialog::SetCurrentHeader(const wxString& title, const wxString& details)
{
    m_title = title;
    m_details = details;
}

int TrackImportDialog::GetTapeMinutes() const
{
    return m_tapeIndex < TapeLengths.size() ? TapeLengths[m_tapeIndex].minutes : m_customMinutes;
}

// How many tracks, counted from the first, go on side A. A negative m_splitAfter asks AutoSplit,
// which depends on the tape length; 0 puts nothing on side A and 3 the first three tracks.
size_t TrackImportDialog::GetSideA() const
{
    return m_splitAfter < 0 ? AutoSplit(m_tracks, GetTapeMinutes()) : size_t(m_splitAfter);
}

// Worked out afresh at each call, so it reflects the latest change; Validate and the caller after
// OK both use it.
ImportPlan TrackImportDialog::GetPlan() const
{
    return PlanTrackImport(m_tracks, GetSideA(), m_format, m_title, m_details, m_rows);
}

// wxDialog calls this when OK is pressed, and false keeps the dialog open. A plan with an error is
// therefore explained while the user can still change the tracks or the split.
bool TrackImportDialog::Validate()
{
    if (!wxDialog::Validate())
        return false;
    const ImportPlan plan = GetPlan();
    if (plan.error.empty())
        return true;
    wxMessageBox(plan.error, _("Import Track List"), wxOK | wxICON_WARNING, this);
    return false;
}

// Appends the tracks of the given paths, all or none: on cancel, error or too many tracks the list
// and the art stay as they were.
bool TrackImportDialog::AddSources(const std::vector<wxString>& paths)
{
    std::vector<Track> tracks;
    std::string art;
    // A cover is asked for only while there is none, so added files never replace the art already
    // offered.
    if (!ReadImportSources(this, paths, &tracks, m_albumArt.empty() ? &art : nullptr))
        return false;
    // The limit is checked against the sum, because tracks can be added several times.
    if (m_tracks.size() + tracks.size() > TrackListLimits::MaxTracks)
    {
        wxMessageBox(wxString::Format(_("An import takes at most %zu tracks."), TrackListLimits::MaxTracks),
                     _("Import Track List"), wxOK | wxICON_ERROR, this);
        return false;
    }
    m_tracks.insert(m_tracks.end(), tracks.begin(), tracks.end());
    if (!art.empty())
    {
        m_albumArt = std::move(art);
        m_useAlbumArt = m_frontIsEmpty;
    }
    UpdateControls();
    return true;
}

// An index past the end, as after removing the last remaining track, selects nothing, but the
// controls are still brought up to date.
void TrackImportDialog::Select(size_t index)
{
    if (index < m_tracks.size())
    {
        m_list->Select(long(index));
        m_list->Focus(long(index));
    }
    UpdateControls();
}

// Swaps the selected track with its neighbour and does nothing at either end of the list.
void TrackImportDialog::MoveSelected(int step)
{
    const long selected = m_list->GetFirstSelected();
    const long target = selected + step;
    // The test on selected is needed besides that on target: with no selection (-1) and a step of
    // +1 the target would be 0, a valid index.
    if (selected < 0 || target < 0 || target >= long(m_tracks.size()))
        return;
    std::swap(m_tracks[size_t(selected)], m_tracks[size_t(target)]);
    // The selection follows the track, so pressing the button again moves the same one further.
    Select(size_t(target));
}

void TrackImportDialog::RemoveSelected()
{
    const long selected = m_list->GetFirstSelected();
    if (selected < 0)
        return;
    m_tracks.erase(m_tracks.begin() + selected);
    // The split is a count and the selection an index from 0, so greater means the removed track
    // was on side A. With the split after 3, removing index 2 makes it 2, while removing index 3
    // leaves it at 3. The automatic split, -1, is never greater.
    if (m_splitAfter > selected)
        --m_splitAfter;
    m_splitAfter = std::min(m_splitAfter, int(m_tracks.size()));
    FillList();
    // Keeps the selection at the same place, or on the new last track: removing index 4 of five
    // tracks gives min(4, 3) = 3. With no tracks left this passes 0, which Select ignores.
    Select(std::min(size_t(selected), m_tracks.size() - (m_tracks.empty() ? 0 : 1)));
}

// Setting the choices, the check boxes and the minutes from code sends no command event, so
// OnControl can end with this call without being entered again.
void TrackImportDialog::UpdateControls()
{
    m_tape->SetSelection(int(m_tapeIndex));
    // A standard tape shows its own length here with the field disabled, while m_customMinutes
    // keeps the user's number for a return to Custom.
    m_minutes->SetValue(GetTapeMinutes());
    m_minutes->Enable(m_tapeIndex == TapeLengths.size());
    m_formatChoice->SetSelection(m_format.artist ? 1 : 0);
    m_numberBox->SetValue(m_format.number);
    m_lengthBox->SetValue(m_format.length);
    // A new layout is needed only when the box appears or disappears.
    if (m_artBox->IsShown() != !m_albumArt.empty())
    {
        m_artBox->Show(!m_albumArt.empty());
        Layout();
    }
    m_artBox->SetValue(GetUseAlbumArt());
    FillList();
    FillSplitChoice();
    ShowTimes();

    // Read after FillList, which rebuilds the rows and may have dropped the selection.
    const long selected = m_list->GetFirstSelected();
    m_upButton->Enable(selected > 0);
    m_downButton->Enable(selected >= 0 && selected + 1 < long(m_tracks.size()));
    m_removeButton->Enable(selected >= 0);
    m_preview->SetLabel(m_tracks.empty() ? wxString()
                                         : _("First line: ") + FormatTrackLine(m_tracks.front(), 1, m_format));
}

// Rebuilds all rows from m_tracks, with the side taken from the current split. Freeze and Thaw
// keep the list from flickering meanwhile.
void TrackImportDialog::FillList()
{
    const size_t sideA = GetSideA();
    // Remembered now because DeleteAllItems loses it; it is put back below if that row still
    // exists.
    const long selected = m_list->GetFirstSelected();
    m_list->Freeze();
    m_list->DeleteAllItems();
    for (size_t i = 0; i < m_tracks.size(); ++i)
    {
        const Track& track = m_tracks[i];
        const long row = m_list->InsertItem(long(i), i < sideA ? "A" : "B");
        m_list->SetItem(row, 1, wxString::Format("%zu", i + 1));
        m_list->SetItem(row, 2, track.artist);
        m_list->SetItem(row, 3, track.title);
        m_list->SetItem(row, 4, track.lengthMs < 0 ? wxString("?") : FormatLength(track.lengthMs));
    }
    if (selected >= 0 && selected < long(m_tracks.size()))
        m_list->Select(selected);
    m_list->Thaw();
}

// Rebuilds the entries, as their number and the automatic result change with the tracks and the
// tape.
void TrackImportDialog::FillSplitChoice()
{
    m_split->Freeze();
    m_split->Clear();
    // Entry 0 shows what the automatic split would give, even while a split chosen by hand is in
    // force.
    m_split->Append(wxString::Format(_("Automatic (track %zu)"), AutoSplit(m_tracks, GetTapeMinutes())));
    for (size_t i = 0; i <= m_tracks.size(); ++i)
        m_split->Append(i == 0 ? _("Nothing on side A") : wxString::Format(_("Track %zu"), i));
    // Splitting after n tracks is entry n + 1: with five tracks there are seven entries, and a
    // split after 3 is entry 4. OnControl takes the 1 off again, so entry 0 becomes -1, automatic.
    m_split->SetSelection(m_splitAfter < 0 ? 0 : m_splitAfter + 1);
    m_split->Thaw();
}

// Shows for each side the number of tracks, their total against the side's length, and what is
// left or over.
void TrackImportDialog::ShowTimes()
{
    const size_t sideA = GetSideA();
    const SideTimes times = ComputeSideTimes(m_tracks, sideA, GetTapeMinutes());
    const size_t counts[2] = {sideA, m_tracks.size() - sideA};
    for (int side = 0; side < 2; ++side)
    {
        const int left = times.LeftMs(side);
        wxString text = wxString::Format(counts[side] == 1 ? _("Side %s: %zu track, %s of %s")
                                                            : _("Side %s: %zu tracks, %s of %s"),
                                         side == 0 ? "A" : "B", counts[side], FormatLength(times.totalMs[side]),
                                         FormatLength(times.sideMs));
        // A negative remainder is shown as a positive length with "over": -30000 ms is half a
        // minute too much.
        text += left >= 0 ? wxString::Format(_(", %s left"), FormatLength(left))
                          : wxString::Format(_(", %s over"), FormatLength(-left));
        if (times.unknown[side] > 0)
            text += wxString::Format(_(" (%d without a length)"), times.unknown[side]);
        m_sideText[side]->SetLabel(text);
        // The normal colour must be set as well, or a side that fits again would stay red.
        m_sideText[side]->SetForegroundColour(times.Over(side) ? overColour
                                                               : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    }
}

// Each case copies one control into its member; UpdateControls then refreshes whatever depends on
// it, such as the automatic split after a change of tape.
void TrackImportDialog::OnControl(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case IdTape:
        // GetSelection gives -1 when nothing is selected, which as a size_t would be a huge index;
        // max makes it the first tape.
        m_tapeIndex = size_t(std::max(m_tape->GetSelection(), 0));
        break;
    case IdMinutes:
        m_customMinutes = m_minutes->GetValue();
        break;
    case IdSplit:
        m_splitAfter = m_split->GetSelection() - 1;
        break;
    case IdFormat:
        m_format.artist = m_formatChoice->GetSelection() == 1;
        break;
    case IdNumber:
        m_format.number = m_numberBox->GetValue();
        break;
    case IdLength:
        m_format.length = m_lengthBox->GetValue();
        break;
    case IdAlbumArt:
        m_useAlbumArt = m_artBox->GetValue();
        break;
    default:
        // An event from another control is passed on for others to handle, and nothing is redrawn.
        event.Skip();
        return;
    }
    UpdateControls();
}

void TrackImportDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case IdUp:
        MoveSelected(-1);
        break;
    case IdDown:
        MoveSelected(+1);
        break;
    case IdRemove:
        RemoveSelected();
        break;
    case IdAddFiles:
    {
        wxFileDialog dialog(this, _("Add Tracks"), wxEmptyString, wxEmptyString, TrackImportFilter(),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
        if (dialog.ShowModal() != wxID_OK)
            return;
        wxArrayString paths;
        dialog.GetPaths(paths);
        // The result can be ignored: a failure has been reported, and the list is then unchanged.
        AddSources(std::vector<wxString>(paths.begin(), paths.end()));
        break;
    }
    case IdAddFolder:
    {
        wxDirDialog dialog(this, _("Add a Folder of Audio Files"), wxEmptyString, wxDD_DIR_MUST_EXIST);
        // The folder is handed over as a single path and goes the same way as chosen files.
        if (dialog.ShowModal() == wxID_OK)
            AddSources({dialog.GetPath()});
        break;
    }
    }
}

// Sets only the buttons that depend on the selection. It must not call UpdateControls: FillList
// selects a row again, which can send this same event, and the two would call each other without
// end.
void TrackImportDialog::OnListSelection(wxListEvent& event)
{
    const long selected = m_list->GetFirstSelected();
    m_upButton->Enable(selected > 0);
    m_downButton->Enable(selected >= 0 && selected + 1 < long(m_tracks.size()));
    m_removeButton->Enable(selected >= 0);
    event.Skip();
}

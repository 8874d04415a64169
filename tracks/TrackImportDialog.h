#pragma once

#include "tracks/TrackList.h"

#include <string>
#include <vector>
#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxListEvent;
class wxListView;
class wxSpinCtrl;
class wxStaticText;

// The tracks of an import and how they go on the tape: order, removal, tape length,
// the split between the sides and the line format. Thin over tracks/TrackList.h;
// the caller fills the tracks and the label's state before Create and reads the plan
// after the modal loop. OK is refused with a message while a side has more tracks
// than its list has rows.
class TrackImportDialog : public wxDialog
{
public:
    TrackImportDialog() = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption);

    void SetTracks(const std::vector<Track>& tracks);
    const std::vector<Track>& GetTracks() const { return m_tracks; }
    void SetFrontRows(const FrontRows& rows) { m_rows = rows; }
    void SetCurrentHeader(const wxString& title, const wxString& details);
    // The front cover found in the audio files (bytes of a picture file), offered as the
    // label's front picture; ticked when the label has none yet.
    void SetAlbumArt(const std::string& picture, bool frontIsEmpty);
    const std::string& GetAlbumArt() const { return m_albumArt; }
    bool GetUseAlbumArt() const { return !m_albumArt.empty() && m_useAlbumArt; }

    // The chosen tape's minutes (the typed length for a custom tape).
    int GetTapeMinutes() const;
    // Tracks on side A: the automatic split unless the user chose one.
    size_t GetSideA() const;
    const LineFormat& GetLineFormat() const { return m_format; }

    // The entries OK writes (its error says why there are none).
    ImportPlan GetPlan() const;

    // Adds the tracks of list files, audio files or a folder at the end; a message and
    // no change when one cannot be read. The Add buttons come here.
    bool AddSources(const std::vector<wxString>& paths);

    // Moves the selected track one place up or down, or removes it (the buttons' work).
    void MoveSelected(int step);
    void RemoveSelected();
    void Select(size_t index);

    wxListView* GetList() const { return m_list; }
    wxChoice* GetTapeChoice() const { return m_tape; }
    wxSpinCtrl* GetMinutes() const { return m_minutes; }
    wxChoice* GetSplitChoice() const { return m_split; }
    wxStaticText* GetSideText(int side) const { return m_sideText[side]; }
    wxChoice* GetFormatChoice() const { return m_formatChoice; }
    wxCheckBox* GetNumberBox() const { return m_numberBox; }
    wxCheckBox* GetLengthBox() const { return m_lengthBox; }
    wxCheckBox* GetAlbumArtBox() const { return m_artBox; }

    bool Validate() override;

private:
    void CreateControls();
    void UpdateControls();
    void FillList();
    void FillSplitChoice();
    void ShowTimes();
    void OnControl(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnListSelection(wxListEvent& event);

    std::vector<Track> m_tracks;
    FrontRows m_rows;
    wxString m_title, m_details;
    size_t m_tapeIndex = 1; // into TapeLengths; TapeLengths.size() is a custom length
    int m_customMinutes = 60;
    int m_splitAfter = -1; // -1: automatic
    LineFormat m_format;
    std::string m_albumArt;
    bool m_useAlbumArt = false;
    bool m_frontIsEmpty = true;

    wxListView* m_list = nullptr;
    wxButton* m_upButton = nullptr;
    wxButton* m_downButton = nullptr;
    wxButton* m_removeButton = nullptr;
    wxChoice* m_tape = nullptr;
    wxSpinCtrl* m_minutes = nullptr;
    wxChoice* m_split = nullptr;
    wxStaticText* m_sideText[2] = {nullptr, nullptr};
    wxChoice* m_formatChoice = nullptr;
    wxCheckBox* m_numberBox = nullptr;
    wxCheckBox* m_lengthBox = nullptr;
    wxStaticText* m_preview = nullptr;
    wxCheckBox* m_artBox = nullptr;

    wxDECLARE_DYNAMIC_CLASS(TrackImportDialog);
};

// Reads the tracks of list files, audio files or folders for an import, showing its
// progress when it takes a while. A message and false when they cannot be read; false
// without one when the user cancelled. Files left out are named in a warning. With
// `albumArt`, the first front cover the audio files hold that is a picture file goes there.
bool ReadImportSources(wxWindow* parent, const std::vector<wxString>& paths, std::vector<Track>* tracks,
                       std::string* albumArt = nullptr);

// File > Import Track List: choose the files, set the tracks out in the dialog, and
// write them into the label of `frame` (through MDIChild::SetEntries, as one change).
class MDIChild;
void ImportTrackList(wxWindow* parent, MDIChild* frame);

// The file chooser's filter: track lists and audio files together, then each kind.
wxString TrackImportFilter();

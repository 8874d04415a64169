/*
 * Carries out the import command from choosing files to changing the label. The files are read
 * first, then the dialog gets the tracks, the label's current header and any album art, and its
 * plan is handed to the frame in one SetEntries call at the end. Each return before that call
 * leaves the label's entries as they were.
 */
#include "tracks/TrackImportDialog.h"

#include "label/CoverFiles.h"
#include "label/LabelDocument.h"
#include "tracks/TrackListImport.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

void ImportTrackList(wxWindow* parent, MDIChild* frame)
{
    auto* doc = frame ? wxDynamicCast(frame->GetDocument(), LabelDocument) : nullptr;
    if (!doc)
        return;

    wxFileDialog chooser(parent, _("Import Track List"), wxEmptyString, wxEmptyString, TrackImportFilter(),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    chooser.GetPaths(paths);
    if (paths.empty())
        return;

    // Nothing is touched until every file has been read.
    std::vector<Track> tracks;
    std::string art;
    // A false result needs no message here: errors have been shown already, and a cancelled
    // reading is meant to end quietly.
    if (!ReadImportSources(parent, std::vector<wxString>(paths.begin(), paths.end()), &tracks, &art))
        return;

    TrackImportDialog dialog;
    // The setters come before Create, which builds the controls and fills them from these values.
    dialog.SetTracks(tracks);
    // A DAT label prints 14 front rows and no right-hand list.
    dialog.SetFrontRows(doc->GetLayout().datLabel ? FrontRows{14, 0} : FrontRows());
    dialog.SetCurrentHeader(frame->Field(Entry::Title)->GetValue(), frame->Field(Entry::Details)->GetValue());
    dialog.SetAlbumArt(art, doc->GetContent().imagePath[SlotFront].empty());
    dialog.Create(parent, wxID_ANY, _("Import Track List"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const ImportPlan plan = dialog.GetPlan();
    if (!plan.error.empty())
        return;
    // The art is kept as a file of its own, which the label refers to like any picture.
    wxString cover;
    if (dialog.GetUseAlbumArt())
    {
        const std::string& picture = dialog.GetAlbumArt();
        wxString error;
        if (!SaveCoverFile(DefaultCoversFolder(), CoverNameOfBytes(picture), picture, &cover, &error))
        {
            // A picture that cannot be saved does not stop the import: the entries still go in,
            // with an empty cover path.
            wxMessageBox(_("The album art cannot be kept as the front picture:") + "\n\n" + error,
                         _("Import Track List"), wxOK | wxICON_WARNING, parent);
            cover.clear();
        }
    }
    frame->SetEntries(plan.entries, _("Import Track List"), cover);
}

/*
 * Runs the album look-up from start to end: it reads the servers and the timeout from the
 * settings, shows the modal dialog, and hands the planned entries and the cover path to a label's
 * editor frame. A new label is created only after the dialog has ended with a usable plan, so
 * cancelling leaves no empty document behind. The client outlives the dialog, which merely borrows
 * it.
 */
#include "lookup/AlbumLookupDialog.h"

#include "editor/MDIChild.h"
#include "label/CoverFiles.h"
#include "label/LabelDocument.h"
#include "lookup/LookupClient.h"
#include "version/RunningProgram.h"
#include "version/vversioninfo.h"

#include <algorithm>
#include <memory>
#include <wx/confbase.h>
#include <wx/docview.h>
#include <wx/intl.h>

namespace
{
// The look-up's own group of settings in ~/.Cassette.
constexpr const char* ServerKey = "/Lookup/MusicBrainzURL";
constexpr const char* CoverServerKey = "/Lookup/CoverArtURL";
constexpr const char* TimeoutKey = "/Lookup/Timeout";
constexpr int DefaultTimeoutSeconds = 20;
constexpr int MaxTimeoutSeconds = 60;

// Without a running program or its configuration the result is empty, the same as for a key that
// is not set.
wxString Setting(const char* key)
{
    const RunningProgram* program = RunningProgram::Get();
    wxConfigBase* config = program ? program->GetConfig() : nullptr;
    return config ? config->Read(key, wxString()) : wxString();
}

int TimeoutSeconds()
{
    // Empty or non-numeric text gives the default of 20. A number is clamped instead: 0 becomes 1
    // and 300 becomes 60.
    long seconds = 0;
    if (!Setting(TimeoutKey).Trim(true).Trim(false).ToLong(&seconds))
        return DefaultTimeoutSeconds;
    return int(std::clamp<long>(seconds, 1, MaxTimeoutSeconds));
}

// One client for the program's life: its cache and its rate hold across look-ups.
LookupClient& SessionClient()
{
    static std::unique_ptr<LookupClient> client;
    if (!client)
    {
        const RunningProgram* program = RunningProgram::Get();
        const wxString version = program ? program->GetVersionInfo().GetProductVersion() : wxString();
        // The timeout given here is provisional: LookUpAlbum sets the configured one before each
        // dialog, so a changed setting counts without losing the client.
        client = std::make_unique<LookupClient>(MusicBrainz::UserAgent(version.utf8_string()), DefaultTimeoutSeconds);
    }
    return *client;
}
} // namespace

void LookUpAlbum(wxWindow* parent, MDIChild* frame)
{
    auto* doc = frame ? wxDynamicCast(frame->GetDocument(), LabelDocument) : nullptr;
    LookupClient& client = SessionClient();
    client.SetTimeout(TimeoutSeconds());
    // A DAT label prints 14 front rows and no right-hand list.
    const FrontRows rows = doc && doc->GetLayout().datLabel ? FrontRows{14, 0} : FrontRows();
    AlbumLookupDialog dialog(parent, client,
                             MusicBrainz::ServerAddress(Setting(ServerKey), MusicBrainz::DefaultServer),
                             MusicBrainz::ServerAddress(Setting(CoverServerKey), MusicBrainz::DefaultCoverServer),
                             DefaultCoversFolder(), rows);
    if (dialog.ShowModal() != wxID_OK || !dialog.GetPlan().error.empty())
        return;
    if (!doc)
    {
        wxDocManager* manager = wxDocManager::GetDocumentManager();
        doc = manager ? wxDynamicCast(manager->CreateDocument(wxString(), wxDOC_NEW), LabelDocument) : nullptr;
        frame = doc ? doc->GetEditorFrame() : nullptr;
        if (!frame)
            return;
    }
    frame->SetEntries(dialog.GetPlan().entries, _("Look Up Album"), dialog.GetCoverPath());
}

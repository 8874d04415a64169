/*
 * Turns a release into label entries: its tracks go through the import's own plan, and the header
 * entries of that plan give way to a title and details taken from the release itself. A plan that
 * carries an error is returned as it is, without those two entries.
 */
#include "lookup/AlbumFill.h"

#include "label/LabelRecord.h"

#include <algorithm>

size_t SideAOf(const MusicBrainz::SidedTracks& sided)
{
    return sided.sideA ? *sided.sideA : DefaultImportChoice(sided.tracks).sideA;
}

ImportPlan PlanAlbumFill(const MusicBrainz::Release& release, const AlbumFillOptions& options)
{
    const MusicBrainz::SidedTracks sided = MusicBrainz::ReleaseTracks(release);
    const ImportChoice choice = DefaultImportChoice(sided.tracks);
    ImportPlan plan =
        PlanTrackImport(sided.tracks, SideAOf(sided), choice.format, release.title, release.artist, options.rows);
    if (!plan.error.empty())
        return plan;
    // Headers go before the release's own are appended, or the label could get both.
    plan.entries.erase(std::remove_if(plan.entries.begin(), plan.entries.end(),
                                      [](const EntryText& e) { return Entry::IsHeader(e.entry); }),
                       plan.entries.end());
    plan.entries.push_back({Entry::Title, options.artistAsTitle ? release.artist : release.title});
    plan.entries.push_back({Entry::Details, options.artistAsTitle ? release.title : release.artist});
    return plan;
}

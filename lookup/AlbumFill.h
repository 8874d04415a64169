#pragma once

#include "lookup/MusicBrainz.h"
#include "tracks/TrackList.h"

// The entries a release fills in a label: the title and the details (the release's title
// and its artist credit, or the other way round), and the front lists through the
// import's own plan, split as the cassette's sides are or, without those, as the import
// splits them on the shortest tape that takes them.
// Tracks on side A: the cassette's own split, else the import's on the shortest tape.
size_t SideAOf(const MusicBrainz::SidedTracks& sided);

struct AlbumFillOptions
{
    bool artistAsTitle = false;
    FrontRows rows;
};
ImportPlan PlanAlbumFill(const MusicBrainz::Release& release, const AlbumFillOptions& options);

// Feeds arbitrary bytes to the readers of the MusicBrainz answers, as a search answer and
// as a release, and sets the release's tracks out on a label. None of them may crash,
// hang, or let through an id that is no MBID (ids become file names and addresses).
#include "lookup/AlbumFill.h"
#include "lookup/MusicBrainz.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/init.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<MusicBrainz::ReleaseSummary> releases;
    wxString problem;
    if (MusicBrainz::ReadSearchAnswer(bytes, &releases, &problem))
    {
        MusicBrainz::CassettesFirst(releases);
        for (const MusicBrainz::ReleaseSummary& release : releases)
            if (!MusicBrainz::IsMbid(release.id) || release.title.empty())
                std::abort();
    }
    MusicBrainz::Release release;
    if (MusicBrainz::ReadReleaseAnswer(bytes, &release, &problem))
    {
        if (!MusicBrainz::IsMbid(release.id))
            std::abort();
        const MusicBrainz::SidedTracks sided = MusicBrainz::ReleaseTracks(release);
        if (sided.sideA && *sided.sideA > sided.tracks.size())
            std::abort();
        PlanAlbumFill(release, {});
    }
    return 0;
}

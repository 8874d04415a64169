// Feeds arbitrary bytes to the track-list readers: the text decoding and the playlist,
// CUE sheet and plain text parsers, then the side split and the entry texts of
// whatever they accept. Nothing may crash, and what is accepted must keep the limits.
#include "tracks/TrackList.h"
#include "tracks/TrackListParsers.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/init.h>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Runs a parsed track list through the side split, the side times, the import plan and the tape
// suggestion, checking what each step must keep.
void Plan(const std::vector<Track>& tracks)
{
    Check(tracks.size() <= TrackListLimits::MaxTracks);
    for (int minutes : {46, 90, MaxTapeMinutes})
    {
        // A split may put the whole list on side A, but a list with tracks in it must not leave
        // that side empty.
        const size_t sideA = AutoSplit(tracks, minutes);
        Check(sideA <= tracks.size());
        Check(tracks.empty() || sideA >= 1);
        const SideTimes times = ComputeSideTimes(tracks, sideA, minutes);
        Check(times.totalMs[0] >= 0 && times.totalMs[1] >= 0);
    }
    const ImportPlan plan = PlanTrackImport(tracks, AutoSplit(tracks, 90), {true, true, true}, "", "", FrontRows());
    // Exactly one of the two is empty: a plan gives either entries or the reason why there are
    // none.
    Check(plan.error.empty() != plan.entries.empty());
    // The result is dropped; this call is here to show a crash.
    SuggestTape(tracks);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<wxString> lines;
    ParseError error;
    // The size goes along with the pointer, so zero bytes inside the input reach the decoder too.
    if (!DecodeListLines(std::string(reinterpret_cast<const char*>(data), size), &lines, &error))
    {
        // One more than the limit is allowed, since the error may name the first line past it.
        Check(!error.problem.empty() && error.line <= TrackListLimits::MaxLines + 1);
        return 0;
    }
    Check(lines.size() <= size_t(TrackListLimits::MaxLines));

    // The same lines go to each of the three parsers, whether or not an earlier one took them.
    std::vector<PlaylistEntry> entries;
    if (ParsePlaylist(lines, &entries, &error))
    {
        Check(!entries.empty() && entries.size() <= TrackListLimits::MaxTracks);
        for (const PlaylistEntry& entry : entries)
            Check(entry.line >= 1 && size_t(entry.line) <= lines.size() && !entry.location.empty());
    }
    else
        Check(!error.problem.empty() && error.line >= 0 && size_t(error.line) <= lines.size());

    CueSheet sheet;
    if (ParseCue(lines, &sheet, &error))
    {
        // Stands in for the real file lengths with one second per character: "a.mp3" gives 5000
        // ms, an empty name 0.
        const std::vector<Track> tracks = CueSheetTracks(sheet, [](const wxString& file) {
            return int(file.length()) * 1000; // some length, or none
        });
        // A length of -1 is let through, anything lower is not.
        for (const Track& track : tracks)
            Check(track.lengthMs >= -1);
        Plan(tracks);
    }
    else
        Check(!error.problem.empty() && size_t(error.line) <= lines.size());

    std::vector<Track> tracks;
    if (ParseTextList(lines, &tracks, &error))
    {
        for (const Track& track : tracks)
            Check(!track.title.empty());
        Plan(tracks);
    }
    else
        Check(!error.problem.empty() && size_t(error.line) <= lines.size());
    return 0;
}

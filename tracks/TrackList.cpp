/*
 * Converts track lengths to and from text, fits tracks onto the two sides of a tape, and turns
 * them into label entries. SuggestTape tries the table's lengths through AutoSplit and
 * ComputeSideTimes, and DefaultImportChoice derives the starting split and line format from its
 * answer. PlanTrackImport takes whichever split and format were settled on and returns either
 * entry texts or an error. The functions keep no state between calls and leave their arguments
 * unchanged.
 */
#include "tracks/TrackList.h"

#include "label/LabelRecord.h"

#include <algorithm>
#include <climits>
#include <wx/intl.h>

wxString FormatLength(int ms)
{
    if (ms < 0)
        return wxString();
    // Rounding comes before the hour test, so 3599500 ms prints as 1:00:00 and not as 60:00.
    const int seconds = (ms + 500) / 1000;
    if (seconds >= 3600)
        return wxString::Format("%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return wxString::Format("%d:%02d", seconds / 60, seconds % 60);
}

int ParseLength(const wxString& text)
{
    // Up to three groups of digits; every group after the first has exactly two and is below 60.
    std::vector<long> parts;
    long value = -1;
    int digits = 0;
    for (wxUniChar c : text)
    {
        if (c >= '0' && c <= '9')
        {
            // Four digits a group keep the largest two-group time, 9999:59, at 599999000 ms, which
            // fits an int.
            if (++digits > 4)
                return -1;
            value = (value < 0 ? 0 : value * 10) + (c.GetValue() - '0');
        }
        else if (c == ':')
        {
            // Refuses a colon with no digits before it, and a third colon.
            if (value < 0 || parts.size() == 2)
                return -1;
            if (!parts.empty() && digits != 2)
                return -1;
            parts.push_back(value);
            value = -1;
            digits = 0;
        }
        else
            return -1;
    }
    // The last group has no colon after it, so its two digits are checked here; "345" fails for
    // want of a colon and "3:5" for its single digit.
    if (value < 0 || parts.empty() || digits != 2)
        return -1;
    parts.push_back(value);
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i] >= 60)
            return -1;
    // "1:02:03" goes 1, 62, 3723 seconds, giving 3723000 ms.
    long seconds = 0;
    for (long part : parts)
        seconds = seconds * 60 + part;
    // With hours the four-digit limit is not enough: 9999:59:59 in milliseconds would overflow an
    // int.
    if (parts.size() == 3 && parts[0] > 99)
        return -1;
    return int(seconds * 1000);
}

size_t AutoSplit(const std::vector<Track>& tracks, int tapeMinutes)
{
    const long long side = tapeMinutes * 30000LL;
    long long total = 0;
    size_t count = 0;
    for (const Track& track : tracks)
    {
        const long long length = std::max(track.lengthMs, 0);
        // Stops at the first track that does not fit, even if a later one would, because the tape
        // keeps the list's order.
        if (count > 0 && total + length > side)
            break;
        total += length;
        ++count;
    }
    return count;
}

size_t SuggestTape(const std::vector<Track>& tracks)
{
    for (size_t i = 0; i < TapeLengths.size(); ++i)
    {
        // Returning the first fit gives the shortest tape only while TapeLengths is sorted by
        // ascending minutes.
        const int minutes = TapeLengths[i].minutes;
        const SideTimes times = ComputeSideTimes(tracks, AutoSplit(tracks, minutes), minutes);
        if (!times.Over(0) && !times.Over(1))
            return i;
    }
    return TapeLengths.size() - 1;
}

SideTimes ComputeSideTimes(const std::vector<Track>& tracks, size_t sideA, int tapeMinutes)
{
    SideTimes times;
    times.sideMs = tapeMinutes * 30000;
    long long totals[2] = {0, 0};
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const int side = i < sideA ? 0 : 1;
        if (tracks[i].lengthMs < 0)
            ++times.unknown[side];
        else
            totals[side] += tracks[i].lengthMs;
    }
    // Summed in 64 bits and capped, so a huge total still reads as over the side instead of
    // wrapping negative.
    for (int side = 0; side < 2; ++side)
        times.totalMs[side] = int(std::min<long long>(totals[side], INT_MAX));
    return times;
}

wxString FormatTrackLine(const Track& track, int number, const LineFormat& format)
{
    wxString line;
    if (format.number)
        line << number << ". ";
    if (format.artist && !track.artist.empty())
        line << track.artist << " - ";
    line << track.title;
    if (format.length && track.lengthMs >= 0)
        line << ' ' << FormatLength(track.lengthMs);
    return line;
}

std::pair<wxString, wxString> CommonAlbumArtist(const std::vector<Track>& tracks)
{
    if (tracks.empty())
        return {};
    wxString album = tracks.front().album;
    wxString artist = tracks.front().artist;
    for (const Track& track : tracks)
    {
        // Once cleared, a name stays empty: a later track either matches the empty text or clears
        // it again.
        if (track.album != album)
            album.clear();
        if (track.artist != artist)
            artist.clear();
    }
    return {album, artist};
}

ImportChoice DefaultImportChoice(const std::vector<Track>& tracks)
{
    ImportChoice choice;
    choice.tapeIndex = SuggestTape(tracks);
    choice.sideA = AutoSplit(tracks, TapeLengths[choice.tapeIndex].minutes);
    choice.format.artist = CommonAlbumArtist(tracks).second.empty();
    return choice;
}

ImportPlan PlanTrackImport(const std::vector<Track>& tracks, size_t sideA, const LineFormat& format,
                           const wxString& currentTitle, const wxString& currentDetails, const FrontRows& rows)
{
    ImportPlan plan;
    // Without this cap a split beyond the list would make the unsigned sideB wrap to a huge count.
    sideA = std::min(sideA, tracks.size());
    const size_t sideB = tracks.size() - sideA;
    if (tracks.empty())
    {
        plan.error = _("There are no tracks to import.");
        return plan;
    }
    // A side that does not fit is refused whole: a cut list would lose tracks unseen.
    const struct
    {
        const char* name;
        size_t count;
        int rows;
        const char* list;
    } sides[] = {{"A", sideA, rows.left, wxTRANSLATE("front left")}, {"B", sideB, rows.right, wxTRANSLATE("front right")}};
    for (const auto& side : sides)
    {
        // A negative row count is raised to 0 first, since the cast would turn it into a huge
        // limit.
        if (side.count > size_t(std::max(side.rows, 0)))
        {
            plan.error = wxString::Format(_("Side %s has %zu tracks, but the %s list of this label holds %d. "
                                            "Remove tracks or move the split."),
                                          side.name, side.count, wxGetTranslation(side.list), side.rows);
            return plan;
        }
    }

    // Rows the label does not print (a DAT label's) keep whatever they hold.
    for (int row = 0; row < std::min(rows.left, Entry::Rows); ++row)
    {
        // The loop runs over rows, not tracks: with 3 tracks on side A and 18 rows, rows 3 to 17
        // get empty text that clears an earlier list.
        const size_t a = size_t(row);
        plan.entries.push_back(
            {Entry::FrontLeft(row), a < sideA ? FormatTrackLine(tracks[a], int(a) + 1, format) : wxString()});
    }
    for (int row = 0; row < std::min(rows.right, Entry::Rows); ++row)
    {
        // Numbering runs on across the sides: with sideA 3, the first row here takes tracks[3] and
        // number 4.
        const size_t b = sideA + size_t(row);
        plan.entries.push_back(
            {Entry::FrontRight(row), b < tracks.size() ? FormatTrackLine(tracks[b], int(b) + 1, format) : wxString()});
    }
    const auto [album, artist] = CommonAlbumArtist(tracks);
    if (!album.empty() && currentTitle.empty())
        plan.entries.push_back({Entry::Title, album});
    if (!artist.empty() && currentDetails.empty())
        plan.entries.push_back({Entry::Details, artist});
    return plan;
}

#pragma once

#include <array>
#include <utility>
#include <vector>
#include <wx/string.h>

// One track of an imported track list.
struct Track
{
    wxString title;
    wxString artist;
    wxString album;
    int disc = 0;       // 0: not known
    int number = 0;     // 0: not known
    int lengthMs = -1;  // -1: not known
    wxString path;      // the audio file, when there is one
};

// Track lengths as people write them: "3:45", "1:02:03". Unknown lengths read as -1
// and print as nothing.
wxString FormatLength(int ms);
// "m:ss" or "h:mm:ss" with seconds below 60; -1 when the text is not such a time.
int ParseLength(const wxString& text);

// Cassette lengths: a side holds half of the minutes.
struct TapeLength
{
    const char* name;
    int minutes;
};
constexpr std::array<TapeLength, 5> TapeLengths{{{"C46", 46}, {"C60", 60}, {"C90", 90}, {"C100", 100}, {"C120", 120}}};
constexpr int MinTapeMinutes = 2;
constexpr int MaxTapeMinutes = 240;

// How many of the tracks, in order, go on side A of a tape of `tapeMinutes`:
// side A fills up to half the tape (a track ending exactly at the half still fits),
// the rest goes on side B. A first track too long for any side stays on side A.
// Tracks of unknown length count as nothing.
size_t AutoSplit(const std::vector<Track>& tracks, int tapeMinutes);

// The shortest tape of the table whose sides both take the tracks split automatically;
// the longest when none does. An index into TapeLengths.
size_t SuggestTape(const std::vector<Track>& tracks);

struct SideTimes
{
    int sideMs = 0;               // what one side of the tape holds
    std::array<int, 2> totalMs{}; // sides A and B
    std::array<int, 2> unknown{}; // tracks of unknown length per side
    int LeftMs(int side) const { return sideMs - totalMs[side]; }
    bool Over(int side) const { return totalMs[side] > sideMs; }
};
SideTimes ComputeSideTimes(const std::vector<Track>& tracks, size_t sideA, int tapeMinutes);

// The text of one track's entry: "Title", "Artist - Title", optionally numbered and
// with the length at the end, as in "1. Artist - Title 3:45".
struct LineFormat
{
    bool artist = true;
    bool number = false;
    bool length = false;
};
wxString FormatTrackLine(const Track& track, int number, const LineFormat& format);

// The album and the artist every track shares, empty where they differ.
std::pair<wxString, wxString> CommonAlbumArtist(const std::vector<Track>& tracks);

// How an import sets the tracks out until the user says otherwise: the shortest tape that
// takes them, the automatic split on it, and the artist in each line only where the
// tracks' artists differ (a shared one goes in the details line).
struct ImportChoice
{
    size_t tapeIndex = 1; // into TapeLengths
    size_t sideA = 0;
    LineFormat format;
};
ImportChoice DefaultImportChoice(const std::vector<Track>& tracks);

// The entry texts an import writes: the front left list (side A) and the front right
// list (side B) whole, so that no row of an earlier list is left behind, plus the title
// and the details when they are empty and every track shares an album or an artist.
struct EntryText
{
    int entry;
    wxString text;
};
struct ImportPlan
{
    std::vector<EntryText> entries;
    wxString error; // why nothing can be written; empty when the plan is good
};
struct FrontRows
{
    int left = 18;  // rows of the front left list the label prints
    int right = 18; // rows of the front right list
};
ImportPlan PlanTrackImport(const std::vector<Track>& tracks, size_t sideA, const LineFormat& format,
                           const wxString& currentTitle, const wxString& currentDetails, const FrontRows& rows);

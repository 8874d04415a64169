#pragma once

#include "tracks/TrackList.h"

#include <functional>
#include <string>
#include <vector>
#include <wx/string.h>

// The readers of playlists, CUE sheets and plain track lists. They work on the bytes
// of a file and touch no file themselves, so they can be tested and fuzzed alone;
// tracks/TrackListImport.h puts them together with the files they name.

// Limits of what a track list may hold: far more than a tape takes, far less than
// would make the program stall on a wrong file.
namespace TrackListLimits
{
constexpr size_t MaxFileBytes = 4 * 1024 * 1024;
constexpr int MaxLines = 5000;
constexpr size_t MaxLineLength = 2000;
constexpr size_t MaxTracks = 500;
} // namespace TrackListLimits

// What is wrong with a list: the line (1-based; 0 for the whole file) and the problem.
struct ParseError
{
    int line = 0;
    wxString problem;
};

// The lines of a text file: UTF-8 (with or without a byte-order mark), UTF-16 with a
// byte-order mark, else Latin-1 (Windows-1252), so an old playlist is read, not dropped.
// Binary data and files beyond the limits give an error and no lines.
bool DecodeListLines(const std::string& bytes, std::vector<wxString>* lines, ParseError* error);
wxString ListTooLargeProblem();

// One entry of an M3U or M3U8 playlist, as written: the location is not resolved.
struct PlaylistEntry
{
    int line = 0;
    wxString location;
    bool hasInfo = false; // an #EXTINF line came before it
    int lengthMs = -1;
    wxString artist; // from #EXTINF "Artist - Title", else #EXTART
    wxString title;
    wxString album; // #EXTALB
};
bool ParsePlaylist(const std::vector<wxString>& lines, std::vector<PlaylistEntry>* entries, ParseError* error);

// A CUE sheet: its tracks with the file each belongs to and the start of each
// (INDEX 01) in CD frames (75 a second).
struct CueTrack
{
    int line = 0;
    int number = 0;
    bool audio = true;
    wxString title;
    wxString performer;
    long start = -1; // INDEX 01, in frames
    size_t file = 0; // index into CueSheet::files
};
struct CueSheet
{
    wxString title;
    wxString performer;
    std::vector<wxString> files;
    std::vector<CueTrack> tracks;
};
bool ParseCue(const std::vector<wxString>& lines, CueSheet* sheet, ParseError* error);

// The tracks of a sheet, their lengths from the starts of the next track in the same file,
// the last one of a file from that file's length (`fileLengthMs` gives -1 when it cannot be read).
std::vector<Track> CueSheetTracks(const CueSheet& sheet, const std::function<int(const wxString& file)>& fileLengthMs);

// A plain track list: one track per line, "Artist - Title" or "Title", an optional
// length such as 3:45 or 1:02:03 at either end, an optional "1." in front.
bool ParseTextList(const std::vector<wxString>& lines, std::vector<Track>* tracks, ParseError* error);

#pragma once

#include "tracks/TrackList.h"

#include <vector>
#include <wx/string.h>

// Track lists read from disk: playlists, CUE sheets, plain text lists, audio files and
// folders of them (tags and lengths through TagLib). Either every track or nothing:
// a problem gives a message that names the file, and the line where there is one.
struct TrackListRead
{
    std::vector<Track> tracks;
    wxString error;
    bool Ok() const { return error.empty(); }
};

// The extensions read as audio files (mp3, ogg, oga, opus, flac, m4a, mp4, aac, wav).
bool IsAudioFileName(const wxString& path);

// One audio file's tags and length; false when it is not audio TagLib can read.
bool ReadAudioTrack(const wxString& path, Track* track);

// A list file by its extension: .m3u and .m3u8 playlists, .cue sheets, anything else as
// plain text. Playlist and sheet entries are found relative to the list's folder.
TrackListRead ReadTrackListFile(const wxString& path);

// Audio files in disc and track order when every file has a track number, else by name.
TrackListRead ReadAudioFiles(const std::vector<wxString>& paths);
TrackListRead ReadAudioFolder(const wxString& folder);

// What a file chooser gives: list files and folders in the order given, then the audio
// files among them together in track order.
TrackListRead ReadTrackSources(const std::vector<wxString>& paths);

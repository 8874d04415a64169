#pragma once

#include "tracks/TrackList.h"

#include <vector>
#include <wx/string.h>

class TagHelper;

// Track lists read from disk: playlists, CUE sheets, plain text lists, audio files and
// folders of them (tags and lengths through TagLib, in the quillbox-tags process of
// tracks/TagHelper.h). Either every track or nothing: a problem gives a message that
// names the file, and the line where there is one. The one exception is an audio file
// that could not be read at all (a FIFO or device named like one, or a file that crashes
// the tag reader, takes too long or too much memory): that file is left out (a CUE
// sheet's tracks stay, without the last one's length), with its message in `skipped`,
// and costs nothing else. Left with no track at all, those messages are the error.
struct TrackListRead
{
    std::vector<Track> tracks;
    wxString error;
    std::vector<wxString> skipped; // "<file>: could not be read: <reason>."
    bool cancelled = false;        // the user stopped it; nothing is to change
    bool Ok() const { return error.empty() && !cancelled; }
};

// The extensions read as audio files (mp3, ogg, oga, opus, flac, m4a, mp4, aac, wav).
bool IsAudioFileName(const wxString& path);

// A list file by its extension: .m3u and .m3u8 playlists, .cue sheets, anything else as
// plain text. Playlist and sheet entries are found relative to the list's folder.
TrackListRead ReadTrackListFile(const wxString& path, TagHelper& tags);

// Audio files in disc and track order when every file has a track number, else by name.
TrackListRead ReadAudioFiles(const std::vector<wxString>& paths, TagHelper& tags);
TrackListRead ReadAudioFolder(const wxString& folder, TagHelper& tags);

// What a file chooser gives: list files and folders in the order given, then the audio
// files among them together in track order.
TrackListRead ReadTrackSources(const std::vector<wxString>& paths, TagHelper& tags);

// The messages of files left out, one a line (the first ten, then how many more).
wxString SkippedFilesMessage(const std::vector<wxString>& skipped);

// The same, each with a tag reader of its own that shows no progress.
TrackListRead ReadTrackListFile(const wxString& path);
TrackListRead ReadAudioFiles(const std::vector<wxString>& paths);
TrackListRead ReadAudioFolder(const wxString& folder);
TrackListRead ReadTrackSources(const std::vector<wxString>& paths);

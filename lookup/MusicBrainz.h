#pragma once

// The MusicBrainz web service's answers and addresses: releases found by a search, one
// release with its media and tracks, and the Cover Art Archive's front cover. The answers
// are outside input: read with a size bound, a depth bound, and every field checked;
// a field of the wrong type counts as missing.

#include "tracks/TrackList.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>
#include <wx/string.h>

namespace MusicBrainz
{
// Answers and covers larger than these are refused before they are read.
constexpr size_t MaxAnswerBytes = 4u << 20;
constexpr size_t MaxCoverBytes = 16u << 20;
constexpr size_t MaxNesting = 64;   // arrays and objects inside each other
constexpr size_t MaxReleases = 100; // of a search answer
constexpr size_t MaxMedia = 50;

constexpr const char* DefaultServer = "https://musicbrainz.org";
constexpr const char* DefaultCoverServer = "https://coverartarchive.org";

// One release of a search's answer, as its row shows it.
struct ReleaseSummary
{
    std::string id; // an MBID, checked
    wxString title;
    wxString artist;  // the artist credit as it reads ("A feat. B")
    wxString date;    // "1997", "1997-05", "1997-05-21" or empty
    wxString country; // "GB", "XE", ... or empty
    wxString format;  // its media: "Cassette", "2×CD", "CD + DVD", or empty
    int trackCount = -1;
    bool cassette = false; // one of its media is a cassette
    wxString Year() const;
};

struct Medium
{
    wxString format;
    std::vector<Track> tracks;
    std::vector<wxString> numbers; // as the release numbers them: "1", "A1", ...
};

struct Release
{
    std::string id;
    wxString title;
    wxString artist;
    wxString date;
    wxString country;
    std::vector<Medium> media;
    bool frontCover = true; // false when the answer says the archive holds none
};

// False, with a few words why, when the answer is no search answer or no release.
// A release of a search's answer that lacks an id or a title is left out.
bool ReadSearchAnswer(const std::string& body, std::vector<ReleaseSummary>* releases, wxString* problem);
bool ReadReleaseAnswer(const std::string& body, Release* release, wxString* problem);

// The row a release read by its id shows among search results.
ReleaseSummary SummaryOf(const Release& release);

// Cassette editions first, the service's order kept otherwise.
void CassettesFirst(std::vector<ReleaseSummary>& releases);

// What the search field holds: words to search for, or a release or release group by its
// address (https://musicbrainz.org/release/<id>, .../release-group/<id>) or bare id.
struct Reference
{
    enum class Kind
    {
        Words,
        Release,
        ReleaseGroup,
    };
    Kind kind = Kind::Words;
    std::string id;
};
Reference ParseReference(const wxString& text);
bool IsMbid(const std::string& text);

// The service's addresses below `server` (no slash at the end needed).
std::string SearchUrl(const std::string& server, const wxString& words);
std::string ReleaseGroupUrl(const std::string& server, const std::string& groupId);
std::string ReleaseUrl(const std::string& server, const std::string& releaseId);
std::string CoverUrl(const std::string& coverServer, const std::string& releaseId);
// A configured server address: http or https, trimmed, without a slash at the end;
// `fallback` when the setting is empty or not such an address.
std::string ServerAddress(const wxString& configured, const char* fallback);

// "Quillbox/<version> ( <homepage> )", as the service asks programs to say who they are.
std::string UserAgent(const std::string& version);

// A release's tracks in order and, when its one medium is a cassette's with tracks
// numbered A1..., B1... (sides A then B), the number of tracks on side A.
struct SidedTracks
{
    std::vector<Track> tracks;
    std::optional<size_t> sideA;
};
SidedTracks ReleaseTracks(const Release& release);
} // namespace MusicBrainz

/*
 * Turns the JSON answers of MusicBrainz into releases and tracks, and builds the addresses that
 * ask for them. An answer passes through Parse first, then its fields are read through small
 * helpers that give an empty or fallback value instead of failing, so that only a missing list, id
 * or title spoils a whole answer or entry. User input goes the other way: ParseReference tells an
 * id or address from plain words, and the Url functions put either into a request. The functions
 * keep no state between calls; results go out through pointers or return values, and problems as
 * short texts for the caller to show.
 */
#include "lookup/MusicBrainz.h"

#include "tracks/TagProtocol.h"
#include "tracks/TrackListParsers.h"
#include "version/ProgramVersion.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <wx/intl.h>

namespace MusicBrainz
{
namespace
{
using Json = nlohmann::json;

// The parser keeps its own stack, but values nested without end still cost memory and
// time for nothing: no answer of the service nests more than a few levels.
bool NestingWithin(const std::string& body, size_t limit)
{
    // Brackets inside strings are text and do not count: in {"a":"[\"["} the depth never passes 1,
    // because the escaped quote does not end the string.
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (const char c : body)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // With a limit of 64 the 64th open bracket still passes and the 65th ends the scan. A
            // surplus closing bracket leaves the unsigned depth at 0 instead of wrapping it round;
            // whether brackets match is left to the parser.
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

// The cheap checks come first, so the parser never builds a tree from a body that is too large or
// too deep. On false, `problem` is set and `json` is not to be read.
bool Parse(const std::string& body, Json* json, wxString* problem)
{
    if (body.size() > MaxAnswerBytes)
    {
        *problem = wxString::Format(_("the answer is larger than %zu MiB"), MaxAnswerBytes >> 20);
        return false;
    }
    if (!NestingWithin(body, MaxNesting))
    {
        *problem = _("the answer nests too deeply");
        return false;
    }
    *json = Json::parse(body, nullptr, false);
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw. A
    // valid document that is an array or a bare value at the top is refused as well, since the
    // readers look up named members.
    if (json->is_discarded() || !json->is_object())
    {
        *problem = _("the answer is not JSON");
        return false;
    }
    return true;
}

// The pointer points into `object` and lives only as long as the parsed document. Null also covers
// an `object` that is no object, so list entries can be passed in without checking their type.
const Json* Member(const Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A text field, cleaned as tag texts are (valid UTF-8, no control characters, capped).
wxString Text(const Json& object, const char* name)
{
    const Json* value = Member(object, name);
    if (!value || !value->is_string())
        return wxString();
    return wxString::FromUTF8(CleanTagText(value->get_ref<const std::string&>()));
}

// The text comes back as it was sent, without the cleaning Text does. Callers check its shape, as
// for ids, dates and countries, or clean the joined result, as ArtistCredit does.
std::string RawText(const Json& object, const char* name)
{
    const Json* value = Member(object, name);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A whole number within [low, high], else `fallback`.
long long Number(const Json& object, const char* name, long long low, long long high, long long fallback)
{
    const Json* value = Member(object, name);
    if (!value || !value->is_number_integer())
        return fallback;
    // The parser stores integers without a minus sign as unsigned. They are compared with the
    // upper bound before the conversion, so a value beyond the signed range is refused rather than
    // turned negative. A number written as 3.0 is a float and gives the fallback.
    if (value->is_number_unsigned())
    {
        const auto n = value->get<unsigned long long>();
        return n <= unsigned(high) && (long long)n >= low ? (long long)n : fallback;
    }
    const auto n = value->get<long long>();
    return n >= low && n <= high ? n : fallback;
}

const Json* Array(const Json& object, const char* name)
{
    const Json* value = Member(object, name);
    return value && value->is_array() ? value : nullptr;
}

// "Name1 & Name2 feat. Name3": each credit's name and join phrase.
wxString ArtistCredit(const Json& object)
{
    const Json* credits = Array(object, "artist-credit");
    if (!credits)
        return wxString();
    std::string joined;
    size_t count = 0;
    for (const Json& credit : *credits)
    {
        if (++count > 50)
            break;
        std::string name = RawText(credit, "name");
        // The name as credited on this release goes before the artist's own name, which only fills
        // the gap.
        if (name.empty())
            if (const Json* artist = Member(credit, "artist"))
                name = RawText(*artist, "name");
        joined += name + RawText(credit, "joinphrase");
        // A UTF-8 character takes at most four bytes, so this many bytes hold at least
        // MaxTextChars characters and further credits need not be gathered.
        if (joined.size() > 4 * TagLimits::MaxTextChars)
            break;
    }
    return wxString::FromUTF8(CleanTagText(joined));
}

// "1997-05-21", "1997-05" or "1997"; anything else is no date.
wxString Date(const Json& object)
{
    const std::string date = RawText(object, "date");
    // In a shape, d stands for a digit and anything else for itself. The lengths 4, 7 and 10
    // differ, so at most one shape is compared; "1997-5" has six characters and gives an empty
    // date.
    static const char* const shapes[] = {"dddd", "dddd-dd", "dddd-dd-dd"};
    for (const char* shape : shapes)
    {
        const std::string s(shape);
        if (date.size() != s.size())
            continue;
        bool fits = true;
        for (size_t i = 0; i < s.size() && fits; ++i)
            fits = s[i] == 'd' ? date[i] >= '0' && date[i] <= '9' : date[i] == s[i];
        if (fits)
            return wxString::FromAscii(date.c_str());
    }
    return wxString();
}

// ISO 3166 codes and MusicBrainz's own (XE, XW): two capital letters.
wxString Country(const Json& object)
{
    const std::string country = RawText(object, "country");
    if (country.size() == 2 && std::all_of(country.begin(), country.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return wxString::FromAscii(country.c_str());
    return wxString();
}

// A part of the name is enough, in any case, so "Microcassette" counts too.
bool IsCassetteFormat(const wxString& format)
{
    return format.Lower().Contains("cassette");
}

// "Cassette", "2×CD", "CD + DVD": the media's formats, counted where they repeat.
wxString FormatsOf(const std::vector<wxString>& formats)
{
    // A list rather than a map keeps the order in which formats first appear: CD, DVD, CD becomes
    // "2×CD + DVD". A medium without a format shows as "?", while no media at all give an empty
    // text.
    std::vector<std::pair<wxString, int>> counted;
    for (const wxString& format : formats)
    {
        const wxString name = format.empty() ? wxString("?") : format;
        auto found = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == name; });
        if (found == counted.end())
            counted.emplace_back(name, 1);
        else
            ++found->second;
    }
    wxString text;
    for (const auto& [name, count] : counted)
    {
        if (!text.empty())
            text += " + ";
        // The two bytes are the multiplication sign in UTF-8.
        if (count > 1)
            text += wxString::Format("%d", count) + wxString::FromUTF8("\xC3\x97");
        text += name;
    }
    return text;
}

// Small letters only; ParseReference lowers its input before it gets here.
bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Works on the bytes of UTF-8 text: "é" is C3 A9 and becomes "%C3%A9", a space "%20". The loop
// variable is unsigned because a negative char would give a negative index into `hex`.
std::string PercentEncoded(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text)
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~')
            out += char(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Words as the search means them: the characters of the query syntax taken literally.
std::string LiteralQuery(const std::string& words)
{
    std::string out;
    for (const char c : words)
    {
        if (std::string("+-&|!(){}[]^\"~*?:\\/").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

std::string WithoutSlash(std::string server)
{
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server;
}
} // namespace

wxString ReleaseSummary::Year() const
{
    return date.Left(4);
}

// The groups are 8-4-4-4-12 characters long, with dashes at 8, 13, 18 and 23. An id that passes
// holds only hex digits and dashes, which is why ReleaseUrl and CoverUrl can insert it without
// encoding.
bool IsMbid(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i]))
            return false;
    }
    return true;
}

bool ReadSearchAnswer(const std::string& body, std::vector<ReleaseSummary>* releases, wxString* problem)
{
    releases->clear();
    Json json;
    if (!Parse(body, &json, problem))
        return false;
    const Json* list = Array(json, "releases");
    if (!list)
    {
        *problem = _("the answer holds no list of releases");
        return false;
    }
    for (const Json& item : *list)
    {
        // Counts the releases kept, so entries skipped below for a bad id or missing title do not
        // use up the limit.
        if (releases->size() == MaxReleases)
            break;
        ReleaseSummary release;
        release.id = RawText(item, "id");
        release.title = Text(item, "title");
        if (!IsMbid(release.id) || release.title.empty())
            continue;
        release.artist = ArtistCredit(item);
        release.date = Date(item);
        release.country = Country(item);
        release.trackCount = int(Number(item, "track-count", 0, long(TrackListLimits::MaxTracks) * 10, -1));
        std::vector<wxString> formats;
        if (const Json* media = Array(item, "media"))
        {
            int tracks = 0;
            bool counted = true;
            for (const Json& medium : *media)
            {
                if (formats.size() == MaxMedia)
                    break;
                const wxString format = Text(medium, "format");
                formats.push_back(format);
                release.cassette = release.cassette || IsCassetteFormat(format);
                const long long count = Number(medium, "track-count", 0, 10000, -1);
                counted = counted && count >= 0;
                tracks += int(std::max(count, 0LL));
            }
            // The sum over the media stands in only when the release gives no count itself and
            // each medium read has one: 10 and 12 give 22, but 10 and an unknown leave -1.
            if (release.trackCount < 0 && counted && !formats.empty())
                release.trackCount = tracks;
        }
        release.format = FormatsOf(formats);
        releases->push_back(release);
    }
    return true;
}

bool ReadReleaseAnswer(const std::string& body, Release* release, wxString* problem)
{
    *release = Release();
    Json json;
    if (!Parse(body, &json, problem))
        return false;
    release->id = RawText(json, "id");
    release->title = Text(json, "title");
    // Both are needed. A false return further down leaves id and title filled, so callers must go
    // by the return value and not by the id.
    if (!IsMbid(release->id) || release->title.empty())
    {
        *problem = _("the answer names no release");
        release->id.clear();
        return false;
    }
    release->artist = ArtistCredit(json);
    release->date = Date(json);
    release->country = Country(json);
    // A missing flag, or one that is not a boolean, leaves the default of true.
    if (const Json* art = Member(json, "cover-art-archive"))
        if (const Json* front = Member(*art, "front"); front && front->is_boolean())
            release->frontCover = front->get<bool>();
    const Json* media = Array(json, "media");
    if (!media)
    {
        *problem = _("the answer holds no media");
        return false;
    }
    size_t total = 0;
    for (const Json& item : *media)
    {
        if (release->media.size() == MaxMedia)
            break;
        Medium medium;
        medium.format = Text(item, "format");
        if (const Json* tracks = Array(item, "tracks"))
            for (const Json& entry : *tracks)
            {
                // The total runs across the media, not per medium. Passing the limit refuses the
                // release instead of cutting it short, whereas media beyond MaxMedia are just left
                // out.
                if (++total > TrackListLimits::MaxTracks)
                {
                    *problem = wxString::Format(_("the release has more than %zu tracks"), TrackListLimits::MaxTracks);
                    release->media.clear();
                    return false;
                }
                const Json* recording = Member(entry, "recording");
                Track track;
                track.title = Text(entry, "title");
                // The release's own wording for a track wins over the recording's. The artist
                // falls back in the same way, and at last to the artist of the release.
                if (track.title.empty() && recording)
                    track.title = Text(*recording, "title");
                track.artist = ArtistCredit(entry);
                if (track.artist.empty() && recording)
                    track.artist = ArtistCredit(*recording);
                if (track.artist.empty())
                    track.artist = release->artist;
                track.album = release->title;
                // The medium is appended only after its tracks are read, so the size so far plus
                // one is its disc number from 1. Media without tracks are appended too and keep
                // later numbers right.
                track.disc = int(release->media.size()) + 1;
                track.number = int(Number(entry, "position", 1, 10000, 0));
                track.lengthMs = int(Number(entry, "length", 0, TagLimits::MaxLengthMs, -1));
                // A length that is null, missing or out of range reads as -1, and the recording's
                // length is tried; -1 remains when neither is usable.
                if (track.lengthMs < 0 && recording)
                    track.lengthMs = int(Number(*recording, "length", 0, TagLimits::MaxLengthMs, -1));
                // Numbers and tracks grow together, one entry each, even when the number is empty.
                // ReleaseTracks relies on this when it counts numbers to find how many tracks side
                // A has.
                medium.numbers.push_back(Text(entry, "number").Left(16));
                medium.tracks.push_back(track);
            }
        release->media.push_back(medium);
    }
    return true;
}

ReleaseSummary SummaryOf(const Release& release)
{
    ReleaseSummary summary;
    summary.id = release.id;
    summary.title = release.title;
    summary.artist = release.artist;
    summary.date = release.date;
    summary.country = release.country;
    std::vector<wxString> formats;
    // Starts from 0 instead of the default -1, since the tracks are at hand and are counted rather
    // than reported.
    summary.trackCount = 0;
    for (const Medium& medium : release.media)
    {
        formats.push_back(medium.format);
        summary.cassette = summary.cassette || IsCassetteFormat(medium.format);
        summary.trackCount += int(medium.tracks.size());
    }
    summary.format = FormatsOf(formats);
    return summary;
}

void CassettesFirst(std::vector<ReleaseSummary>& releases)
{
    // The partition must be stable: CD1, Tape1, CD2, Tape2 becomes Tape1, Tape2, CD1, CD2.
    std::stable_partition(releases.begin(), releases.end(), [](const ReleaseSummary& r) { return r.cassette; });
}

Reference ParseReference(const wxString& text)
{
    // Lowering lets an id typed in capitals pass IsMbid, which knows small letters only.
    const std::string trimmed = wxString(text).Trim(true).Trim(false).Lower().utf8_string();
    Reference reference;
    if (IsMbid(trimmed))
    {
        reference.kind = Reference::Kind::Release;
        reference.id = trimmed;
        return reference;
    }
    // An address of the site: ".../release/<id>" or ".../release-group/<id>", maybe with
    // more path, a query or a fragment after the id.
    const size_t scheme = trimmed.find("://");
    if (scheme == std::string::npos)
        return reference;
    const std::string rest = trimmed.substr(scheme + 3);
    // Neither part contains the other, so a group's address cannot be taken for a release's. The
    // host is not compared.
    for (const auto& [part, kind] : {std::pair{std::string("/release-group/"), Reference::Kind::ReleaseGroup},
                                     std::pair{std::string("/release/"), Reference::Kind::Release}})
    {
        const size_t at = rest.find(part);
        // A match behind a "?" or "#" belongs to the query or fragment and is not the page's path.
        // Without either sign the search gives npos, which is larger than any position.
        if (at == std::string::npos || rest.find_first_of("?#") < at)
            continue;
        const std::string id = rest.substr(at + part.size(), 36);
        const size_t after = at + part.size() + 36;
        // The id must end where its 36 characters end: "/release/<id>/cover" is accepted, one more
        // letter after the id is not. A shorter rest fails IsMbid first, so `after` is never used
        // past the end of the text.
        if (IsMbid(id) && (after == rest.size() || std::string("/?#").find(rest[after]) != std::string::npos))
        {
            reference.kind = kind;
            reference.id = id;
        }
        // The first part found in the path decides; with a bad id behind it the reference stays
        // Words with an empty id.
        return reference;
    }
    return reference;
}

std::string SearchUrl(const std::string& server, const wxString& words)
{
    // The query syntax is escaped before the percent encoding, so that the backslashes get encoded
    // too: "AC/DC" becomes "AC\/DC" and then "AC%5C%2FDC".
    return WithoutSlash(server) + "/ws/2/release?query=" +
           PercentEncoded(LiteralQuery(wxString(words).Trim(true).Trim(false).utf8_string())) + "&limit=25&fmt=json";
}

std::string ReleaseGroupUrl(const std::string& server, const std::string& groupId)
{
    // The colon after rgid is query syntax here, so this text does not go through LiteralQuery.
    // The request is a search as well, and ReadSearchAnswer fits its answer.
    return WithoutSlash(server) + "/ws/2/release?query=" + PercentEncoded("rgid:" + groupId) + "&limit=25&fmt=json";
}

std::string ReleaseUrl(const std::string& server, const std::string& releaseId)
{
    // The inc list asks for the tracks, recordings and artist credits that ReadReleaseAnswer
    // reads; its plus signs separate the entries and stay unencoded.
    return WithoutSlash(server) + "/ws/2/release/" + releaseId + "?inc=recordings+artist-credits+media&fmt=json";
}

std::string CoverUrl(const std::string& coverServer, const std::string& releaseId)
{
    return WithoutSlash(coverServer) + "/release/" + releaseId + "/front-1200";
}

std::string ServerAddress(const wxString& configured, const char* fallback)
{
    const std::string address = WithoutSlash(wxString(configured).Trim(true).Trim(false).utf8_string());
    std::string lower = address;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    for (const char* scheme : {"http://", "https://"})
    {
        const std::string s(scheme);
        if (lower.size() > s.size() && lower.compare(0, s.size(), s) == 0 &&
            address.find_first_of(" \t\r\n?#") == std::string::npos)
            return address;
    }
    return fallback;
}

std::string UserAgent(const std::string& version)
{
    // An empty version gives way to the program's built-in one.
    return "Quillbox/" + (version.empty() ? std::string(QB_PRODUCT_VERSION) : version) + " ( " QB_HOMEPAGE " )";
}

SidedTracks ReleaseTracks(const Release& release)
{
    SidedTracks sided;
    // The tracks are gathered before the checks on sides, so each early return below still hands
    // back the full list, just without a value for side A.
    for (const Medium& medium : release.media)
        sided.tracks.insert(sided.tracks.end(), medium.tracks.begin(), medium.tracks.end());
    if (release.media.size() != 1 || !IsCassetteFormat(release.media.front().format))
        return sided;
    // "A1", "A2", ..., "B1", ...: a run of A then a run of B, nothing else.
    const Medium& medium = release.media.front();
    size_t sideA = 0;
    bool sideB = false;
    for (const wxString& number : medium.numbers)
    {
        // Only the first letter counts. A1, A2, B1 gives 2; A1, B1, A2 gives no value, as an A
        // after a B ends the check. Tracks on side B alone give 0, which differs from no value.
        const wxString side = number.Left(1).Upper();
        if (side == "A" && !sideB)
            ++sideA;
        else if (side == "B")
            sideB = true;
        else
            return sided;
    }
    if (!medium.numbers.empty())
        sided.sideA = sideA;
    return sided;
}
} // namespace MusicBrainz

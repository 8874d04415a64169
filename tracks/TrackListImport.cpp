/*
 * Reads playlists, CUE sheets, text lists, audio files and folders into one TrackListRead.
 * ReadTrackSources sends folders and list files to their readers as they come, holds loose audio
 * files back for a joint read, and joins the parts. A part that is not Ok() is returned in place
 * of everything gathered so far, while files that merely failed to read travel along in `skipped`.
 * One TagHelper is handed by reference through a whole import, and a cancel it reports ends the
 * import without tracks.
 */
#include "tracks/TrackListImport.h"

#include "label/SafeFile.h"
#include "tracks/TagHelper.h"
#include "tracks/TrackListParsers.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace
{
// Compared with a lower-cased extension without its dot, so an entry here must be written that way
// to match.
const char* const audioExtensions[] = {"mp3", "ogg", "oga", "opus", "flac", "m4a", "mp4", "aac", "wav"};

wxString FileProblem(const wxString& path, const wxString& problem)
{
    return wxString::Format("%s: %s", path, problem);
}

wxString LineProblem(const wxString& path, const ParseError& error)
{
    // A line of zero or less means that the problem concerns the file as a whole, and the message
    // then names no line.
    if (error.line <= 0)
        return FileProblem(path, error.problem);
    return wxString::Format(_("%s, line %d: %s"), path, error.line, error.problem);
}

bool IsRegularFile(const wxString& path)
{
    // stat follows symbolic links, so a link to a regular file counts, while a folder, FIFO or
    // device does not.
    struct stat st{};
    return stat(NativeFileName(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The bytes of a list file, refused beyond the size limit before reading.
bool ReadListBytes(const wxString& path, std::string* bytes, wxString* error)
{
    // The type is checked before the file is opened, because opening a FIFO for reading can block
    // until something writes to it.
    struct stat st{};
    if (stat(NativeFileName(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        *error = FileProblem(path, _("the file cannot be read."));
        return false;
    }
    if (size_t(st.st_size) > TrackListLimits::MaxFileBytes)
    {
        *error = FileProblem(path, ListTooLargeProblem());
        return false;
    }
    // Binary mode hands the bytes to DecodeListLines without any conversion of line ends.
    std::ifstream in(NativeFileName(path), std::ios::binary);
    if (!in)
    {
        *error = FileProblem(path, _("the file cannot be read."));
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        *error = FileProblem(path, _("the file cannot be read."));
        return false;
    }
    return true;
}

// A path as a list writes it: absolute, relative to the list's folder, a file:// address,
// or with Windows backslashes.
wxString ResolveListPath(const wxString& folder, const wxString& location)
{
    // The address is only converted. Whether the file exists is left to the caller, as with the
    // path returned at the end.
    if (location.StartsWith("file://"))
        return wxFileName::URLToFileName(location).GetFullPath();
    wxFileName name(location);
    if (name.IsRelative())
        name.MakeAbsolute(folder);
    // A backslash is a legal character in a Unix file name, so the path is tried as written first.
    // Only when that is no regular file is "CD1\01.mp3" tried as "CD1/01.mp3" under the list's
    // folder. If neither is there, the path as written is returned, so the caller still has a name
    // to report.
    if (!IsRegularFile(name.GetFullPath()) && location.Contains("\\"))
    {
        wxString slashed = location;
        slashed.Replace("\\", "/");
        wxFileName other(slashed);
        if (other.IsRelative())
            other.MakeAbsolute(folder);
        if (IsRegularFile(other.GetFullPath()))
            return other.GetFullPath();
    }
    return name.GetFullPath();
}

bool IsAddress(const wxString& location)
{
    const size_t colon = location.find("://");
    if (colon == wxString::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!wxIsalpha(location[i]) && location[i] != '+' && location[i] != '-' && location[i] != '.')
            return false;
    return true;
}

// Carries no tracks and no error text, so whatever was read before the cancel is dropped and Ok()
// is false through the flag alone.
TrackListRead Cancelled()
{
    TrackListRead read;
    read.cancelled = true;
    return read;
}

// Where every file was left out, there is nothing to import: that is the message.
TrackListRead Settled(TrackListRead read)
{
    // With at least one track read, the skipped messages stay beside the tracks as a warning. A
    // result with neither tracks nor skipped files passes unchanged.
    if (!read.cancelled && read.error.empty() && read.tracks.empty() && !read.skipped.empty())
        read.error = SkippedFilesMessage(read.skipped);
    return read;
}

// Each entry is settled by the first source that serves: the file's tags, then the list's own info
// line. Without either, a file that failed to read is left out and the reading goes on, but a
// missing file, a web address or a file that is not audio refuses the whole playlist.
TrackListRead ReadPlaylist(const wxString& path, const std::vector<wxString>& lines, TagHelper& tags)
{
    TrackListRead read;
    std::vector<PlaylistEntry> entries;
    ParseError error;
    if (!ParsePlaylist(lines, &entries, &error))
    {
        read.error = LineProblem(path, error);
        return read;
    }
    const wxString folder = wxFileName(path).GetPath();
    for (const PlaylistEntry& entry : entries)
    {
        Track track;
        const bool address = IsAddress(entry.location) && !entry.location.StartsWith("file://");
        const wxString file = address ? wxString() : ResolveListPath(folder, entry.location);
        const bool exists = !address && IsRegularFile(file);
        // Only an existing regular file is handed to the tag reader, so web addresses and missing
        // files never reach it.
        const AudioTagRead audio = exists ? tags.Read(file) : AudioTagRead();
        if (audio.outcome == AudioTagRead::Outcome::Cancelled)
            return Cancelled();
        // The file's own tags say most; an #EXTINF line stands in where there is no file.
        if (audio.outcome == AudioTagRead::Outcome::Read)
        {
            track = audio.track;
            // The list's length is what the list means to be played (an edit, a fade);
            // the file's stands in where the list gives none.
            if (entry.lengthMs > 0)
                track.lengthMs = entry.lengthMs;
            // A title equal to the file name without its extension says nothing new, so the list's
            // title replaces it. "01 Intro" from "01 Intro.mp3" gives way to a title in the list,
            // and stays when the list has none.
            if (track.title.empty() || track.title == wxFileName(file).GetName())
                track.title = entry.title.empty() ? track.title : entry.title;
            if (track.artist.empty())
                track.artist = entry.artist;
            if (track.album.empty())
                track.album = entry.album;
        }
        else if (entry.hasInfo && !entry.title.empty())
        {
            // Also reached when the tag reader failed on an existing file. The list's data then
            // stands in, and the file is not reported as skipped. For a web address the path stays
            // empty.
            track.title = entry.title;
            track.artist = entry.artist;
            track.album = entry.album;
            track.lengthMs = entry.lengthMs;
            track.path = file;
        }
        else if (audio.outcome == AudioTagRead::Outcome::Failed)
        {
            read.skipped.push_back(FileProblem(file, audio.problem));
            continue;
        }
        else
        {
            const wxString problem =
                address  ? wxString::Format(_("\"%s\" is not a file on this computer."), entry.location)
                : exists ? wxString::Format(_("\"%s\" is not an audio file that can be read."), entry.location)
                         : wxString::Format(_("\"%s\" was not found."), entry.location);
            // Returns a fresh result, so the tracks and skipped messages gathered from earlier
            // entries are dropped with the refusal.
            return TrackListRead{{}, LineProblem(path, ParseError{entry.line, problem}), {}, false};
        }
        read.tracks.push_back(track);
    }
    return Settled(read);
}

TrackListRead ReadCueSheet(const wxString& path, const std::vector<wxString>& lines, TagHelper& tags)
{
    TrackListRead read;
    CueSheet sheet;
    ParseError error;
    if (!ParseCue(lines, &sheet, &error))
    {
        read.error = LineProblem(path, error);
        return read;
    }
    const wxString folder = wxFileName(path).GetPath();
    // The callback supplies the length of an audio file the sheet names, or -1, the value for an
    // unknown length, when its tags cannot be read.
    read.tracks = CueSheetTracks(sheet, [&](const wxString& file) {
        const wxString audioPath = ResolveListPath(folder, file);
        const AudioTagRead audio = tags.Read(audioPath);
        // A sheet often outlives its audio file; only one that is there and fails is news.
        struct stat st{};
        if (audio.outcome == AudioTagRead::Outcome::Failed && stat(NativeFileName(audioPath).c_str(), &st) == 0)
            read.skipped.push_back(FileProblem(audioPath, audio.problem));
        return audio.outcome == AudioTagRead::Outcome::Read ? audio.track.lengthMs : -1;
    });
    // The callback can only return a length, so a cancel inside it looks like an unknown one.
    // Without this question a stopped import would pass as a finished sheet.
    if (tags.Cancelled())
        return Cancelled();
    // Skipped audio files take no tracks out of a sheet, so an empty result is an error in its own
    // right and Settled is not needed.
    if (read.tracks.empty())
        read.error = FileProblem(path, _("the CUE sheet holds no audio tracks."));
    return read;
}

// Copies only the tracks and the skipped messages. Callers must check Ok() on `from` first, or its
// error or cancel would be lost.
void Append(TrackListRead& to, const TrackListRead& from)
{
    to.tracks.insert(to.tracks.end(), from.tracks.begin(), from.tracks.end());
    to.skipped.insert(to.skipped.end(), from.skipped.begin(), from.skipped.end());
}

wxString TooManyTracks()
{
    return wxString::Format(_("a track list has at most %zu tracks; this one has more."), TrackListLimits::MaxTracks);
}
} // namespace

bool IsAudioFileName(const wxString& path)
{
    // Only the name is looked at, so a folder called "Live.mp3" passes too. ReadTrackSources
    // therefore asks about folders as well.
    const wxString ext = wxFileName(path).GetExt().Lower();
    return std::any_of(std::begin(audioExtensions), std::end(audioExtensions),
                       [&](const char* known) { return ext == known; });
}

wxString SkippedFilesMessage(const std::vector<wxString>& skipped)
{
    constexpr size_t shown = 10;
    wxString message;
    for (size_t i = 0; i < skipped.size() && i < shown; ++i)
        message += (i ? "\n" : "") + skipped[i];
    // Twelve messages give ten lines and "(and 2 more)"; exactly ten give no closing line.
    if (skipped.size() > shown)
        message += "\n" + wxString::Format(_("(and %zu more)"), skipped.size() - shown);
    return message;
}

TrackListRead ReadTrackListFile(const wxString& path, TagHelper& tags)
{
    TrackListRead read;
    std::string bytes;
    if (!ReadListBytes(path, &bytes, &read.error))
        return read;
    std::vector<wxString> lines;
    ParseError error;
    if (!DecodeListLines(bytes, &lines, &error))
    {
        read.error = LineProblem(path, error);
        return read;
    }
    // The extension alone picks the parser, in any case of letters: "LIST.M3U8" is read as a
    // playlist.
    const wxString ext = wxFileName(path).GetExt().Lower();
    if (ext == "m3u" || ext == "m3u8")
        return ReadPlaylist(path, lines, tags);
    if (ext == "cue")
        return ReadCueSheet(path, lines, tags);
    // The parser fills read.tracks directly, so callers must judge the result by Ok() and not by
    // whether tracks are present.
    if (!ParseTextList(lines, &read.tracks, &error))
        read.error = LineProblem(path, error);
    return read;
}

TrackListRead ReadAudioFiles(const std::vector<wxString>& paths, TagHelper& tags)
{
    TrackListRead read;
    // Checked before any tags are read, so a selection that is too large is refused without that
    // work.
    if (paths.size() > TrackListLimits::MaxTracks)
    {
        read.error = FileProblem(wxFileName(paths.front()).GetPath(), TooManyTracks());
        return read;
    }
    // The loop pairs audios[i] with paths[i], so the results must come back one for each path and
    // in the same order.
    const std::vector<AudioTagRead> audios = tags.ReadAll(paths);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const wxString& path = paths[i];
        const AudioTagRead& audio = audios[i];
        switch (audio.outcome)
        {
        case AudioTagRead::Outcome::Read:
            read.tracks.push_back(audio.track);
            break;
        // An unreadable file costs only itself, while a file that is not audio, further down,
        // refuses the whole selection.
        case AudioTagRead::Outcome::Failed:
            read.skipped.push_back(FileProblem(path, audio.problem));
            break;
        case AudioTagRead::Outcome::Cancelled:
            return Cancelled();
        case AudioTagRead::Outcome::NotAudio:
            return TrackListRead{{}, FileProblem(path, _("this is not an audio file that can be read.")), {}, false};
        }
    }
    // Numbers count only when every track read has one. Comparing some pairs by number and others
    // by name could contradict itself, and the sort needs one consistent order.
    const bool numbered =
        std::all_of(read.tracks.begin(), read.tracks.end(), [](const Track& t) { return t.number > 0; });
    // Disc comes before number, so disc 1 track 9 precedes disc 2 track 1, and an unknown disc, 0,
    // comes first. Equal numbers fall back to the file name in natural order, "2.mp3" before
    // "10.mp3". The stable sort keeps the given order for files of the same name from different
    // folders.
    std::stable_sort(read.tracks.begin(), read.tracks.end(), [numbered](const Track& a, const Track& b) {
        if (numbered && (a.disc != b.disc || a.number != b.number))
            return a.disc != b.disc ? a.disc < b.disc : a.number < b.number;
        return wxCmpNaturalGeneric(wxFileName(a.path).GetFullName(), wxFileName(b.path).GetFullName()) < 0;
    });
    return Settled(read);
}

TrackListRead ReadAudioFolder(const wxString& folder, TagHelper& tags)
{
    TrackListRead read;
    wxDir dir;
    {
        // Silences wxWidgets' own log message only until the end of this block.
        wxLogNull quiet; // the message below says it better
        if (!wxDir::Exists(folder) || !dir.Open(folder))
        {
            read.error = FileProblem(folder, _("the folder cannot be read."));
            return read;
        }
    }
    std::vector<wxString> paths;
    wxString name;
    // Takes the files directly in the folder and does not descend into subfolders. The order wxDir
    // gives does not matter, as ReadAudioFiles sorts the tracks.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        if (IsAudioFileName(name))
            paths.push_back(wxFileName(folder, name).GetFullPath());
    if (paths.empty())
    {
        read.error = FileProblem(folder, _("the folder holds no audio files (MP3, Ogg, Opus, FLAC, M4A, WAV)."));
        return read;
    }
    return ReadAudioFiles(paths, tags);
}

TrackListRead ReadTrackSources(const std::vector<wxString>& paths, TagHelper& tags)
{
    TrackListRead read;
    std::vector<wxString> audio;
    for (const wxString& path : paths)
    {
        // The folder test keeps a folder with an audio extension out of the file list, so it is
        // read as a folder below.
        if (IsAudioFileName(path) && !wxDir::Exists(path))
        {
            audio.push_back(path);
            continue;
        }
        const TrackListRead part = wxDir::Exists(path) ? ReadAudioFolder(path, tags) : ReadTrackListFile(path, tags);
        // One failed or cancelled source ends the import: its result is returned and the parts
        // already appended are dropped.
        if (!part.Ok())
            return part;
        Append(read, part);
    }
    // Loose files are read in one call so that the numbering test and the sort cover them all.
    // Given a.mp3, list.m3u and b.mp3, the tracks of the list come first and those of a.mp3 and
    // b.mp3 follow.
    if (!audio.empty())
    {
        const TrackListRead part = ReadAudioFiles(audio, tags);
        if (!part.Ok())
            return part;
        Append(read, part);
    }
    // ReadAudioFiles limits each call alone, so two folders within the limit can exceed it
    // together. The message names the first path, which exists because there are tracks.
    if (read.tracks.size() > TrackListLimits::MaxTracks)
        return TrackListRead{{}, FileProblem(paths.front(), TooManyTracks()), {}, false};
    return Settled(read);
}

TrackListRead ReadTrackListFile(const wxString& path)
{
    // The helper lives only for this call. The second argument selects the overload that does the
    // work, here and in the three functions that follow.
    TagHelper tags;
    return ReadTrackListFile(path, tags);
}

TrackListRead ReadAudioFiles(const std::vector<wxString>& paths)
{
    TagHelper tags;
    return ReadAudioFiles(paths, tags);
}

TrackListRead ReadAudioFolder(const wxString& folder)
{
    TagHelper tags;
    return ReadAudioFolder(folder, tags);
}

TrackListRead ReadTrackSources(const std::vector<wxString>& paths)
{
    // A single helper serves all the paths of the call, so a cancel applies to the import as a
    // whole.
    TagHelper tags;
    return ReadTrackSources(paths, tags);
}

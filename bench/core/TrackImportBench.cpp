// Reading a folder of 200 audio files for an import (through the quillbox-tags process,
// started for the import), beside a bare TagLib loop over the same files in this
// process: the import should cost little more than TagLib's own reading.
// The files are made at start (MP3 and FLAC through sox when it is there, else WAV),
// each with its own tags, and removed at the end.
#include "tracks/AudioTags.h"
#include "tracks/TrackListImport.h"
#include "tests/support/AudioFixtures.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/init.h>

namespace
{
constexpr int FileCount = 200;

struct Folder
{
    wxString path;
    std::vector<wxString> files;

    Folder()
    {
        char pattern[] = "/tmp/qb-bench-tracks-XXXXXX";
        path = mkdtemp(pattern) ? wxString(pattern) : wxString();
        if (path.empty())
            return;
        const wxString wav = path + "/source.wav";
        audiofix::WriteSilentWav(wav, 10000);
        const bool sox = std::system("command -v sox >/dev/null 2>&1") == 0;
        wxString sources[2] = {wav, wav};
        if (sox && audiofix::ConvertWithSox(wav, path + "/source.mp3") &&
            audiofix::ConvertWithSox(wav, path + "/source.flac"))
        {
            sources[0] = path + "/source.mp3";
            sources[1] = path + "/source.flac";
        }
        for (int i = 0; i < FileCount; ++i)
        {
            const wxString& source = sources[i % 2];
            const wxString file =
                wxString::Format("%s/music/%03d track.%s", path, i + 1, wxFileName(source).GetExt());
            wxFileName::Mkdir(path + "/music", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
            wxCopyFile(source, file);
            const std::string title = "Song number " + std::to_string(i + 1);
            audiofix::WriteTags(file, {title.c_str(), "Band", "Record", unsigned(i + 1)});
            files.push_back(file);
        }
        std::printf("%d %s files in %s/music\n", FileCount, sources[0] == wav ? "WAV" : "MP3 and FLAC",
                    static_cast<const char*>(path.utf8_str()));
    }
    ~Folder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
};

const Folder& TheFolder()
{
    static wxInitializer initializer;
    static const Folder folder;
    return folder;
}

void BM_ImportAudioFolder(benchmark::State& state)
{
    const Folder& folder = TheFolder();
    for (auto _ : state)
    {
        const TrackListRead read = ReadAudioFolder(folder.path + "/music");
        if (read.tracks.size() != size_t(FileCount))
            state.SkipWithError("the import did not read every file");
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}
BENCHMARK(BM_ImportAudioFolder)->Unit(benchmark::kMillisecond);

// The same files read as the tag reader reads them, here in this process: what the
// import costs beyond this is the helper process and its pipe.
void BM_ReadTagsInProcess(benchmark::State& state)
{
    const Folder& folder = TheFolder();
    for (auto _ : state)
    {
        int read = 0;
        for (const wxString& file : folder.files)
            read += ReadAudioTags(std::string(file.utf8_str())).kind == TagRecord::Kind::Read;
        if (read != FileCount)
            state.SkipWithError("the tag reading did not read every file");
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}
BENCHMARK(BM_ReadTagsInProcess)->Unit(benchmark::kMillisecond);

// The same files listed the same way and read by TagLib alone, nothing kept.
void BM_BareTagLibLoop(benchmark::State& state)
{
    const Folder& folder = TheFolder();
    for (auto _ : state)
    {
        wxDir dir(folder.path + "/music");
        wxString name;
        int read = 0;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        {
            const std::string file = std::string((folder.path + "/music/" + name).utf8_str());
            TagLib::FileRef ref(file.c_str(), true, TagLib::AudioProperties::Average);
            if (!ref.isNull() && ref.tag() && ref.audioProperties())
            {
                benchmark::DoNotOptimize(ref.tag()->title());
                benchmark::DoNotOptimize(ref.audioProperties()->lengthInMilliseconds());
                ++read;
            }
        }
        if (read != FileCount)
            state.SkipWithError("TagLib did not read every file");
    }
    state.SetItemsProcessed(state.iterations() * FileCount);
}
BENCHMARK(BM_BareTagLibLoop)->Unit(benchmark::kMillisecond);
} // namespace

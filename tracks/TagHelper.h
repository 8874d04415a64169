#pragma once

#include "tracks/TagProtocol.h"
#include "tracks/TrackList.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>
#include <wx/string.h>

// One audio file as the tag reader saw it.
struct AudioTagRead
{
    enum class Outcome
    {
        Read,      // track holds its tags and length
        NotAudio,  // a regular file, but no audio TagLib can read
        Failed,    // it could not be read; problem says why
        Cancelled, // the import was cancelled while it was read
    };
    Outcome outcome = Outcome::NotAudio;
    Track track;
    wxString problem; // "could not be read: <reason>."
};

// How long a file, and a whole import, may take.
struct TagDeadlines
{
    int fileMs = TagLimits::FileDeadlineMs;
    int importMs = TagLimits::ImportDeadlineMs;
};

// The tags of one import's audio files, read by the quillbox-tags process (started at
// the first file, one process for the whole import, ended with this object). A file
// that crashes it, keeps it busy past the file's deadline or goes beyond its limits is
// that file's failure; the next file gets a new process. While it waits, `progress` is
// called every few hundredths of a second with the number of files read so far; when
// it returns false, the import is cancelled.
class TagHelper
{
public:
    using Progress = std::function<bool(size_t filesRead)>;

    explicit TagHelper(Progress progress = {}, const std::string& program = TagHelperProgram(),
                       TagDeadlines deadlines = {});
    ~TagHelper();
    TagHelper(const TagHelper&) = delete;
    TagHelper& operator=(const TagHelper&) = delete;

    AudioTagRead Read(const wxString& path);
    // The same for several files, in order; faster than one by one (the helper is sent
    // the next paths while it reads).
    std::vector<AudioTagRead> ReadAll(const std::vector<wxString>& paths);

    // Asks for the front cover of the files read from now on, until one has one.
    void WantCover(bool want) { m_wantCover = want; }
    // The first front cover found (bytes as the file holds them), handed over once.
    std::string TakeCover() { return std::move(m_cover); }

    bool Cancelled() const { return m_cancelled; }
    // How many processes this import started (one, plus one after each failure that ends one).
    int Starts() const { return m_starts; }

    // quillbox-tags beside the running program (as in the build folder), else where it is
    // installed, in the libexec folder beside the program's bin folder.
    static std::string TagHelperProgram();

private:
    using Clock = std::chrono::steady_clock;
    // One ReadAll: its paths and results, and the paths sent ahead of the helper's answers.
    struct Batch;
    enum class Sent
    {
        Yes,
        No,         // the file goes to no helper: *problem says why
        HelperGone, // with answers outstanding: the head of the queue's answer says why
    };
    enum class Answer
    {
        Record,
        Failed, // the helper can be trusted no more: *failure says why
        Cancelled,
    };

    bool Start(wxString* problem);
    void Stop();
    wxString Ended();
    // Sends the next paths, up to the queue's length.
    void Fill(Batch& batch);
    Sent Send(const std::string& request, bool answersOutstanding, wxString* problem);
    // Waits for the answer to the head of the queue, which the helper began at `begun`.
    Answer AwaitRecord(Clock::time_point begun, TagRecord* record, wxString* failure);
    void TakeAnswer(Batch& batch);
    wxString ImportTooLong() const;

    Progress m_progress;
    std::string m_program;
    TagDeadlines m_deadlines;
    pid_t m_pid = -1;
    int m_socket = -1;
    TagRecordParser m_answer;
    bool m_begun = false;
    Clock::time_point m_importEnd;
    bool m_cancelled = false;
    size_t m_filesRead = 0;
    int m_starts = 0;
    bool m_wantCover = false;
    std::string m_cover;
};

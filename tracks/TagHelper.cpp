#include "tracks/TagHelper.h"

#include "helper/HelperProcess.h"
#include "label/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace
{
// How often the progress is told while the helper works.
constexpr int ProgressMs = 40;
// How many paths the helper is sent ahead of its answers.
constexpr size_t QueueLength = 16;

wxString ReasonForRefusal(TagRecord::Refusal refusal)
{
    switch (refusal)
    {
    case TagRecord::Refusal::NotRegular:
        return _("it is not a regular file");
    case TagRecord::Refusal::TooLarge:
        return wxString::Format(_("it is larger than %llu MB and holds no tags to read without it"),
                                TagLimits::ScannedFormatBytes >> 20);
    default:
        return _("it was not found or cannot be opened");
    }
}

AudioTagRead Failed(const wxString& reason)
{
    AudioTagRead read;
    read.outcome = AudioTagRead::Outcome::Failed;
    read.problem = wxString::Format(_("could not be read: %s."), reason);
    return read;
}

AudioTagRead FromRecord(const TagRecord& record, const wxString& path)
{
    AudioTagRead read;
    switch (record.kind)
    {
    case TagRecord::Kind::Read:
        read.outcome = AudioTagRead::Outcome::Read;
        read.track.path = path;
        read.track.title = wxString::FromUTF8(record.title);
        read.track.artist = wxString::FromUTF8(record.artist);
        read.track.album = wxString::FromUTF8(record.album);
        read.track.disc = record.disc;
        read.track.number = record.number;
        read.track.lengthMs = record.lengthMs;
        if (read.track.title.empty())
            read.track.title = wxFileName(path).GetName();
        break;
    case TagRecord::Kind::NotAudio:
        break;
    case TagRecord::Kind::OutOfMemory:
        read = Failed(_("reading its tags needs more memory than allowed"));
        break;
    case TagRecord::Kind::Refused:
        read = Failed(ReasonForRefusal(record.refusal));
        break;
    }
    return read;
}
} // namespace

std::string TagHelper::TagHelperProgram()
{
    return HelperProgramPath("quillbox-tags", QB_TAGS_FROM_BINDIR);
}

TagHelper::TagHelper(Progress progress, const std::string& program, TagDeadlines deadlines)
    : m_progress(std::move(progress)), m_program(program), m_deadlines(deadlines)
{
}

TagHelper::~TagHelper()
{
    Stop();
}

bool TagHelper::Start(wxString* problem)
{
    const HelperStart start = StartHelper(m_program);
    if (start.failure == HelperStart::Failure::Socket)
    {
        *problem = wxString::Format(_("the tag reader could not be started (%s)"), strerror(start.error));
        return false;
    }
    if (start.failure != HelperStart::Failure::None)
    {
        m_pid = -1;
        *problem = wxString::Format(_("the tag reader %s could not be started (%s)"), wxString::FromUTF8(m_program),
                                    strerror(start.error));
        return false;
    }
    m_pid = start.pid;
    m_socket = start.socket;
    m_answer.Clear();
    ++m_starts;
    return true;
}

void TagHelper::Stop()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
    if (m_pid > 0)
    {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    m_pid = -1;
    m_answer.Clear();
}

// The helper closed its end: why it ended, once it has.
wxString TagHelper::Ended()
{
    int status = 0;
    pid_t ended = 0;
    // It is on its way out; a process that closed its end and lives on is ended here.
    for (int waited = 0; waited < 1000 && (ended = waitpid(m_pid, &status, WNOHANG)) == 0; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0)
    {
        kill(m_pid, SIGKILL);
        ended = waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    Stop();
    if (ended > 0 && WIFSIGNALED(status))
    {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU)
            return _("reading it used more processor time than allowed");
        return wxString::Format(_("it made the tag reader crash (%s)"), strsignal(signal));
    }
    // A sanitized build reports a crash and exits.
    if (ended > 0 && WIFEXITED(status))
        return wxString::Format(_("it made the tag reader stop (exit status %d)"), WEXITSTATUS(status));
    return _("it made the tag reader stop");
}

AudioTagRead TagHelper::Read(const wxString& path)
{
    return ReadAll({path}).front();
}

struct TagHelper::Batch
{
    Batch(const std::vector<wxString>& paths, Clock::time_point start)
        : paths(paths), results(paths.size()), headBegun(start)
    {
    }

    // The paths sent after the head of the queue, never answered, go again to the next helper.
    void SendAgain()
    {
        if (!queue.empty())
            next = queue.front();
        queue.clear();
    }

    const std::vector<wxString>& paths;
    std::vector<AudioTagRead> results;
    // Several paths are sent ahead, so that the helper never waits for the next one; the
    // file at the head of the queue has its deadline from the moment the helper began it.
    std::deque<size_t> queue;
    size_t next = 0; // the first path not sent
    Clock::time_point headBegun;
};

wxString TagHelper::ImportTooLong() const
{
    return wxString::Format(_("the import took longer than %g seconds"), m_deadlines.importMs / 1000.0);
}

std::vector<AudioTagRead> TagHelper::ReadAll(const std::vector<wxString>& paths)
{
    const Clock::time_point start = Clock::now();
    if (!m_begun)
    {
        m_begun = true;
        m_importEnd = start + std::chrono::milliseconds(m_deadlines.importMs);
    }
    Batch batch(paths, start);
    for (;;)
    {
        if (m_cancelled)
        {
            const AudioTagRead cancelled{AudioTagRead::Outcome::Cancelled, {}, {}};
            for (size_t i = batch.queue.empty() ? batch.next : batch.queue.front(); i < paths.size(); ++i)
                batch.results[i] = cancelled;
            return std::move(batch.results);
        }
        Fill(batch);
        if (batch.queue.empty())
            return std::move(batch.results);
        TakeAnswer(batch);
    }
}

void TagHelper::Fill(Batch& batch)
{
    while (batch.next < batch.paths.size() && batch.queue.size() < QueueLength)
    {
        const size_t at = batch.next;
        const std::string name = NativeFileName(batch.paths[at]);
        wxString problem;
        Sent sent = Sent::No;
        // What is no regular file does not go to the helper at all.
        struct stat st{};
        if (!IsRegularFile(name, &st))
            problem = ReasonForRefusal(errno == 0 ? TagRecord::Refusal::NotRegular : TagRecord::Refusal::Missing);
        else if (Clock::now() >= m_importEnd)
            problem = ImportTooLong();
        else if (m_pid >= 0 || Start(&problem))
        {
            if (batch.queue.empty())
                batch.headBegun = Clock::now();
            const bool cover = m_wantCover && m_cover.empty();
            sent = Send((cover ? std::string(1, TagLimits::CoverRequest) : std::string()) + name + '\0',
                        !batch.queue.empty(), &problem);
        }
        if (sent == Sent::HelperGone)
            return;
        if (sent == Sent::Yes)
            batch.queue.push_back(at);
        else
            batch.results[at] = Failed(problem);
        ++batch.next;
    }
}

TagHelper::Sent TagHelper::Send(const std::string& request, bool answersOutstanding, wxString* problem)
{
    // Never waits: a full pipe means the helper has enough to do.
    ssize_t sent = send(m_socket, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // The queue is far smaller than the socket's buffer: the rest goes at once.
    if (sent > 0 && size_t(sent) < request.size())
        sent = SendAll(m_socket, request.substr(size_t(sent))) ? ssize_t(request.size()) : -1;
    if (sent == ssize_t(request.size()))
        return Sent::Yes;
    if (answersOutstanding)
        return Sent::HelperGone;
    // Gone since the last import step: once more with a new one.
    Stop();
    if (!Start(problem))
        return Sent::No;
    if (!SendAll(m_socket, request))
    {
        *problem = Ended();
        return Sent::No;
    }
    return Sent::Yes;
}

TagHelper::Answer TagHelper::AwaitRecord(Clock::time_point begun, TagRecord* record, wxString* failure)
{
    const Clock::time_point fileEnd = std::min(begun + std::chrono::milliseconds(m_deadlines.fileMs), m_importEnd);
    for (;;)
    {
        const TagRecordParser::Result result = m_answer.Next(record);
        if (result == TagRecordParser::Result::Record)
            return Answer::Record;
        if (result == TagRecordParser::Result::Damaged)
        {
            *failure = _("the tag reader gave a damaged answer");
            return Answer::Failed;
        }
        const Clock::time_point now = Clock::now();
        if (now >= fileEnd)
        {
            *failure = fileEnd == m_importEnd ? ImportTooLong()
                                              : wxString::Format(_("reading it took longer than %g seconds"),
                                                                 m_deadlines.fileMs / 1000.0);
            return Answer::Failed;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(fileEnd - now).count();
        pollfd wait{m_socket, POLLIN, 0};
        const int ready = poll(&wait, 1, int(std::min<long long>(left, ProgressMs)) + 1);
        if (ready < 0 && errno != EINTR)
        {
            *failure = wxString::Format(_("the tag reader could not be waited for (%s)"), strerror(errno));
            return Answer::Failed;
        }
        if (m_progress && !m_progress(m_filesRead))
        {
            Stop();
            m_cancelled = true;
            return Answer::Cancelled;
        }
        if (ready <= 0)
            continue;
        char buffer[65536]; // a cover comes in many of these
        const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
        if (got > 0)
            m_answer.Feed(buffer, size_t(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
        {
            *failure = Ended();
            return Answer::Failed;
        }
    }
}

// The answer for the head of the queue.
void TagHelper::TakeAnswer(Batch& batch)
{
    const size_t head = batch.queue.front();
    TagRecord record;
    wxString failure;
    const Answer answer = AwaitRecord(batch.headBegun, &record, &failure);
    if (answer == Answer::Cancelled)
        return;
    batch.queue.pop_front();
    batch.headBegun = Clock::now();
    if (answer == Answer::Failed)
    {
        // The helper is gone, or is no longer to be trusted.
        Stop();
        batch.results[head] = Failed(failure);
        batch.SendAgain();
        return;
    }
    ++m_filesRead;
    batch.results[head] = FromRecord(record, batch.paths[head]);
    if (m_wantCover && m_cover.empty() && !record.cover.empty())
        m_cover = std::move(record.cover);
    if (record.kind == TagRecord::Kind::OutOfMemory)
    {
        // The helper ends itself after this; the rest of the queue goes to a fresh one.
        Stop();
        batch.SendAgain();
    }
}

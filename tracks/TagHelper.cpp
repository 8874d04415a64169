#include "tracks/TagHelper.h"

#include "label/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/intl.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

// How often the progress is told while the helper works.
constexpr int ProgressMs = 40;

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

bool SendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        done += size_t(sent);
    }
    return true;
}
} // namespace

std::string TagHelper::TagHelperProgram()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, size_t(length)) : std::string();
    folder = folder.substr(0, folder.rfind('/') + 1);
    const std::string beside = folder + "quillbox-tags";
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    return folder + QB_TAGS_FROM_BINDIR;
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
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        *problem = wxString::Format(_("the tag reader could not be started (%s)"), strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    // TagLib tells of every damaged file on stderr; that is no business of the terminal.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(m_program.c_str()), nullptr};
    const int failed = posix_spawn(&m_pid, m_program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (failed != 0)
    {
        close(ends[0]);
        m_pid = -1;
        *problem = wxString::Format(_("the tag reader %s could not be started (%s)"), wxString::FromUTF8(m_program),
                                    strerror(failed));
        return false;
    }
    m_socket = ends[0];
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

AudioTagRead TagHelper::Failed(const wxString& reason) const
{
    AudioTagRead read;
    read.outcome = AudioTagRead::Outcome::Failed;
    read.problem = wxString::Format(_("could not be read: %s."), reason);
    return read;
}

AudioTagRead TagHelper::Read(const wxString& path)
{
    if (m_cancelled)
        return AudioTagRead{AudioTagRead::Outcome::Cancelled, {}, {}};
    const Clock::time_point start = Clock::now();
    if (!m_begun)
    {
        m_begun = true;
        m_importEnd = start + std::chrono::milliseconds(m_deadlines.importMs);
    }
    if (start >= m_importEnd)
        return Failed(wxString::Format(_("the import took longer than %g seconds"), m_deadlines.importMs / 1000.0));

    // What is no regular file does not go to the helper at all (it would look again).
    const std::string name = NativeFileName(path);
    struct stat st{};
    if (!IsRegularFile(name, &st))
        return Failed(ReasonForRefusal(errno == 0 ? TagRecord::Refusal::NotRegular : TagRecord::Refusal::Missing));

    wxString problem;
    if (m_pid < 0 && !Start(&problem))
        return Failed(problem);
    if (!SendAll(m_socket, name + '\0'))
    {
        // Gone since the last file: once more with a new one.
        Stop();
        if (!Start(&problem))
            return Failed(problem);
        if (!SendAll(m_socket, name + '\0'))
            return Failed(Ended());
    }

    const Clock::time_point fileEnd = std::min(start + std::chrono::milliseconds(m_deadlines.fileMs), m_importEnd);
    TagRecord record;
    for (;;)
    {
        const TagRecordParser::Result result = m_answer.Next(&record);
        if (result == TagRecordParser::Result::Record)
            break;
        if (result == TagRecordParser::Result::Damaged)
        {
            Stop();
            return Failed(_("the tag reader gave a damaged answer"));
        }
        const Clock::time_point now = Clock::now();
        if (now >= fileEnd)
        {
            Stop();
            if (fileEnd == m_importEnd)
                return Failed(
                    wxString::Format(_("the import took longer than %g seconds"), m_deadlines.importMs / 1000.0));
            return Failed(wxString::Format(_("reading it took longer than %g seconds"), m_deadlines.fileMs / 1000.0));
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(fileEnd - now).count();
        pollfd wait{m_socket, POLLIN, 0};
        const int ready = poll(&wait, 1, int(std::min<long long>(left, ProgressMs)) + 1);
        if (ready < 0 && errno != EINTR)
        {
            Stop();
            return Failed(wxString::Format(_("the tag reader could not be waited for (%s)"), strerror(errno)));
        }
        if (m_progress && !m_progress(m_filesRead))
        {
            Stop();
            m_cancelled = true;
            return AudioTagRead{AudioTagRead::Outcome::Cancelled, {}, {}};
        }
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = recv(m_socket, buffer, sizeof buffer, 0);
        if (got > 0)
            m_answer.Feed(buffer, size_t(got));
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            return Failed(Ended());
    }

    ++m_filesRead;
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
        return read;
    case TagRecord::Kind::NotAudio:
        return read;
    case TagRecord::Kind::OutOfMemory:
        // The helper ends itself after this; the next file gets a fresh one.
        Stop();
        return Failed(_("reading its tags needs more memory than allowed"));
    case TagRecord::Kind::Refused:
        break;
    }
    return Failed(ReasonForRefusal(record.refusal));
}

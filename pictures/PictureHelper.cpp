/*
 * Keeps a pool of helper processes, each reached through one socket. Take hands out an idle
 * process or starts a new one; its holder then passes it to Give after a whole answer, or to Kill
 * or Ended, which close the socket and collect the exit status so that no zombie stays. The mutex
 * guards the idle list and the count of starts, while the limits are worked out in the
 * constructor.
 */
#include "pictures/PictureHelper.h"

#include "helper/HelperProcess.h"
#include "pictures/PictureDecode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <wx/intl.h>

namespace
{
constexpr size_t LabelPictures = 5;
constexpr size_t MostBusy = 16;
// The most processor time decoding in bands may add: a third (two bands).
constexpr double MostBandCost = 1.34;

// The affinity mask counts only processors this process may run on. The fallback can report 0 when
// the number is unknown, hence the 1.
size_t UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return size_t(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Waits without a time limit, so call it only after SIGKILL. `known` stays false when waitpid
// fails. The pid is cleared because the system may give the number to another process.
PictureReaders::End Reap(PictureReaders::Process* process, bool killed)
{
    PictureReaders::End end;
    end.killed = killed;
    pid_t ended;
    while ((ended = waitpid(process->pid, &end.status, 0)) < 0 && errno == EINTR)
    {
    }
    end.known = ended == process->pid;
    process->pid = -1;
    return end;
}
} // namespace

// The processor count is held between 5 and 16: 2 processors give 5, 8 give 8 and 64 give 16.
PictureReaders::PictureReaders(std::string program, int deadlineMs)
    : m_program(std::move(program)), m_deadlineMs(deadlineMs),
      m_maxBusy(std::min(MostBusy, std::max(LabelPictures, UsableProcessors()))), m_processors(UsableProcessors())
{
}

int PictureReaders::ThreadsPerPicture(size_t pictures) const
{
    // Adds a thread while the processors suffice for all pictures and BandCost stays within its
    // limit. With 8 processors and 3 pictures, two threads each need 6, but three would need 9, so
    // it stops at two at the latest. No pictures counts as one.
    int threads = 1;
    while (threads < PictureLimits::MaxThreads && size_t(threads + 1) * std::max<size_t>(pictures, 1) <= m_processors &&
           BandCost(threads + 1) <= MostBandCost)
        ++threads;
    return threads;
}

PictureReaders::~PictureReaders()
{
    // Only idle processes are ended here; one that was taken is its holder's to end.
    for (Process& process : m_idle)
        Kill(&process);
}

PictureReaders& PictureReaders::Shared()
{
    static PictureReaders shared;
    return shared;
}

std::string PictureReaders::HelperProgram()
{
    return HelperProgramPath("quillbox-pictures", QB_PICTURES_FROM_BINDIR);
}

int PictureReaders::Starts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_starts;
}

bool PictureReaders::Take(Process* process, wxString* problem)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_idle.empty())
        {
            *process = m_idle.back();
            m_idle.pop_back();
            // A result of 0 means it still runs. Otherwise this very call has collected it, or
            // there is nothing to collect, so only the socket is left to close.
            int status;
            if (waitpid(process->pid, &status, WNOHANG) == 0)
                return true;
            // Gone while it was idle.
            close(process->socket);
            process->pid = -1;
        }
    }
    // Room for a good part of a picture's pixels, so that the helper writes them in few steps.
    const HelperStart start = StartHelper(m_program, 4 << 20);
    if (start.failure == HelperStart::Failure::Socket)
    {
        *problem = wxString::Format(_("the picture reader could not be started (%s)"), strerror(start.error));
        return false;
    }
    if (start.failure != HelperStart::Failure::None)
    {
        *problem = wxString::Format(_("the picture reader %s could not be started (%s)"),
                                    wxString::FromUTF8(m_program), strerror(start.error));
        return false;
    }
    *process = Process{start.pid, start.socket, 0};
    // The start itself runs without the lock, so other threads can take and give meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_starts;
    return true;
}

void PictureReaders::Give(Process process)
{
    if (process.pictures >= PictureLimits::PicturesPerProcess)
    {
        Kill(&process);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // More idle processes than can be busy at once would only hold memory.
    if (m_idle.size() >= m_maxBusy)
    {
        Kill(&process);
        return;
    }
    m_idle.push_back(process);
}

PictureReaders::End PictureReaders::Kill(Process* process)
{
    if (process->socket >= 0)
        close(process->socket);
    process->socket = -1;
    // Must not reach kill(): a pid of -1 would signal every process this one may signal, and 0 its
    // whole group. It also makes a second call harmless, with `known` false.
    if (process->pid <= 0)
        return End();
    kill(process->pid, SIGKILL);
    return Reap(process, true);
}

PictureReaders::End PictureReaders::Ended(Process* process)
{
    if (process->socket >= 0)
        close(process->socket);
    process->socket = -1;
    if (process->pid <= 0)
        return End();
    // It is on its way out; a process that closed its end and lives on is ended here.
    int status = 0;
    // About one second in steps of 2 ms.
    for (int waited = 0; waited < 1000; waited += 2)
    {
        const pid_t ended = waitpid(process->pid, &status, WNOHANG);
        if (ended == process->pid)
        {
            process->pid = -1;
            // `killed` stays false, which lets ReasonForEnd tell a SIGKILL from the system from
            // one sent here.
            End end;
            end.status = status;
            end.known = true;
            return end;
        }
        if (ended < 0 && errno != EINTR)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(process->pid, SIGKILL);
    return Reap(process, true);
}

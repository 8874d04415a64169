/*
 * Has helper processes decode pictures and collects their pixels over sockets, all on the calling
 * thread. Each request becomes an Item that goes from Waiting to Running to Done, or to Cancelled.
 * The PictureLoad constructor checks the files and starts the first pictures; Finish then repeats
 * StartWaiting and Poll until none is left. Poll hands ready sockets to Read, which fills the
 * item's answer reader and ends in Answered or Lost. Problems met on the way are only kept in the
 * item, and Finish logs them at the end in request order.
 */
#include "pictures/PictureFile.h"

#include "helper/HelperProcess.h"
#include "label/SafeFile.h"
#include "pictures/PictureHelper.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

// How often the waiting is told how far the pictures have come.
constexpr int WaitTickMs = 40;

PictureWaitMaker& WaitMaker()
{
    // Built on first use, so it can be set from any static initialiser. It is empty until then,
    // which Finish tests for.
    static PictureWaitMaker maker;
    return maker;
}

// The reasons here and below end the sentence "Failed to load image from file ...: %s.", so they
// start in lower case and have no full stop.
wxString Damaged()
{
    return _("it is damaged");
}

wxString NeedsTooMuchMemory()
{
    return _("it needs too much memory");
}

// Why a process that was decoding a picture is gone.
wxString ReasonForEnd(const PictureReaders::End& end, bool timedOut, int deadlineMs)
{
    // SIGXCPU means the process used up its processor time, which the user is told in the same
    // words as the deadline. %g drops needless zeros: 2500 ms reads as 2.5 seconds, 3000 ms as 3.
    if (timedOut || (end.known && WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGXCPU))
        return wxString::Format(_("it took too long (more than %g seconds)"), deadlineMs / 1000.0);
    // Killed, and not by this program: the system was short of memory.
    if (!end.killed && end.known && WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGKILL)
        return NeedsTooMuchMemory();
    // Other signals, a plain exit and an unknown status all count against the file.
    return Damaged();
}
} // namespace

// Finish reads the maker without a lock, so set it on the thread that loads. An empty function
// turns the telling off again.
void SetPictureWaitMaker(PictureWaitMaker maker)
{
    WaitMaker() = std::move(maker);
}

bool LoadBackgroundPicture(const wxString& path, wxImage& picture, const wxSize& target)
{
    std::vector<wxImage> pictures;
    // Finish gives both lists one entry for each request even on failure, so front() has something
    // to return.
    const bool loaded = LoadBackgroundPictures({{path, target}}, pictures).front();
    picture = pictures.front();
    return loaded;
}

std::vector<bool> LoadBackgroundPictures(const std::vector<PictureRequest>& requests, std::vector<wxImage>& pictures)
{
    // The temporary lives until Finish has returned, so its destructor finds nothing left to
    // cancel.
    return PictureLoad(requests).Finish(pictures);
}

struct PictureLoad::State
{
    struct Item
    {
        enum class Step
        {
            Waiting,   // for a process
            Running,   // sent to one
            Done,      // answered, or refused here
            Cancelled, // the user did not wait for it
        };
        PictureRequest request;
        // Used to open the file and in the job; the messages show request.path instead.
        std::string name; // the file-system name
        Step step = Step::Waiting;
        // Held only while Running. Answered and Lost reset it, so that the item no longer names a
        // process that another picture may be using.
        PictureReaders::Process process;
        PictureAnswerReader reader;
        // Set when the job has been sent, so time spent Waiting does not count against the
        // deadline.
        Clock::time_point began;
        bool unopened = false; // refused here, with the loader's plain message
        wxString problem;      // why it did not load
        // A whole sentence logged as it is, where `problem` is only the ending of the usual one.
        wxString message;      // or a message of its own
        wxImage picture;
    };

    // Not owned: readers passed to the constructor must outlive the load.
    PictureReaders* readers = nullptr;
    std::vector<std::unique_ptr<Item>> items;
    int threads = 1; // for each picture
    // Takes the line an answer starts with and the pixels that come along with it. All items can
    // share it because Read passes its contents on before the next recv.
    std::vector<char> buffer;
    // Set by the first Finish; a later one returns empty pictures and false for each.
    bool finished = false;

    size_t Running() const
    {
        return size_t(std::count_if(items.begin(), items.end(),
                                    [](const auto& item) { return item->step == Item::Step::Running; }));
    }

    // Hands waiting pictures to processes, as many at once as the readers allow.
    void StartWaiting()
    {
        // Counted once and kept up to date in the loop. With room for 5 and 7 waiting, the first 5
        // start and the other 2 wait for a later call. An item that Start could not send is Done
        // and takes no place.
        size_t running = Running();
        for (auto& item : items)
        {
            if (running >= readers->MaxBusy())
                return;
            if (item->step != Item::Step::Waiting)
                continue;
            Start(*item);
            if (item->step == Item::Step::Running)
                ++running;
        }
    }

    // Leaves the item Running once the whole job is sent, or Done with `problem` set.
    void Start(Item& item)
    {
        PictureJob job;
        job.path = item.name;
        // A size such as wxDefaultSize has sides of -1, which the job parser refuses; 0 is within
        // its range.
        job.targetWidth = std::max(0, item.request.target.x);
        job.targetHeight = std::max(0, item.request.target.y);
        job.threads = threads;
        if (const PictureCrop& crop = item.request.crop; !crop.IsEmpty())
        {
            job.narrowWidth = crop.narrowest.x;
            job.narrowHeight = crop.narrowest.y;
            job.wideWidth = crop.widest.x;
            job.wideHeight = crop.widest.y;
        }
        const std::string request = FormatPictureJob(job);
        // One that went since it was idle gets one more try with a fresh one.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            // No second try here: Take has already passed over the dead idle processes and failed
            // to start a new one.
            if (!readers->Take(&item.process, &item.problem))
            {
                item.step = Item::Step::Done;
                return;
            }
            if (SendAll(item.process.socket, request))
            {
                item.step = Item::Step::Running;
                item.began = Clock::now();
                item.reader.Reset();
                return;
            }
            // It may have received part of the job and would take the next one as its
            // continuation, so it cannot go back to the idle ones.
            PictureReaders::Kill(&item.process);
        }
        item.problem = Damaged();
        item.step = Item::Step::Done;
    }

    // The end of a picture's answer, or of its process.
    void Answered(Item& item)
    {
        const PictureAnswer& answer = item.reader.Answer();
        // Counted before Give, which compares it with the number of pictures a process may decode.
        ++item.process.pictures;
        switch (answer.kind)
        {
        case PictureAnswer::Kind::Picture:
        {
            // With `false` the image takes over the block and later releases it with free(), which
            // is why the reader gets it from malloc. The int casts fit because the reader has
            // checked the size.
            wxImage picture(int(answer.width), int(answer.height), item.reader.TakeRgb(), false);
            if (answer.alpha)
                picture.SetAlpha(item.reader.TakeAlpha(), false);
            if (answer.mask)
                picture.SetMaskColour(answer.maskColour[0], answer.maskColour[1], answer.maskColour[2]);
            item.picture = picture;
            break;
        }
        // Only the size came, no pixels. The limit is shown in millions: 100000000 / 1000000 gives
        // 100.
        case PictureAnswer::Kind::TooLarge:
            item.message = wxString::Format(_("The picture \"%s\" is too large (%lld x %lld pixels); a background "
                                              "picture can have at most %lld million pixels."),
                                            item.request.path, answer.width, answer.height,
                                            MaxBackgroundPixels / 1000000);
            break;
        case PictureAnswer::Kind::Refused:
            item.problem = wxString::Format(_("it is in the %s format, which is not accepted"),
                                            wxString::FromUTF8(answer.format));
            break;
        case PictureAnswer::Kind::Failed:
            switch (answer.failure)
            {
            case PictureAnswer::Failure::Memory: item.problem = NeedsTooMuchMemory(); break;
            case PictureAnswer::Failure::NotPicture:
                item.problem = _("it is not a picture in a format that is accepted (BMP, PNG, JPEG, TIFF, GIF, PNM, "
                                 "PCX, ICO, CUR, ANI, TGA or XPM)");
                break;
            // The process opens the file itself, so this can happen even after the constructor's
            // check, when the file has gone or changed since. As there, the message gives no
            // reason.
            case PictureAnswer::Failure::Unopened: item.unopened = true; break;
            case PictureAnswer::Failure::NotRegular: item.unopened = true; break;
            default: item.problem = Damaged(); break;
            }
            break;
        }
        item.step = Item::Step::Done;
        // After running short of memory it ends itself; the next picture gets a fresh one.
        if (answer.kind == PictureAnswer::Kind::Failed && answer.failure == PictureAnswer::Failure::Memory)
            PictureReaders::Ended(&item.process);
        else
            readers->Give(item.process);
        item.process = PictureReaders::Process();
    }

    // Ends a picture whose process gave no whole answer: it closed its socket, sent something
    // malformed or passed the deadline.
    void Lost(Item& item, bool timedOut)
    {
        const bool damagedAnswer = item.reader.Current() == PictureAnswerReader::State::Damaged;
        // A process that timed out or sent a damaged answer may still be at work, so it is killed.
        // One that closed its socket is left to exit by itself, since its own wait status tells
        // why it went.
        const PictureReaders::End end =
            timedOut || damagedAnswer ? PictureReaders::Kill(&item.process) : PictureReaders::Ended(&item.process);
        // Memory comes first because the reader is in state Damaged then too.
        item.problem = item.reader.OutOfMemory() ? NeedsTooMuchMemory()
                       : damagedAnswer           ? Damaged()
                                                 : ReasonForEnd(end, timedOut, readers->DeadlineMs());
        item.process = PictureReaders::Process();
        item.step = Item::Step::Done;
    }

    // Reads what the process of `item` has sent so far.
    void Read(Item& item)
    {
        // At most 64 reads a turn, so that one fast sender does not keep the other pictures and
        // the deadlines waiting. What is left in the socket makes the next poll return at once.
        for (int rounds = 0; rounds < 64; ++rounds)
        {
            // The pixels go straight where the picture keeps them.
            unsigned char* at = nullptr;
            // Room gives 0 until the answer's first line is complete; until then the data goes
            // through `buffer` below.
            if (const size_t room = item.reader.Room(&at))
            {
                const ssize_t got = recv(item.process.socket, at, room, MSG_DONTWAIT);
                if (got < 0 && errno == EINTR)
                    continue;
                // All that has come is read; the item stays Running for the next Poll.
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                // Zero means that the process closed its end before the answer was whole.
                if (got <= 0)
                {
                    Lost(item, false);
                    return;
                }
                // Damaged cannot come back here, as recv was given no more than `room`.
                if (item.reader.Received(size_t(got)) == PictureAnswerReader::State::Done)
                {
                    Answered(item);
                    return;
                }
                continue;
            }
            const ssize_t got = recv(item.process.socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (got <= 0)
            {
                Lost(item, false);
                return;
            }
            switch (item.reader.Feed(buffer.data(), size_t(got)))
            {
            case PictureAnswerReader::State::NeedMore: break;
            case PictureAnswerReader::State::Done: Answered(item); return;
            case PictureAnswerReader::State::Damaged: Lost(item, false); return;
            }
        }
    }

    // Waits up to `ms` for the running pictures and takes what came.
    void Poll(int ms)
    {
        std::vector<pollfd> waits;
        std::vector<Item*> waiting;
        const Clock::time_point now = Clock::now();
        for (auto& item : items)
            if (item->step == Item::Step::Running)
            {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      item->began + std::chrono::milliseconds(readers->DeadlineMs()) - now)
                                      .count();
                // Shortens the wait to the nearest deadline. The cast cuts off fractions, so 12.7
                // ms left becomes 12, and the added 1 makes poll wait 13 instead of waking just
                // before the deadline. A deadline 5 ms past gives -4, held to 0.
                ms = int(std::clamp<long long>(left + 1, 0, ms));
                waits.push_back({item->process.socket, POLLIN, 0});
                waiting.push_back(item.get());
            }
        // With no sockets poll would only sleep for `ms`.
        if (waits.empty())
            return;
        // When poll itself fails, each socket is tried; the reads do not block, so one without
        // data costs little. After a signal `revents` is still 0 and nothing is read.
        if (poll(waits.data(), waits.size(), ms) < 0 && errno != EINTR)
            for (pollfd& wait : waits)
                wait.revents = POLLERR;
        // Any event counts, a hang-up too: Read takes the data still in the socket before it meets
        // the end.
        for (size_t i = 0; i < waits.size(); ++i)
            if (waits[i].revents != 0)
                Read(*waiting[i]);
        // Checked after the reading, so an answer completed in this turn still counts. The step is
        // tested again because Read may have ended the item.
        const Clock::time_point after = Clock::now();
        for (Item* item : waiting)
            if (item->step == Item::Step::Running &&
                after >= item->began + std::chrono::milliseconds(readers->DeadlineMs()))
                Lost(*item, true);
    }

    // Items that are Done keep their pictures and problems.
    void Cancel()
    {
        for (auto& item : items)
            if (item->step == Item::Step::Running || item->step == Item::Step::Waiting)
            {
                // For a Waiting item this does nothing, as it has no process yet.
                PictureReaders::Kill(&item->process);
                item->step = Item::Step::Cancelled;
            }
    }
};

PictureLoad::PictureLoad(std::vector<PictureRequest> requests, PictureReaders* readers)
    : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.readers = readers ? readers : &PictureReaders::Shared();
    s.buffer.resize(64 * 1024);
    for (PictureRequest& request : requests)
    {
        auto item = std::make_unique<State::Item>();
        item->request = std::move(request);
        // The request has been moved from by now, so the path comes from the item.
        item->name = NativeFileName(item->request.path);
        // Opening a FIFO waits for a writer for ever, and a device may act on being
        // opened: only a regular file goes to be decoded.
        RegularFileOpen why;
        const int fd = OpenRegularFile(item->name, &why);
        if (fd >= 0)
            close(fd);
        else
        {
            item->unopened = true;
            item->step = State::Item::Step::Done;
        }
        s.items.push_back(std::move(item));
    }
    // Refused files are left out, so that they do not lower the threads for the others. This has
    // to come before StartWaiting, since each job carries the number.
    const size_t decoded = size_t(std::count_if(s.items.begin(), s.items.end(), [](const auto& item) {
        return item->step == State::Item::Step::Waiting;
    }));
    s.threads = s.readers->ThreadsPerPicture(decoded);
    // The decoding begins at once, so that other work can go on meanwhile.
    s.StartWaiting();
}

// After Finish no item is Waiting or Running, and this ends nothing.
PictureLoad::~PictureLoad()
{
    // Abandoned: the processes at work are ended.
    m_state->Cancel();
}

std::vector<bool> PictureLoad::Finish(std::vector<wxImage>& pictures)
{
    State& s = *m_state;
    const size_t count = s.items.size();
    // Sized before the early return, so the caller can index both lists by request in any case.
    pictures.assign(count, wxImage());
    std::vector<bool> loaded(count, false);
    if (s.finished)
        return loaded;
    s.finished = true;

    const auto unfinished = [&] {
        return size_t(std::count_if(s.items.begin(), s.items.end(), [](const auto& item) {
            return item->step == State::Item::Step::Waiting || item->step == State::Item::Step::Running;
        }));
    };
    // Made only when something is still open; if every file was refused at the start, no wait is
    // shown.
    std::unique_ptr<PictureWait> wait;
    if (unfinished() > 0 && WaitMaker())
        wait = WaitMaker()();
    // Counted anew each turn, because both calls can end items. StartWaiting fills the places that
    // the Poll before it freed.
    for (size_t left = unfinished(); left > 0; left = unfinished())
    {
        s.StartWaiting();
        s.Poll(WaitTickMs);
        // Only while pictures are still coming: the wait's dialog ends with the loading.
        const size_t still = unfinished();
        // Pictures that failed count as come: with 5 requests and 2 open it is told 3 of 5. After
        // Cancel nothing is open and the loop ends.
        if (wait && still > 0 && !wait->Waiting(count - still, count))
            s.Cancel();
    }
    // The dialog goes before the messages below are logged.
    wait.reset();

    // Everything is reported in request order, as one picture after another.
    for (size_t i = 0; i < count; ++i)
    {
        State::Item& item = *s.items[i];
        if (item.step == State::Item::Step::Cancelled)
            continue;
        // The first case that fits decides: a picture, a file that could not be opened, a message
        // of its own, then the usual sentence with its reason. The own message is passed through
        // "%s" because its path may hold percent signs.
        if (IsValidPicture(item.picture))
        {
            pictures[i] = item.picture;
            loaded[i] = true;
        }
        else if (item.unopened)
            wxLogError(_("Failed to load image from file \"%s\"."), item.request.path);
        else if (!item.message.empty())
            wxLogError("%s", item.message);
        else
            wxLogError(_("Failed to load image from file \"%s\": %s."), item.request.path,
                       item.problem.empty() ? Damaged() : item.problem);
    }
    return loaded;
}

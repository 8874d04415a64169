/*
 * Performs one HTTP GET over a plain TCP socket and turns the raw bytes that come back into a
 * Response. Fetch runs the stages in order: Connect resolves the name and opens a socket, SendAll
 * writes the request, a receive loop gathers bytes until the server closes, and ParseAnswer splits
 * and checks them. One Exchange passes through the stages, so they draw on the same deadline, and
 * its Wait is where the caller's handler gets to run. The name lookup runs on a detached thread
 * that shares ownership of its state with the caller.
 */
#include "update/HttpGet.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace HttpGet
{
namespace
{
using Clock = std::chrono::steady_clock;

// Longest single poll, and so the longest pause between two calls of the caller's handler while
// nothing is ready.
constexpr int SliceMs = 5;

// Owns a descriptor and closes it on scope exit, so Fetch can return from any stage without
// closing by hand. Copying is disabled because two owners would close the same number twice; -1
// stands for no socket.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Holds the deadline as a point in time fixed at construction, so time spent in one stage is gone
// for the next. The handler is kept by reference and must outlive this object.
class Exchange
{
public:
    Exchange(int timeoutSeconds, const std::function<void()>& whileWaiting)
        : m_deadline(Clock::now() + std::chrono::seconds(timeoutSeconds)), m_whileWaiting(whileWaiting)
    {
    }

    // Waits until `fd` is ready for `events`; false when the deadline passed first.
    bool Wait(int fd, short events)
    {
        for (;;)
        {
            // Recomputed on each pass, so neither short polls nor signals can stretch the
            // deadline. The cast drops fractions, so less than a whole millisecond counts as
            // nothing left.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p = {fd, events, 0};
            // With 3 ms left the poll lasts 3 ms, not 5, so the last slice does not overrun.
            const int ready = poll(&p, 1, int(std::min<long long>(left.count(), SliceMs)));
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return true; // let the following call report the error
            // Reached when a slice ran out or a signal interrupted the poll; a descriptor that is
            // ready at once returns without calling the handler.
            if (m_whileWaiting)
                m_whileWaiting();
        }
    }

    bool Expired() const { return Clock::now() >= m_deadline; }

private:
    Clock::time_point m_deadline;
    const std::function<void()>& m_whileWaiting;
};

// A name lookup on a thread of its own: getaddrinfo cannot be interrupted, and a DNS
// server that never answers would hold the caller for as long as the resolver's own
// settings say. The thread shares the lookup's state with the caller, so a caller that
// gives up at its deadline leaves the thread to finish and free it.
class Lookup
{
public:
    // Starts looking up `host`; false when no thread could be started.
    bool Start(const std::string& host, const std::string& service)
    {
        if (pipe2(m_state->done, O_CLOEXEC) != 0)
            return false;
        try
        {
            // Everything is captured by value, since the thread may outlive both the Lookup and
            // the caller's strings. It is detached because a join would wait for getaddrinfo, the
            // very wait this class avoids.
            std::thread([state = m_state, host, service] {
                addrinfo hints{};
                hints.ai_family = AF_UNSPEC;
                hints.ai_socktype = SOCK_STREAM;
                addrinfo* found = nullptr;
                const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
                std::lock_guard<std::mutex> lock(state->mutex);
                // The result is stored before the byte is written, so whoever sees the pipe
                // readable finds the final value. The thread's share of the state keeps the read
                // end open, so the write cannot raise SIGPIPE after the caller has given up.
                state->addresses = rc == 0 ? found : nullptr;
                (void)!write(state->done[1], "", 1);
            }).detach();
        }
        catch (const std::system_error&)
        {
            return false;
        }
        return true;
    }

    // Readable once the lookup has ended.
    int DoneFd() const { return m_state->done[0]; }

    // The addresses found, kept by this object; null when the name did not resolve.
    const addrinfo* Addresses() const
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->addresses;
    }

private:
    // Freed by whichever of the thread and the Lookup lets go last; only then are the address list
    // released and the pipe closed. A descriptor of -1 was not opened and is skipped.
    struct State
    {
        std::mutex mutex;
        addrinfo* addresses = nullptr;
        int done[2] = {-1, -1};
        ~State()
        {
            if (addresses)
                freeaddrinfo(addresses);
            for (int fd : done)
                if (fd >= 0)
                    close(fd);
        }
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Connects to one of the host's addresses; the outcome says why none took the connection.
int Connect(const wxString& host, unsigned short port, Exchange& exchange, Outcome* failure)
{
    // Owns the address list walked below, so it has to live until the loop is done.
    Lookup lookup;
    if (!lookup.Start(host.utf8_string(), std::to_string(port)))
    {
        *failure = Outcome::HostNotFound;
        return -1;
    }
    if (!exchange.Wait(lookup.DoneFd(), POLLIN))
    {
        *failure = Outcome::TimedOut;
        return -1;
    }
    const addrinfo* addresses = lookup.Addresses();
    if (!addresses)
    {
        *failure = Outcome::HostNotFound;
        return -1;
    }
    *failure = Outcome::Unreachable;
    // Addresses are tried one after another against the shared deadline. The failure is preset
    // before the loop, so it means something only when -1 is returned.
    int connected = -1;
    for (const addrinfo* a = addresses; a && connected < 0; a = a->ai_next)
    {
        // Non-blocking, so that connect, send and recv return at once and the waiting happens in
        // Exchange::Wait. Close-on-exec keeps the socket out of programs started meanwhile.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0)
        {
            connected = fd;
            break;
        }
        if (errno == EINPROGRESS)
        {
            if (!exchange.Wait(fd, POLLOUT))
            {
                close(fd);
                *failure = Outcome::TimedOut;
                break;
            }
            // Writable only means the attempt has ended; SO_ERROR tells how. A refused connection
            // gives a non-zero error here, and the loop goes on to the next address.
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            {
                connected = fd;
                break;
            }
        }
        close(fd);
    }
    return connected;
}

// Sends the whole text, continuing after partial writes: if 100 of 150 bytes were taken, the next
// send starts at offset 100. False means the deadline passed or the connection failed.
bool SendAll(int fd, const std::string& bytes, Exchange& exchange)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
        // SIGPIPE would end the program by default.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            if (!exchange.Wait(fd, POLLOUT))
                return false;
        }
        else
            return false;
    }
    return true;
}

// Changes A to Z only, whatever the locale, and leaves bytes outside ASCII as they are.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text)
{
    // A text of blanks alone must return early, since substr throws when its start is npos.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "HTTP/1.1 200 OK": the status code, or 0 when the line is not of that form.
int StatusOf(const std::string& line)
{
    const size_t space = line.find(' ');
    if (line.compare(0, 5, "HTTP/") != 0 || space == std::string::npos)
        return 0;
    const std::string version = line.substr(5, space - 5);
    const size_t dot = version.find('.');
    if (dot == std::string::npos || !AllDigits(version.substr(0, dot)) || !AllDigits(version.substr(dot + 1)))
        return 0;
    // In "HTTP/1.1 200 OK" the space is at 8, the code at 9 to 11, and index 12 must be a space or
    // the end. So "2000" is rejected, as is "099" for its leading zero.
    const std::string code = line.substr(space + 1, 3);
    if (code.size() != 3 || !AllDigits(code) || code[0] == '0' || (line.size() > space + 4 && line[space + 4] != ' '))
        return 0;
    return std::stoi(code);
}

Response Refused(const char* defect)
{
    Response response;
    response.outcome = Outcome::BadAnswer;
    response.defect = defect;
    return response;
}
} // namespace

Response ParseAnswer(const std::string& answer)
{
    const std::string http = "HTTP/";
    // Compares only as many bytes as arrived: "HT" passes and is later reported as a lost
    // connection, while "<html>" is refused here.
    if (answer.compare(0, std::min(answer.size(), http.size()), http, 0, std::min(answer.size(), http.size())) != 0)
        return Refused("is not an HTTP answer");
    if (answer.size() > MaxAnswer)
        return Refused("is larger than 1 MiB");
    const size_t headEnd = answer.find("\r\n\r\n");
    Response response;
    if (headEnd == std::string::npos)
    {
        response.outcome = Outcome::ConnectionLost;
        return response;
    }
    const size_t lineEnd = answer.find("\r\n");
    response.status = StatusOf(answer.substr(0, lineEnd));
    if (response.status == 0)
        return Refused("has a malformed status line");

    // The request is HTTP/1.0: the body is all that follows the head, or the announced
    // part of it. A server that sends it in chunks or with a length that is no number
    // is broken, and its body cannot be trusted to be the list.
    bool announced = false;
    unsigned long long length = 0;
    size_t at = lineEnd + 2;
    while (at < headEnd)
    {
        // The last header line ends at headEnd, so this search always finds a line end and the
        // loop then stops.
        const size_t next = answer.find("\r\n", at);
        const std::string line = answer.substr(at, next - at);
        at = next + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Lower(Trimmed(line.substr(0, colon)));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (name == "content-type")
            response.contentType = value;
        else if (name == "transfer-encoding")
            return Refused(Lower(value).find("chunked") != std::string::npos ? "is sent in chunks"
                                                                             : "has a transfer encoding");
        else if (name == "content-length")
        {
            if (!AllDigits(value))
                return Refused("has a Content-Length that is not a number of bytes");
            // Leading zeros are not counted, so "0012" gives 12. More than nine significant digits
            // become MaxAnswer + 1, which keeps stoull from overflowing and is refused below as
            // too large.
            const size_t digits = value.find_first_not_of('0');
            const unsigned long long n =
                digits == std::string::npos ? 0 : value.size() - digits > 9 ? MaxAnswer + 1 : std::stoull(value);
            // Repeated headers with the same number are accepted; only a contradiction is refused.
            if (announced && n != length)
                return Refused("has two different Content-Lengths");
            announced = true;
            length = n;
        }
    }
    if (announced && length > MaxAnswer)
        return Refused("is larger than 1 MiB");
    response.body = answer.substr(headEnd + 4);
    // With 120 bytes announced and 80 received, the partial body is dropped, but status and
    // content type stay filled in.
    if (announced && response.body.size() < length)
    {
        response.body.clear();
        response.outcome = Outcome::ConnectionLost;
        return response;
    }
    if (announced)
        response.body.resize(size_t(length)); // bytes after the announced body are not ours
    response.outcome = Outcome::Answered;
    return response;
}

Response Fetch(const wxString& host, unsigned short port, const wxString& path, int timeoutSeconds,
               const std::function<void()>& whileWaiting)
{
    Response response;
    Exchange exchange(timeoutSeconds, whileWaiting);

    Outcome failure = Outcome::Unreachable;
    const Socket socket(Connect(host, port, exchange, &failure));
    if (socket.Fd() < 0)
    {
        response.outcome = failure;
        return response;
    }

    std::string request = "GET " + std::string(path.utf8_str()) + " HTTP/1.0\r\n";
    const std::string name(host.utf8_str());
    // An IPv6 literal needs brackets to keep its colons apart from the port's: host "::1" with
    // port 8080 gives "[::1]:8080".
    request += "Host: " + (name.find(':') != std::string::npos ? "[" + name + "]" : name);
    if (port != 80)
        request += ":" + std::to_string(port);
    request += "\r\nUser-Agent: Quillbox\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    if (!SendAll(socket.Fd(), request, exchange))
    {
        response.outcome = exchange.Expired() ? Outcome::TimedOut : Outcome::NoAnswer;
        return response;
    }

    std::string answer;
    char buffer[4096];
    for (;;)
    {
        if (!exchange.Wait(socket.Fd(), POLLIN))
        {
            // ParseAnswer is used for its status alone; it yields 0 while the head is incomplete.
            response.status = ParseAnswer(answer).status; // if it came
            response.outcome = Outcome::TimedOut;
            return response;
        }
        const ssize_t n = recv(socket.Fd(), buffer, sizeof buffer, 0);
        if (n > 0)
        {
            answer.append(buffer, size_t(n));
            // Stops an endless answer at most one buffer past the limit; ParseAnswer then produces
            // the refusal.
            if (answer.size() > MaxAnswer)
                return ParseAnswer(answer);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        // End of the answer: the server closed the connection (n == 0) or dropped it.
        if (answer.empty())
        {
            response.outcome = Outcome::NoAnswer;
            return response;
        }
        // A receive error after some bytes counts as a loss without parsing them, so the status
        // stays 0.
        if (n < 0)
        {
            response.outcome = Outcome::ConnectionLost;
            return response;
        }
        break;
    }
    return ParseAnswer(answer);
}
} // namespace HttpGet

/*
 * Performs one plain HTTP GET and reports both the answer and how far the attempt got. Fetch
 * connects, sends the request, collects bytes until the server closes the connection, and has
 * Parse split them into status, content type and body. The socket never blocks; each wait goes
 * through one Exchange, whose single deadline is shared by connecting, sending and receiving.
 * While it waits, the caller's function runs between short polls.
 */
#include "dialogs/HttpGet.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace HttpGet
{
namespace
{
using Clock = std::chrono::steady_clock;

// A version list is a few lines; anything this large is not one.
constexpr size_t MaxAnswer = 1 << 20;
// Longest single poll, and so roughly the longest gap between two calls of the caller's function
// during a wait.
constexpr int SliceMs = 5;

// Owns the descriptor, so every return in Fetch closes it. Copying is deleted because two owners
// would close the same number twice. A negative value means no connection and is left alone.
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

// The time starts to run at construction. The callback is held by reference, so it must outlive
// this object.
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
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p = {fd, events, 0};
            // Waits for the shorter of the slice and the time left: with 3 ms to go it polls for
            // 3, not 5.
            const int ready = poll(&p, 1, int(std::min<long long>(left.count(), SliceMs)));
            if (ready > 0)
                return true;
            // An interrupted poll is no failure; it falls through to the callback and the loop
            // tries again.
            if (ready < 0 && errno != EINTR)
                return true; // let the following call report the error
            if (m_whileWaiting)
                m_whileWaiting();
        }
    }

    bool Expired() const { return Clock::now() >= m_deadline; }

private:
    Clock::time_point m_deadline;
    const std::function<void()>& m_whileWaiting;
};

// Connects to one of the host's addresses; the outcome says why none took the connection.
int Connect(const wxString& host, unsigned short port, Exchange& exchange, Outcome* failure)
{
    addrinfo hints{};
    // Accepts IPv4 and IPv6 alike; fixing the socket type keeps the same address from being listed
    // once per type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.utf8_str(), service.c_str(), &hints, &addresses) != 0 || !addresses)
    {
        *failure = Outcome::HostNotFound;
        return -1;
    }
    *failure = Outcome::Unreachable;
    int connected = -1;
    // Addresses are tried in the resolver's order. A refused one leads to the next, but a timeout
    // ends the search, since the deadline is shared and leaves no time for the others.
    for (addrinfo* a = addresses; a && connected < 0; a = a->ai_next)
    {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0)
        {
            connected = fd;
            break;
        }
        // A non-blocking connect normally ends up here. The socket turns writable when the attempt
        // is over, whether it worked or not, so SO_ERROR has to tell which.
        if (errno == EINPROGRESS)
        {
            if (!exchange.Wait(fd, POLLOUT))
            {
                close(fd);
                *failure = Outcome::TimedOut;
                break;
            }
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
    freeaddrinfo(addresses);
    return connected;
}

bool SendAll(int fd, const std::string& bytes, Exchange& exchange)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // send may take only part of the bytes, hence the running offset. MSG_NOSIGNAL turns a
        // closed connection into an error return; otherwise SIGPIPE would end the program.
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

// Changes ASCII letters only, so header names compare the same under any locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits what came back into status, headers and body.
void Parse(const std::string& answer, Response* response)
{
    const size_t headEnd = answer.find("\r\n\r\n");
    const size_t lineEnd = answer.find("\r\n");
    const std::string http = "HTTP/";
    // Compares only as many characters as have arrived. A lone "HT" still fits and counts as a
    // lost connection further down, while "SSH-" is a bad answer at once.
    const size_t start = std::min(answer.size(), http.size());
    if (answer.compare(0, start, http, 0, start) != 0)
    {
        response->outcome = Outcome::BadAnswer;
        return;
    }
    if (headEnd == std::string::npos)
    {
        response->outcome = Outcome::ConnectionLost;
        return;
    }
    const std::string statusLine = answer.substr(0, lineEnd);
    const size_t space = statusLine.find(' ');
    char* end = nullptr;
    // For "HTTP/1.1 200 OK" the space is at 8 and the number is read from 9, giving 200. A line
    // without a space gives 0 and is refused.
    const long status = space == std::string::npos ? 0 : std::strtol(statusLine.c_str() + space + 1, &end, 10);
    if (status < 100 || status > 999)
    {
        response->outcome = Outcome::BadAnswer;
        return;
    }
    response->status = int(status);

    // -1 stands for no announced length; the body is then taken as it came.
    long long announced = -1;
    // Without any headers lineEnd equals headEnd, so the loop does not run.
    size_t at = lineEnd + 2;
    while (at < headEnd)
    {
        const size_t next = answer.find("\r\n", at);
        const std::string line = answer.substr(at, next - at);
        at = next + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Lower(Trimmed(line.substr(0, colon)));
        const std::string value = Trimmed(line.substr(colon + 1));
        if (name == "content-type")
            response->contentType = value;
        else if (name == "content-length")
            announced = std::strtoll(value.c_str(), nullptr, 10);
    }
    response->body = answer.substr(headEnd + 4);
    // A short body counts as a broken connection, though status, type and the part received stay
    // in the response. A body longer than announced is cut to length.
    if (announced >= 0 && response->body.size() < size_t(announced))
    {
        response->outcome = Outcome::ConnectionLost;
        return;
    }
    if (announced >= 0)
        response->body.resize(size_t(announced));
    response->outcome = Outcome::Answered;
}
} // namespace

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

    // HTTP/1.0 with "Connection: close" makes the end of the connection the end of the answer,
    // which the read loop relies on.
    std::string request = "GET " + std::string(path.utf8_str()) + " HTTP/1.0\r\n";
    const std::string name(host.utf8_str());
    // A host containing a colon is a numeric IPv6 address and needs brackets to set it apart from
    // the port, which is named only when it is not 80.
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
        // Parse sets an outcome of its own, so TimedOut has to be assigned after it.
        if (!exchange.Wait(socket.Fd(), POLLIN))
        {
            Parse(answer, &response); // for the status, if it came
            response.outcome = Outcome::TimedOut;
            return response;
        }
        const ssize_t n = recv(socket.Fd(), buffer, sizeof buffer, 0);
        if (n > 0)
        {
            answer.append(buffer, size_t(n));
            // The limit covers headers and body together. It is checked after appending, so at
            // most one buffer more than the limit is held.
            if (answer.size() > MaxAnswer)
            {
                response.outcome = Outcome::BadAnswer;
                return response;
            }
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
        // An error after some data ends without parsing, so status and body stay unset here.
        if (n < 0)
        {
            response.outcome = Outcome::ConnectionLost;
            return response;
        }
        break;
    }
    Parse(answer, &response);
    return response;
}
} // namespace HttpGet

#pragma once

// A small HTTP server on 127.0.0.1 for the update-check tests: one thread, one connection
// at a time, answers set per path. It also plays the servers that misbehave.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp
{
struct Reply
{
    enum class Kind
    {
        Normal,     // status line, headers and the whole body
        Silent,     // reads the request and never answers
        CloseAtOnce, // reads the request and closes the connection
        Truncated,  // announces twice the body's length, sends the body and closes
        Trickle,    // sends the head, then the body one byte every 200 ms
        Raw,        // sends the body alone, as a server of another protocol would
    };

    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    Kind kind = Kind::Normal;
};

inline Reply Text(const std::string& body, int status = 200)
{
    Reply r;
    r.body = body;
    r.status = status;
    return r;
}

inline Reply Html(const std::string& body, int status = 200)
{
    Reply r = Text(body, status);
    r.contentType = "text/html; charset=utf-8";
    return r;
}

inline Reply Truncated(const std::string& body)
{
    Reply r = Text(body);
    r.kind = Reply::Kind::Truncated;
    return r;
}

inline Reply Trickled(const std::string& body)
{
    Reply r = Text(body);
    r.kind = Reply::Kind::Trickle;
    return r;
}

inline Reply Raw(const std::string& bytes)
{
    Reply r = Text(bytes);
    r.kind = Reply::Kind::Raw;
    return r;
}

inline Reply Misbehave(Reply::Kind kind)
{
    Reply r;
    r.kind = kind;
    return r;
}

class LoopbackHttpServer
{
public:
    LoopbackHttpServer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_listen, 8);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        if (pipe(m_wake) != 0)
            m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { Run(); });
    }

    ~LoopbackHttpServer()
    {
        m_stop = true;
        if (m_wake[1] >= 0)
            (void)!write(m_wake[1], "x", 1);
        m_thread.join();
        close(m_listen);
        close(m_wake[0]);
        close(m_wake[1]);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Serve(const std::string& path, const Reply& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[path] = reply;
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // The request lines received so far ("GET /versions.txt HTTP/1.1").
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    // A loopback port with nobody listening: a connection there is refused at once.
    static int RefusedPort()
    {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        close(s);
        return ntohs(addr.sin_port);
    }

private:
    // Waits until `fd` is readable; false when the server is stopping.
    bool WaitReadable(int fd)
    {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        while (!m_stop)
        {
            if (poll(fds, 2, 200) > 0)
                return !m_stop && (fds[0].revents != 0);
        }
        return false;
    }

    static bool Send(int fd, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }

    // Sleeps for `ms`; false when the server is stopping.
    bool Pause(int ms)
    {
        pollfd wake = {m_wake[0], POLLIN, 0};
        return poll(&wake, 1, ms) == 0 && !m_stop;
    }

    static const char* Reason(int status)
    {
        switch (status)
        {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    void Run()
    {
        while (WaitReadable(m_listen))
        {
            const int client = accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            Handle(client);
            close(client);
        }
    }

    void Handle(int client)
    {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            if (!WaitReadable(client))
                return;
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        const size_t from = line.find(' ') + 1;
        const std::string path = line.substr(from, line.find(' ', from) - from);

        Reply reply = Text("<html><body>Not Found</body></html>", 404);
        reply.contentType = "text/html";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(line);
            const auto found = m_replies.find(path);
            if (found != m_replies.end())
                reply = found->second;
        }

        switch (reply.kind)
        {
        case Reply::Kind::CloseAtOnce:
            return;
        case Reply::Kind::Silent:
            // Hold the connection until the client gives up or the server stops.
            while (WaitReadable(client) && recv(client, buffer, sizeof buffer, 0) > 0)
            {
            }
            return;
        case Reply::Kind::Raw:
            Send(client, reply.body);
            return;
        case Reply::Kind::Normal:
        case Reply::Kind::Truncated:
        case Reply::Kind::Trickle:
            break;
        }

        const size_t announced = reply.kind == Reply::Kind::Truncated ? 2 * reply.body.size() + 10 : reply.body.size();
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        head += "Content-Length: " + std::to_string(announced) + "\r\n";
        if (reply.status == 301)
            head += "Location: /elsewhere.txt\r\n";
        head += "Connection: close\r\n\r\n";
        if (reply.kind == Reply::Kind::Trickle)
        {
            bool sent = Send(client, head);
            for (size_t i = 0; sent && i < reply.body.size() && Pause(200); ++i)
                sent = Send(client, reply.body.substr(i, 1));
        }
        else
            Send(client, head + reply.body);
        shutdown(client, SHUT_WR);
    }

    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
} // namespace testhttp

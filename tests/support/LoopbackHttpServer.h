#pragma once

// A small HTTP or HTTPS server on 127.0.0.1 for the update-check tests: one thread, one
// connection at a time, answers set per path. It also plays the servers that misbehave.

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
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
    std::string location; // sent as the Location header when not empty
    std::vector<std::pair<std::string, std::string>> headers; // more header lines
    int delayMs = 0; // waited before a Normal answer is sent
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

// A redirect to `location` (another path, or a whole address).
inline Reply Redirect(const std::string& location, int status = 301)
{
    Reply r = Text("<html><body>Moved</body></html>", status);
    r.contentType = "text/html";
    r.location = location;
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
    // Speaks HTTPS with the certificate of `tls` when it is given.
    explicit LoopbackHttpServer(SSL_CTX* tls = nullptr) : m_tls(tls)
    {
        if (m_tls)
        {
            SSL_CTX_up_ref(m_tls);
            // A client that drops the connection must not end the test process.
            signal(SIGPIPE, SIG_IGN);
        }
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
        if (m_tls)
            SSL_CTX_free(m_tls);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void Serve(const std::string& path, const Reply& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[path] = reply;
    }

    // Answers the next request for `path` with `reply`, once, before the reply Serve set.
    void ServeOnce(const std::string& path, const Reply& reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_once[path].push_back(reply);
    }

    // Every request received so far: when it came, its request line and its header lines.
    struct Received
    {
        std::chrono::steady_clock::time_point when;
        std::string line;
        std::string head;
    };
    std::vector<Received> ReceivedRequests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const
    {
        return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
    }

    // The request lines received so far ("GET /versions.txt HTTP/1.1").
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    // TLS handshakes the client broke off, e.g. because it did not trust the certificate.
    int RefusedHandshakes() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_refusedHandshakes;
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
    // One accepted connection, plain or inside TLS.
    struct Connection
    {
        int fd = -1;
        SSL* ssl = nullptr;
    };

    // Waits until `fd` is readable; false when the server is stopping.
    bool WaitReadable(const Connection& c)
    {
        if (c.ssl && SSL_pending(c.ssl) > 0)
            return true;
        return WaitReadable(c.fd);
    }

    static ssize_t Receive(const Connection& c, char* buffer, size_t size)
    {
        if (!c.ssl)
            return recv(c.fd, buffer, size, 0);
        const int n = SSL_read(c.ssl, buffer, int(size));
        return n > 0 ? n : -1;
    }

    static bool Send(const Connection& c, const std::string& bytes)
    {
        if (!c.ssl)
            return Send(c.fd, bytes);
        return bytes.empty() || SSL_write(c.ssl, bytes.data(), int(bytes.size())) == int(bytes.size());
    }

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
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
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
            Connection connection{client, nullptr};
            if (m_tls)
            {
                // A client that never finishes the handshake does not hold the server.
                timeval limit{5, 0};
                setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
                setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
                connection.ssl = SSL_new(m_tls);
                SSL_set_fd(connection.ssl, client);
                if (SSL_accept(connection.ssl) != 1)
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    ++m_refusedHandshakes;
                }
                else
                    Handle(connection);
                SSL_free(connection.ssl);
            }
            else
                Handle(connection);
            close(client);
        }
    }

    void Handle(const Connection& client)
    {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            if (!WaitReadable(client))
                return;
            const ssize_t n = Receive(client, buffer, sizeof buffer);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
            // Not a request at all (a TLS handshake, say): answered as web servers do.
            if (request[0] < 'A' || request[0] > 'Z')
            {
                Send(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                return;
            }
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        const size_t from = line.find(' ') + 1;
        const std::string path = line.substr(from, line.find(' ', from) - from);

        Reply reply = Text("<html><body>Not Found</body></html>", 404);
        reply.contentType = "text/html";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(line);
            m_received.push_back({std::chrono::steady_clock::now(), line, request.substr(0, request.find("\r\n\r\n"))});
            const auto once = m_once.find(path);
            const auto found = m_replies.find(path);
            if (once != m_once.end() && !once->second.empty())
            {
                reply = once->second.front();
                once->second.pop_front();
            }
            else if (found != m_replies.end())
                reply = found->second;
        }

        switch (reply.kind)
        {
        case Reply::Kind::CloseAtOnce:
            return;
        case Reply::Kind::Silent:
            // Hold the connection until the client gives up or the server stops.
            while (WaitReadable(client) && Receive(client, buffer, sizeof buffer) > 0)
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

        if (reply.delayMs > 0 && !Pause(reply.delayMs))
            return;
        const size_t announced = reply.kind == Reply::Kind::Truncated ? 2 * reply.body.size() + 10 : reply.body.size();
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        head += "Content-Length: " + std::to_string(announced) + "\r\n";
        if (!reply.location.empty())
            head += "Location: " + reply.location + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Connection: close\r\n\r\n";
        if (reply.kind == Reply::Kind::Trickle)
        {
            bool sent = Send(client, head);
            for (size_t i = 0; sent && i < reply.body.size() && Pause(200); ++i)
                sent = Send(client, reply.body.substr(i, 1));
        }
        else
            Send(client, head + reply.body);
        if (client.ssl)
            SSL_shutdown(client.ssl);
        shutdown(client.fd, SHUT_WR);
    }

    SSL_CTX* m_tls = nullptr;
    int m_refusedHandshakes = 0;
    int m_listen = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, Reply> m_replies;
    std::map<std::string, std::deque<Reply>> m_once;
    std::vector<Received> m_received;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
} // namespace testhttp

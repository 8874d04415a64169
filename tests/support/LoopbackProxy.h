#pragma once

// A forward HTTP proxy on 127.0.0.1 for the update-check tests: takes requests in absolute
// form ("GET http://updates.quillbox.test:4711/versions.txt HTTP/1.1"), passes them on to
// that port of 127.0.0.1 whatever host they name, and relays the answer; a CONNECT opens a
// tunnel to that port the same way. One thread, one connection at a time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testhttp
{
class LoopbackProxy
{
public:
    LoopbackProxy()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 lets the kernel pick a free port, so parallel test runs do not collide;
        // getsockname below reads back which one it was.
        sockaddr_in addr = Loopback(0);
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_listen, 8);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }

    ~LoopbackProxy()
    {
        m_stop = true;
        // The thread still polls and accepts on m_listen, so it must end before the descriptor is
        // closed. This takes up to one poll timeout when the proxy is idle.
        m_thread.join();
        close(m_listen);
    }

    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    // The address to put in http_proxy.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Header lines ("Name: value\r\n") that the answer to a CONNECT carries, as some proxies add.
    void SetConnectHeaders(const std::string& headers)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connectHeaders = headers;
    }

    // The request lines the proxy was asked, as they came.
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        return addr;
    }

    // Waits until `fd` is readable; false when the proxy is stopping.
    bool WaitReadable(int fd) const
    {
        pollfd p = {fd, POLLIN, 0};
        // The timeout limits how long a stop goes unnoticed. A hang-up or error also makes poll
        // return a positive count; the call that follows then reports it.
        while (!m_stop)
            if (poll(&p, 1, 100) > 0)
                return true;
        return false;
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
        char buffer[4096];
        // The head may come in pieces and its blank line may be split between two reads, so the
        // whole text is searched again after each one.
        while (request.find("\r\n\r\n") == std::string::npos)
        {
            if (!WaitReadable(client))
                return;
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, size_t(n));
        }
        const size_t lineEnd = request.find("\r\n");
        const std::string line = request.substr(0, lineEnd);
        {
            // Recorded before anything is passed on, so a test that has its answer already finds
            // the line in Requests().
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(line);
        }
        if (line.compare(0, 8, "CONNECT ") == 0)
        {
            // In "CONNECT localhost:4711 HTTP/1.1" the space after the target is at 22; searching
            // back from it finds the colon at 17, and atoi reads 4711 and stops at the space.
            Tunnel(client, std::atoi(line.c_str() + line.rfind(':', line.find(' ', 8)) + 1));
            return;
        }
        // "GET http://host:port/path HTTP/1.1" becomes "GET /path HTTP/1.1" to 127.0.0.1:port.
        const size_t target = line.find(' ') + 1;
        const size_t authority = line.find("://", target);
        if (authority == std::string::npos)
            return;
        const size_t pathStart = line.find('/', authority + 3);
        const size_t colon = line.rfind(':', pathStart);
        if (pathStart == std::string::npos || colon == std::string::npos || colon < authority + 3)
            return;
        const int port = std::atoi(line.c_str() + colon + 1);
        const std::string forwarded = line.substr(0, target) + line.substr(pathStart) + request.substr(lineEnd);

        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(port);
        if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            send(server, forwarded.data(), forwarded.size(), MSG_NOSIGNAL) == ssize_t(forwarded.size()))
        {
            // No length is parsed: the answer ends when the server closes its side.
            for (ssize_t n; WaitReadable(server) && (n = recv(server, buffer, sizeof buffer, 0)) > 0;)
                if (send(client, buffer, size_t(n), MSG_NOSIGNAL) != n)
                    break;
        }
        close(server);
        shutdown(client, SHUT_WR);
    }

    // Passes bytes both ways between the client and 127.0.0.1:port until one side closes.
    void Tunnel(int client, int port)
    {
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(port);
        std::string established = "HTTP/1.1 200 Connection established\r\n";
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            established += m_connectHeaders + "\r\n";
        }
        if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            send(client, established.data(), established.size(), MSG_NOSIGNAL) == ssize_t(established.size()))
        {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[4096];
            for (bool open = true; open && !m_stop;)
            {
                if (poll(ends, 2, 100) <= 0)
                    continue;
                for (int i = 0; i < 2 && open; ++i)
                {
                    if (ends[i].revents == 0)
                        continue;
                    const ssize_t n = recv(ends[i].fd, buffer, sizeof buffer, 0);
                    open = n > 0 && send(ends[1 - i].fd, buffer, size_t(n), MSG_NOSIGNAL) == n;
                }
            }
        }
        close(server);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::string m_connectHeaders;
    std::thread m_thread;
};
} // namespace testhttp

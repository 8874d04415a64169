#pragma once

// Things in the file system that are not regular files, and a watch that tells whether
// the code under test opened one. Opening a FIFO for reading waits for a writer, and
// opening a device can have effects of its own, so the program must look before it opens.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace specialfiles
{
struct Kind
{
    const char* what;
    // Makes the thing as folder/name; false when this system or user cannot.
    bool (*make)(const std::string& path);
};

inline bool MakeFifo(const std::string& path)
{
    return mkfifo(path.c_str(), 0644) == 0;
}

inline bool MakeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0755) == 0;
}

// A listening socket's name stays in the folder after the socket is closed.
inline bool MakeSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool made = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return made;
}

// A private twin of /dev/zero (only root may make device nodes); watching the real
// one would also see every other program that opens it.
inline bool MakeZeroDevice(const std::string& path)
{
    return mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
}

// A symbolic link with a picture's name to a FIFO beside it.
inline bool MakeLinkToFifo(const std::string& path)
{
    const std::string fifo = path + ".fifo";
    return MakeFifo(fifo) && symlink(fifo.c_str(), path.c_str()) == 0;
}

inline const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"FIFO", MakeFifo},
        {"folder", MakeFolder},
        {"socket", MakeSocket},
        {"character device", MakeZeroDevice},
        {"link to a FIFO", MakeLinkToFifo},
    };
    return kinds;
}

// Notes every open of `path` (through a link: of what it names) while it exists. A
// reader that opened a FIFO and waits in open() for a writer is freed by a writer
// that comes and goes, so a faulty program fails the test instead of hanging it.
class OpenWatch
{
public:
    explicit OpenWatch(const std::string& path)
    {
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify >= 0)
            inotify_add_watch(m_inotify, path.c_str(), IN_OPEN);
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
            m_writer = std::thread([this, path] {
                while (!m_stop)
                {
                    // Succeeds only while someone has the FIFO open for reading.
                    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                    {
                        m_readerSeen = true;
                        close(fd);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
    }
    ~OpenWatch()
    {
        Stop();
        if (m_inotify >= 0)
            close(m_inotify);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Opened()
    {
        Stop();
        bool opened = m_readerSeen;
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while (m_inotify >= 0 && (got = read(m_inotify, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                // A folder's watch also reports what is opened inside it; it is empty here.
                if ((event->mask & IN_OPEN) && event->len == 0)
                    opened = true;
                p += sizeof(inotify_event) + event->len;
            }
        return opened;
    }

private:
    void Stop()
    {
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
    }

    int m_inotify = -1;
    std::thread m_writer;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerSeen{false};
};
} // namespace specialfiles

// What the helper processes (quillbox-tags, quillbox-pictures) and the program that runs
// them share: starting one over a socket pair, sending and writing whole, lowering the
// helper's limits, opening only regular files, and reading requests. POSIX and the
// standard library only: quillbox-tags links nothing else but TagLib.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QB_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QB_ADDRESS_SANITIZER
#define QB_ADDRESS_SANITIZER 0
#endif

// The helper program `name`: beside the running program (a build folder), else at
// `fromBindir`, its installed place relative to the program's folder.
std::string HelperProgramPath(const std::string& name, const std::string& fromBindir);

struct HelperStart
{
    enum class Failure
    {
        None,
        Socket, // no socket pair
        Spawn,  // the program did not start
    };
    pid_t pid = -1;
    int socket = -1; // the program's end; the helper has the other as standard input and output
    Failure failure = Failure::None;
    int error = 0; // the errno of the step that failed
};

// Starts `program` with no arguments, its standard input and output one end of a socket
// pair, standard error /dev/null, no signal blocked or ignored. `socketBytes` > 0 sets the
// buffers the answers pass through (the program's receiving, the helper's sending).
HelperStart StartHelper(const std::string& program, int socketBytes = 0);

// All of `bytes` on a socket, without SIGPIPE when the other end is gone.
bool SendAll(int fd, const std::string& bytes);
// All of `size` bytes to `fd`.
bool WriteAll(int fd, const void* data, size_t size);

// Lowers a limit of this process, never raising the soft or hard limit it has.
bool LowerLimit(int resource, rlim_t soft, rlim_t hard);

enum class RegularFileOpen
{
    Opened,
    Missing,    // not found, or cannot be opened
    NotRegular, // a folder, FIFO, device...
};

// Opens a regular file for reading: looked at before it is opened, so that no FIFO is
// opened at all; then opened without waiting and looked at again, so that the file read
// is the file looked at. The descriptor and the file's status in `st`, or -1 with `why`.
int OpenRegularFile(const std::string& path, RegularFileOpen* why, struct stat* st = nullptr);

// What `take` returns to read on.
constexpr int KeepServing = -1;

// Reads requests from `in` until it ends (0) or `take`, handed each piece read, returns
// anything but KeepServing (the helper's exit status).
int ServeRequests(int in, const std::function<int(const char* bytes, size_t size)>& take);

// The fields of a line, split at each tab.
std::vector<std::string_view> SplitTabs(std::string_view line);

// quillbox-pictures: decodes the background pictures Quillbox loads, away from the
// program, within limits of its own. Requests come on standard input, answers go to
// standard output (pictures/PictureProtocol.h); it takes no arguments.
#include "helper/HelperProcess.h"
#include "pictures/PictureDecode.h"

#include <csignal>
#include <cstddef>
#include <unistd.h>
#include <wx/debug.h>

#if !QB_ADDRESS_SANITIZER && defined(__GLIBC__)
// The decoders' allocations go through here, so that one refused by the address-space
// limit is known: a decoder that then fails, or crashes on the null it got, failed for
// want of memory, not because the file is damaged.
extern "C"
{
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size)
{
    void* block = __libc_malloc(size);
    if (!block && size > 0)
        NotePictureMemoryShort();
    return block;
}
void* calloc(size_t count, size_t size)
{
    void* block = __libc_calloc(count, size);
    if (!block && count > 0 && size > 0)
        NotePictureMemoryShort();
    return block;
}
void* realloc(void* block, size_t size)
{
    void* moved = __libc_realloc(block, size);
    if (!moved && size > 0)
        NotePictureMemoryShort();
    return moved;
}
}
#endif

namespace
{
// A crash after an allocation was refused is told as what it is before the process goes.
void CrashedShortOfMemory(int signal)
{
    if (PictureMemoryWasShort())
    {
        static const char answer[] = "F\tm\n";
        [[maybe_unused]] const ssize_t written = write(1, answer, sizeof answer - 1);
    }
    std::signal(signal, SIG_DFL);
    raise(signal);
}

void FrameworkAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    NotePictureAssert();
}
} // namespace

int main()
{
    // Nothing of the program's but the two ends of its socket.
    closefrom(3);
    if (!ApplyPictureReaderLimits())
        return 2;
    std::signal(SIGPIPE, SIG_IGN);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, CrashedShortOfMemory);
    // The framework's checks on damaged data make the picture a damaged one.
    wxSetAssertHandler(FrameworkAssert);
    RegisterPictureFormats();
    return ServePictureRequests(0, 1);
}

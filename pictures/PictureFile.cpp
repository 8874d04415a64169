#include "pictures/PictureFile.h"

#include "pictures/JpegDecode.h"
#include "label/SafeFile.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <system_error>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace
{
// Random access to the first bytes of a picture file.
class HeaderReader
{
public:
    explicit HeaderReader(wxInputStream& in) : m_in(in) {}

    bool Bytes(wxFileOffset at, void* buffer, size_t count)
    {
        if (at < 0 || m_in.SeekI(at) == wxInvalidOffset)
            return false;
        m_in.Read(buffer, count);
        return m_in.LastRead() == count;
    }
    bool U8(wxFileOffset at, unsigned& value)
    {
        unsigned char b;
        if (!Bytes(at, &b, 1))
            return false;
        value = b;
        return true;
    }
    // Unsigned integer of `size` bytes (up to 8), little or big endian.
    bool Uint(wxFileOffset at, int size, bool littleEndian, unsigned long long& value)
    {
        unsigned char b[8];
        if (!Bytes(at, b, size))
            return false;
        value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | b[littleEndian ? size - 1 - i : i];
        return true;
    }

private:
    wxInputStream& m_in;
};

bool PngSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    char chunk[4];
    if (!r.Bytes(12, chunk, 4) || std::memcmp(chunk, "IHDR", 4) != 0)
        return false;
    if (!r.Uint(16, 4, false, width) || !r.Uint(20, 4, false, height))
        return false;
    *w = width;
    *h = height;
    return true;
}

// `sequential` tells whether the picture is coded top to bottom in one pass (baseline or
// extended sequential), so that its lower part can be decoded without the upper.
bool JpegSize(HeaderReader& r, long long* w, long long* h, bool* sequential)
{
    wxFileOffset at = 2; // past SOI
    for (int segments = 0; segments < 10000; ++segments)
    {
        unsigned b;
        if (!r.U8(at, b) || b != 0xFF)
            return false;
        // Markers may be preceded by any number of fill bytes.
        do
        {
            if (!r.U8(++at, b))
                return false;
        } while (b == 0xFF);
        const unsigned marker = b;
        ++at;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD9 || marker == 0xDA)
            return false; // end of image or scan data before any frame header
        unsigned long long length;
        if (!r.Uint(at, 2, false, length) || length < 2)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            unsigned long long height, width;
            if (!r.Uint(at + 3, 2, false, height) || !r.Uint(at + 5, 2, false, width))
                return false;
            *w = width;
            *h = height;
            *sequential = marker == 0xC0 || marker == 0xC1;
            return true;
        }
        at += length;
    }
    return false;
}

bool GifSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    unsigned flags;
    if (!r.Uint(6, 2, true, width) || !r.Uint(8, 2, true, height) || !r.U8(10, flags))
        return false;
    *w = width;
    *h = height;
    // The first frame may claim more than the logical screen: take the larger.
    wxFileOffset at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    for (int blocks = 0; blocks < 100000; ++blocks)
    {
        unsigned kind;
        if (!r.U8(at, kind))
            return true;
        if (kind == 0x2C)
        {
            unsigned long long left, top, fw, fh;
            if (r.Uint(at + 1, 2, true, left) && r.Uint(at + 3, 2, true, top) && r.Uint(at + 5, 2, true, fw) &&
                r.Uint(at + 7, 2, true, fh))
            {
                *w = std::max<long long>(*w, left + fw);
                *h = std::max<long long>(*h, top + fh);
            }
            return true;
        }
        if (kind != 0x21)
            return true;
        at += 2; // introducer and label, then sub-blocks up to an empty one
        unsigned size = 1;
        while (size != 0)
        {
            if (!r.U8(at, size))
                return true;
            at += 1 + size;
        }
    }
    return true;
}

bool BmpSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long headerSize, width, height;
    if (!r.Uint(14, 4, true, headerSize))
        return false;
    if (headerSize == 12)
    {
        if (!r.Uint(18, 2, true, width) || !r.Uint(20, 2, true, height))
            return false;
        *w = width;
        *h = height;
        return true;
    }
    if (!r.Uint(18, 4, true, width) || !r.Uint(22, 4, true, height))
        return false;
    // Signed: a negative height means rows stored top-down.
    *w = std::llabs(static_cast<long long>(static_cast<int32_t>(width)));
    *h = std::llabs(static_cast<long long>(static_cast<int32_t>(height)));
    return true;
}

bool TiffSize(HeaderReader& r, long long* w, long long* h)
{
    char order[2];
    if (!r.Bytes(0, order, 2))
        return false;
    const bool le = order[0] == 'I';
    unsigned long long version, ifd, count;
    if (!r.Uint(2, 2, le, version))
        return false;
    const bool big = version == 43;
    if (big ? !r.Uint(8, 8, le, ifd) : !r.Uint(4, 4, le, ifd))
        return false;
    const int countSize = big ? 8 : 2, entrySize = big ? 20 : 12, valueAt = big ? 12 : 8;
    if (!r.Uint(ifd, countSize, le, count))
        return false;
    bool haveWidth = false, haveHeight = false;
    for (unsigned long long i = 0; i < std::min<unsigned long long>(count, 4096); ++i)
    {
        const wxFileOffset entry = ifd + countSize + i * entrySize;
        unsigned long long tag, type, value;
        if (!r.Uint(entry, 2, le, tag) || !r.Uint(entry + 2, 2, le, type))
            return false;
        if (tag != 256 && tag != 257)
            continue;
        const int size = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        if (size == 0 || !r.Uint(entry + valueAt, size, le, value))
            return false;
        value = std::min<unsigned long long>(value, 1ULL << 40);
        if (tag == 256)
            *w = value, haveWidth = true;
        else
            *h = value, haveHeight = true;
    }
    return haveWidth && haveHeight;
}

// Reads the decimal numbers of a text header (PNM, XPM), skipping '#' comments in PNM.
bool TextNumbers(HeaderReader& r, wxFileOffset at, bool pnmComments, long long* a, long long* b)
{
    long long values[2] = {-1, -1};
    int found = 0;
    bool inNumber = false, inComment = false;
    for (int i = 0; i < 4096 && found < 2; ++i)
    {
        unsigned c;
        if (!r.U8(at + i, c))
            break;
        if (inComment)
        {
            inComment = c != '\n' && c != '\r';
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            if (!inNumber)
                values[found] = 0;
            inNumber = true;
            values[found] = std::min(values[found] * 10 + (c - '0'), 1LL << 40);
            continue;
        }
        if (inNumber)
        {
            inNumber = false;
            if (++found == 2)
                break;
        }
        if (pnmComments && c == '#')
            inComment = true;
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    if (inNumber)
        ++found;
    if (found < 2)
        return false;
    *a = values[0];
    *b = values[1];
    return true;
}

bool XpmSize(HeaderReader& r, long long* w, long long* h)
{
    // The first string of the array holds "width height colours chars-per-pixel".
    for (int i = 0; i < 65536; ++i)
    {
        unsigned c;
        if (!r.U8(i, c))
            return false;
        if (c == '"')
            return TextNumbers(r, i + 1, false, w, h);
    }
    return false;
}

bool PcxSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long xmin, ymin, xmax, ymax;
    if (!r.Uint(4, 2, true, xmin) || !r.Uint(6, 2, true, ymin) || !r.Uint(8, 2, true, xmax) ||
        !r.Uint(10, 2, true, ymax))
        return false;
    *w = static_cast<long long>(xmax) - static_cast<long long>(xmin) + 1;
    *h = static_cast<long long>(ymax) - static_cast<long long>(ymin) + 1;
    return true;
}

bool TgaSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    if (!r.Uint(12, 2, true, width) || !r.Uint(14, 2, true, height))
        return false;
    *w = width;
    *h = height;
    return true;
}

// The handler that the loader would pick: the first registered one that recognises the data.
wxBitmapType DetectPictureType(wxInputStream& in)
{
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext())
    {
        auto* handler = static_cast<wxImageHandler*>(node->GetData());
        in.SeekI(0);
        if (handler->CanRead(in))
            return handler->GetType();
    }
    return wxBITMAP_TYPE_INVALID;
}

bool ReadPictureHeader(const wxString& path, wxBitmapType* type, long long* width, long long* height,
                       bool* sequential = nullptr)
{
    wxLogNull quiet; // an unreadable file is reported by the loader, not here
    wxFFileInputStream in(path);
    *type = wxBITMAP_TYPE_INVALID;
    if (!in.IsOk())
        return false;
    *type = DetectPictureType(in);
    HeaderReader reader(in);
    long long w = -1, h = -1;
    bool known = false, inOrder = false;
    switch (*type)
    {
    case wxBITMAP_TYPE_PNG: known = PngSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_JPEG: known = JpegSize(reader, &w, &h, &inOrder); break;
    case wxBITMAP_TYPE_GIF: known = GifSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_BMP: known = BmpSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_TIFF: known = TiffSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_PNM: known = TextNumbers(reader, 2, true, &w, &h); break;
    case wxBITMAP_TYPE_XPM: known = XpmSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_PCX: known = PcxSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_TGA: known = TgaSize(reader, &w, &h); break;
    default: break; // icons and cursors are small by format
    }
    if (!known || w < 0 || h < 0)
        return false;
    *width = w;
    *height = h;
    if (sequential)
        *sequential = inOrder;
    return true;
}

// Opened without waiting, for a name that became something else since it was looked at.
bool IsStillRegularFile(const wxString& path)
{
    const int fd = open(NativeFileName(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (fd >= 0)
        close(fd);
    return regular;
}

// How one requested picture is loaded, decided on the calling thread before any decoding.
enum class LoadRoute
{
    Refused,   // the checks at the entry said no, with a message
    Framework, // the framework's image handlers, on the calling thread
    Jpeg       // libjpeg-turbo on a worker thread, the framework when it fails
};

// The checks made before a picture file is decoded; a refused file gets its message here.
// For a JPEG file, `size` receives its size and `sequential` whether it is coded in one
// pass from top to bottom.
LoadRoute ChooseRoute(const wxString& path, wxSize* size, bool* sequential)
{
    // Opening a FIFO waits for a writer for ever, and a device may act on being opened:
    // only a regular file is opened, with the loader's own message for anything else.
    if (!IsRegularFile(NativeFileName(path)) || !IsStillRegularFile(path))
    {
        wxLogError(_("Failed to load image from file \"%s\"."), path);
        return LoadRoute::Refused;
    }
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    long long width = 0, height = 0;
    const bool known = ReadPictureHeader(path, &type, &width, &height, sequential);
    // Compared by division: a corrupt header may claim sizes whose product overflows.
    if (known && width > 0 && height > MaxBackgroundPixels / width)
    {
        wxLogError(_("The picture \"%s\" is too large (%lld x %lld pixels); a background picture can have at most "
                     "%lld million pixels."),
                   path, width, height, MaxBackgroundPixels / 1000000);
        return LoadRoute::Refused;
    }
    if (!known || type != wxBITMAP_TYPE_JPEG)
        return LoadRoute::Framework;
    *size = wxSize(static_cast<int>(width), static_cast<int>(height));
    return LoadRoute::Jpeg;
}

// The framework's loader, as the program has always read pictures, then the reduction.
bool LoadWithFramework(const wxString& path, const wxSize& target, wxImage& picture)
{
    bool reduced = false;
    {
        wxImage loaded;
        if (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY) || !IsValidPicture(loaded))
            return false;
        picture = ReducePicture(loaded, target);
        reduced = picture.GetSize() != loaded.GetSize();
    }
#ifdef __GLIBC__
    // The full-size picture is gone; hand its memory back instead of keeping it resident.
    if (reduced)
        malloc_trim(0);
#endif
    return IsValidPicture(picture);
}

} // namespace

wxSize HeldPictureSize(const wxSize& original, const wxSize& target)
{
    if (target.x <= 0 || target.y <= 0 || original.x <= target.x || original.y <= target.y)
        return original;
    // The side that needs the smaller reduction decides; the other follows the aspect
    // ratio, to the nearest pixel, which is never below its own target.
    const long long ow = original.x, oh = original.y, tw = target.x, th = target.y;
    if (tw * oh >= th * ow)
        return wxSize(target.x, static_cast<int>((2 * oh * tw + ow) / (2 * ow)));
    return wxSize(static_cast<int>((2 * ow * th + oh) / (2 * oh)), target.y);
}

wxImage ReducePicture(const wxImage& image, const wxSize& target)
{
    if (!IsValidPicture(image))
        return image;
    const wxSize from = image.GetSize();
    const wxSize held = HeldPictureSize(from, target);
    if (held == from)
        return image;
    auto* rgb = static_cast<unsigned char*>(std::malloc(size_t(held.x) * held.y * 3));
    if (!rgb)
        return wxImage();
    ReducePixels(image.GetData(), from, 3, rgb, held);
    wxImage reduced(held, rgb, false);
    if (image.HasAlpha())
    {
        auto* alpha = static_cast<unsigned char*>(std::malloc(size_t(held.x) * held.y));
        if (!alpha)
            return wxImage();
        ReducePixels(image.GetAlpha(), from, 1, alpha, held);
        reduced.SetAlpha(alpha, false);
    }
    if (image.HasMask())
        reduced.SetMaskColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue());
    return reduced;
}

bool IsValidPicture(const wxImage& image)
{
    return image.IsOk() && image.GetWidth() > 0 && image.GetHeight() > 0;
}

bool ReadPictureSize(const wxString& path, long long* width, long long* height)
{
    wxBitmapType type;
    return ReadPictureHeader(path, &type, width, height);
}

bool LoadBackgroundPicture(const wxString& path, wxImage& picture, const wxSize& target)
{
    std::vector<wxImage> pictures;
    const bool loaded = LoadBackgroundPictures({{path, target}}, pictures).front();
    picture = pictures.front();
    return loaded;
}

std::vector<bool> LoadBackgroundPictures(const std::vector<PictureRequest>& requests, std::vector<wxImage>& pictures)
{
    return PictureLoad(requests).Finish(pictures);
}

// Passing over rows above a band costs about this share of decoding them, as the
// decoder still reads their coded data (measured on camera photos at full scale).
constexpr double PassOverCost = 0.5;

// Target rows where `bands` bands of a picture `height` rows high begin and end, so
// that each band costs about the same: the lower ones also pass over the rows above.
std::vector<int> BandRows(int height, int bands)
{
    std::vector<int> rows{0};
    const double share = PassOverCost * height / (1 - std::pow(1 - PassOverCost, bands));
    double at = 0;
    for (int band = 0; band + 1 < bands; ++band)
    {
        at += share * std::pow(1 - PassOverCost, band);
        rows.push_back(std::clamp(static_cast<int>(at + 0.5), rows.back() + 1, height - 1));
    }
    rows.push_back(height);
    return rows;
}

struct PictureLoad::State
{
    // A piece of work for a worker: the whole of a JPEG file, or a band of its rows.
    struct Job
    {
        size_t picture;
        int firstRow, endRow; // endRow 0: the whole picture
    };
    // Bands of one picture still to be decoded, and whether one of them failed.
    struct Progress
    {
        std::atomic<int> bandsLeft{1};
        std::atomic<bool> failed{false};
    };

    std::vector<PictureRequest> requests;
    std::vector<LoadRoute> routes;
    std::vector<std::string> jpegFiles;
    std::vector<Job> jobs;
    std::unique_ptr<Progress[]> progress;
    std::vector<RgbPixels> decoded;
    std::vector<std::promise<bool>> done;
    std::vector<std::future<bool>> results;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    bool finished = false;

    void Work()
    {
        for (size_t n = next++; n < jobs.size(); n = next++)
        {
            const Job& job = jobs[n];
            const size_t i = job.picture;
            bool ok = false;
            try
            {
                ok = job.endRow == 0
                         ? DecodeJpegFile(jpegFiles[i], requests[i].target, &decoded[i])
                         : DecodeJpegBand(jpegFiles[i], requests[i].target, job.firstRow, job.endRow, &decoded[i]);
            }
            catch (...)
            {
                ok = false; // out of memory: the framework gets its turn and reports it
            }
            if (!ok)
                progress[i].failed = true;
            if (--progress[i].bandsLeft == 0)
                done[i].set_value(!progress[i].failed);
        }
    }
};

PictureLoad::PictureLoad(std::vector<PictureRequest> requests) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    const size_t count = requests.size();
    s.requests = std::move(requests);
    s.routes.resize(count);
    s.jpegFiles.resize(count);
    s.progress = std::make_unique<State::Progress[]>(count);
    s.decoded.resize(count);
    s.done.resize(count);
    s.results.resize(count);
    // The checks and the choice of route on this thread, where the framework may log.
    std::vector<size_t> jpegs;
    std::vector<wxSize> held(count);
    std::vector<bool> sequential(count);
    for (size_t i = 0; i < count; ++i)
    {
        wxSize size;
        bool inOrder = false;
        s.routes[i] = ChooseRoute(s.requests[i].path, &size, &inOrder);
        if (s.routes[i] == LoadRoute::Jpeg)
        {
            s.jpegFiles[i] = std::string(s.requests[i].path.fn_str());
            s.results[i] = s.done[i].get_future();
            held[i] = HeldPictureSize(size, s.requests[i].target);
            sequential[i] = inOrder;
            jpegs.push_back(i);
        }
    }

    // One file per worker at a time. When the files do not share out evenly, the last
    // ones are cut into bands of rows, so that no worker is left idle at the end.
    const size_t workerCount = std::max(1u, std::thread::hardware_concurrency());
    const size_t left = jpegs.size() % workerCount;
    const int bands = left > 0 ? static_cast<int>(workerCount / left) : 1;
    constexpr int MinBandRows = 64;
    for (size_t n = 0; n < jpegs.size(); ++n)
    {
        const size_t i = jpegs[n];
        const bool cut = n >= jpegs.size() - left && bands > 1 && sequential[i] && held[i].y >= bands * MinBandRows &&
                         s.decoded[i].Allocate(held[i]);
        if (!cut)
        {
            s.jobs.push_back({i, 0, 0});
            continue;
        }
        const std::vector<int> rows = BandRows(held[i].y, bands);
        s.progress[i].bandsLeft = bands;
        for (int band = 0; band < bands; ++band)
            s.jobs.push_back({i, rows[band], rows[band + 1]});
    }

    const size_t threads = std::min(workerCount, s.jobs.size());
    try
    {
        for (size_t w = 0; w < threads; ++w)
            s.workers.emplace_back([state = m_state.get()] { state->Work(); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: whatever no worker takes is decoded by Finish.
    }
}

PictureLoad::~PictureLoad()
{
    // Abandoned: the workers stop after the piece each is on.
    m_state->next = m_state->jobs.size();
    for (std::thread& worker : m_state->workers)
        worker.join();
}

std::vector<bool> PictureLoad::Finish(std::vector<wxImage>& pictures)
{
    State& s = *m_state;
    const size_t count = s.requests.size();
    pictures.assign(count, wxImage());
    std::vector<bool> loaded(count, false);
    if (s.finished)
        return loaded;
    s.finished = true;
    if (s.workers.empty())
        s.Work();

    // Meanwhile the other formats load here, and everything is finished in request
    // order, so any messages come as they would one picture after another.
    for (size_t i = 0; i < count; ++i)
    {
        const PictureRequest& request = s.requests[i];
        switch (s.routes[i])
        {
        case LoadRoute::Refused:
            break;
        case LoadRoute::Framework:
            loaded[i] = LoadWithFramework(request.path, request.target, pictures[i]);
            break;
        case LoadRoute::Jpeg:
            if (s.results[i].get())
            {
                const wxSize size = s.decoded[i].Size();
                pictures[i] = wxImage(size, s.decoded[i].Release(), false);
                loaded[i] = IsValidPicture(pictures[i]);
            }
            else
                loaded[i] = LoadWithFramework(request.path, request.target, pictures[i]);
            break;
        }
        if (!loaded[i])
            pictures[i] = wxImage();
    }
    return loaded;
}

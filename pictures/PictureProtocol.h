#pragma once

// What passes between the program and quillbox-pictures, the small process that decodes
// background pictures (so that a file that crashes, hangs or bloats a decoder costs that
// picture and nothing else). Standard library only.
//
// The program sends one request at a time: fields "name=value", each ended by a NUL
// byte, the request ended by an empty field:
//   path=<file-system name>   the picture file
//   target=<w>x<h>            the size it is needed at (0x0: as it is)
//   threads=<n>               optional: how many threads it may decode with (1 to 16)
//   crop=<w>x<h>,<w>x<h>      optional: only the centre of the picture is wanted, at its
//                             own proportions kept between the narrowest w:h and the
//                             widest w:h given (the first no wider than the second); the
//                             helper finds that part from the real size of the file's
//                             picture, and target applies to it
// A field the helper does not know makes the request damaged, so a new field is one
// more line of each side.
//
// The helper answers each request with a line of tab-separated fields ended by '\n':
//   P <width> <height> <alpha 0|1> <mask rrggbb|->   followed by width * height RGB
//                                                     bytes, then as many alpha bytes
//   L <width> <height>                                over the size limit, by its header
//   R <format>                                        a format that is not accepted
//   F <reason>                                        not decoded (PictureAnswer::Failure)

#include <cstddef>
#include <string>

namespace PictureLimits
{
constexpr long long MaxPixels = 100000000LL; // MaxBackgroundPixels
constexpr size_t MaxPathBytes = 4096;        // PATH_MAX
constexpr size_t MaxRequestBytes = 8192;
constexpr size_t MaxLineBytes = 256;
constexpr size_t MaxFormatChars = 24;
constexpr int MaxThreads = 16;
// The helper's own limits (setrlimit) and the program's deadline for one picture.
constexpr unsigned long long AddressSpaceBytes = 1ull << 30;
constexpr unsigned long CpuSecondsPerPicture = 15;
constexpr unsigned long CpuSecondsPerProcess = 1200;
constexpr unsigned long OpenFiles = 32;
constexpr int PictureDeadlineMs = 10000;
// A helper is retired after this many pictures, well before its processor time is spent.
constexpr int PicturesPerProcess = 64;
} // namespace PictureLimits

struct PictureJob
{
    std::string path;
    int targetWidth = 0, targetHeight = 0;
    int threads = 1;
    // The proportions the kept part is held between; all 0: the whole picture.
    int narrowWidth = 0, narrowHeight = 0;
    int wideWidth = 0, wideHeight = 0;

    bool Crops() const { return narrowWidth > 0; }
};

// The request for one picture, as the program sends it.
std::string FormatPictureJob(const PictureJob& job);

// Cuts the program's requests into jobs.
class PictureJobParser
{
public:
    enum class Result
    {
        Job,      // *job holds the next one
        NeedMore, // no whole request yet
        Damaged,  // the bytes are no request
    };
    void Feed(const char* data, size_t size) { m_buffer.append(data, size); }
    Result Next(PictureJob* job);

private:
    std::string m_buffer;
};

struct PictureAnswer
{
    enum class Kind : char
    {
        Picture = 'P',
        TooLarge = 'L',
        Refused = 'R',
        Failed = 'F',
    };
    enum class Failure : char
    {
        None = '-',
        Damaged = 'd',    // the decoder could not read it, or its header is wrong
        Memory = 'm',     // decoding it needs more memory than allowed
        NotPicture = 'u', // no format that is accepted recognises it
        Unopened = 'o',   // it is not there, or cannot be opened
        NotRegular = 'n', // a FIFO, device, socket or folder
    };

    Kind kind = Kind::Failed;
    Failure failure = Failure::Damaged;
    long long width = 0, height = 0;
    bool alpha = false;
    bool mask = false;
    unsigned char maskColour[3] = {0, 0, 0};
    std::string format; // of a refused file: letters, digits, spaces, "-" and "+"

    // Bytes of pixels that follow a Picture answer's line.
    size_t PixelBytes() const { return kind == Kind::Picture ? size_t(width * height * (alpha ? 4 : 3)) : 0; }
};

// An answer's line, '\n' included.
std::string FormatPictureAnswer(const PictureAnswer& answer);

// Takes the helper's answer in whatever pieces the socket gives: its line, then the
// pixels of a picture, which go straight into buffers from malloc that a wxImage can
// take over.
class PictureAnswerReader
{
public:
    enum class State
    {
        NeedMore,
        Done,    // Answer() is whole; TakeRgb/TakeAlpha hand over a picture's pixels
        Damaged, // the bytes are no answer (or more came than one): not to be trusted
    };
    PictureAnswerReader() = default;
    PictureAnswerReader(const PictureAnswerReader&) = delete;
    PictureAnswerReader& operator=(const PictureAnswerReader&) = delete;
    ~PictureAnswerReader() { Reset(); }

    State Feed(const char* data, size_t size);
    // Once the line of a picture is in, its pixels can be received in place: where the
    // next bytes go and how many are still to come (0 before the line and after the end),
    // then Received with how many came.
    size_t Room(unsigned char** at) const;
    State Received(size_t size);
    State Current() const { return m_state; }
    const PictureAnswer& Answer() const { return m_answer; }
    // Whether the pixels could not be given room: the program itself is short of memory.
    bool OutOfMemory() const { return m_outOfMemory; }
    unsigned char* TakeRgb();
    unsigned char* TakeAlpha();
    void Reset();

private:
    State Damaged();

    State m_state = State::NeedMore;
    std::string m_line;
    bool m_haveLine = false;
    PictureAnswer m_answer;
    unsigned char* m_rgb = nullptr;
    unsigned char* m_alpha = nullptr;
    size_t m_rgbBytes = 0, m_alphaBytes = 0, m_got = 0;
    bool m_outOfMemory = false;
};

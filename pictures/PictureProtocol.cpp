/*
 * Writes and reads the messages between the program and its decoding processes. A job is a run of
 * name=value fields, each ended by a zero byte, with one more zero byte after the last. An answer
 * is one line of fields separated by tabs, followed for a picture by all its RGB bytes and then
 * its alpha bytes. The answer reader takes its data through Feed or, once the line is in, straight
 * into its blocks through Room and Received; both ways advance the same count. Anything out of
 * form gives Damaged instead of being guessed at.
 */
#include "pictures/PictureProtocol.h"

#include "helper/HelperProcess.h"
#include "pictures/JpegDecode.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
// The whole text must be the number: "12x", " 12" and "+12" all fail. `*value` may have been
// written even when the result is false.
bool ParseNumber(std::string_view text, long long low, long long high, long long* value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty() && *value >= low && *value <= high;
}

// "<w>x<h>", each 0 to 2^30.
bool ParseSize(std::string_view text, int* width, int* height)
{
    // Splits at the first x, so 640x480x2 fails on "480x2". The results are written only when both
    // sides are good.
    const size_t x = text.find('x');
    long long w = 0, h = 0;
    if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), 0, 1 << 30, &w) ||
        !ParseNumber(text.substr(x + 1), 0, 1 << 30, &h))
        return false;
    *width = int(w);
    *height = int(h);
    return true;
}

// "<w>x<h>,<w>x<h>": two proportions, each side 1 to 2^30, the first no wider.
bool ParseCrop(std::string_view text, PictureJob* job)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos ||
        !ParseSize(text.substr(0, comma), &job->narrowWidth, &job->narrowHeight) ||
        !ParseSize(text.substr(comma + 1), &job->wideWidth, &job->wideHeight))
        return false;
    // Compares the proportions by cross-multiplying, which needs no rounding: for 4x3 and 16x9, 4
    // * 9 = 36 is at most 16 * 3 = 48. Sides of up to 2^30 give products of up to 2^60, hence long
    // long.
    return job->narrowWidth > 0 && job->narrowHeight > 0 && job->wideWidth > 0 && job->wideHeight > 0 &&
           static_cast<long long>(job->narrowWidth) * job->wideHeight <=
               static_cast<long long>(job->wideWidth) * job->narrowHeight;
}

// The name ends up in a message to the user, so only short, plain text passes.
bool IsFormatName(std::string_view name)
{
    if (name.empty() || name.size() > PictureLimits::MaxFormatChars)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
               c == '+';
    });
}

// Lower case only, as FormatPictureAnswer writes it.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Width and height of a picture: positive, and at most the limit together.
bool ParsePictureSize(std::string_view w, std::string_view h, PictureAnswer* answer, bool bounded)
{
    // Without `bounded` the size is only for showing, and each side may be up to 2^40.
    const long long most = bounded ? PictureLimits::MaxPixels : (1LL << 40);
    if (!ParseNumber(w, 1, most, &answer->width) || !ParseNumber(h, 1, most, &answer->height))
        return false;
    // Divides so that the product cannot overflow. If the limit were 100, a width of 30 would
    // allow a height of 3, as 100 / 30 is 3 and 30 * 4 would be too much.
    return !bounded || answer->height <= PictureLimits::MaxPixels / answer->width;
}
} // namespace

// For a.png at 800x600 this gives path=a.png, a zero byte, target=800x600 and two zero bytes.
// Threads and crop are written only when they matter, and the parser accepts a job without them.
std::string FormatPictureJob(const PictureJob& job)
{
    std::string request = "path=" + job.path;
    request += '\0';
    request += "target=" + std::to_string(job.targetWidth) + "x" + std::to_string(job.targetHeight);
    request += '\0';
    if (job.threads > 1)
    {
        request += "threads=" + std::to_string(job.threads);
        request += '\0';
    }
    if (job.Crops())
    {
        request += "crop=" + std::to_string(job.narrowWidth) + "x" + std::to_string(job.narrowHeight) + "," +
                   std::to_string(job.wideWidth) + "x" + std::to_string(job.wideHeight);
        request += '\0';
    }
    // Together with the end of the last field this makes the pair of zero bytes that the parser
    // looks for.
    request += '\0';
    return request;
}

PictureJobParser::Result PictureJobParser::Next(PictureJob* job)
{
    // The length is given because a plain literal would end at its first zero byte.
    const size_t end = m_buffer.find(std::string_view("\0\0", 2));
    // Without an end in sight the buffer may grow only up to the limit.
    if (end == std::string::npos)
        return m_buffer.size() > PictureLimits::MaxRequestBytes ? Result::Damaged : Result::NeedMore;
    if (end > PictureLimits::MaxRequestBytes)
        return Result::Damaged;
    // Keeps the first of the two zero bytes, so that each field has an end and the search below
    // always finds one. Both leave the buffer, and a job behind them stays for the next call.
    const std::string request = m_buffer.substr(0, end + 1);
    m_buffer.erase(0, end + 2);

    PictureJob read;
    bool havePath = false, haveTarget = false, haveThreads = false, haveCrop = false;
    for (size_t start = 0; start < request.size();)
    {
        const size_t stop = request.find('\0', start);
        const std::string_view field(request.data() + start, stop - start);
        start = stop + 1;
        const size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            return Result::Damaged;
        const std::string_view name = field.substr(0, equals), value = field.substr(equals + 1);
        // Each name is accepted once. A repeated or unknown name, or a bad value, falls through to
        // the last branch and damages the whole job.
        if (name == "path" && !havePath && !value.empty() && value.size() <= PictureLimits::MaxPathBytes)
        {
            read.path = value;
            havePath = true;
        }
        else if (name == "target" && !haveTarget && ParseSize(value, &read.targetWidth, &read.targetHeight))
            haveTarget = true;
        else if (long long threads = 0; name == "threads" && !haveThreads &&
                                        ParseNumber(value, 1, PictureLimits::MaxThreads, &threads))
        {
            read.threads = int(threads);
            haveThreads = true;
        }
        else if (name == "crop" && !haveCrop && ParseCrop(value, &read))
            haveCrop = true;
        else
            return Result::Damaged;
    }
    // Both are required; `*job` is left as it was unless the whole request is good.
    if (!havePath || !haveTarget)
        return Result::Damaged;
    *job = read;
    return Result::Job;
}

// A 640 by 480 picture with alpha and the mask colour 255, 0, 128 gives the character of its kind,
// then 640, 480, 1 and ff0080. The pixels are not part of the result.
std::string FormatPictureAnswer(const PictureAnswer& answer)
{
    std::string line(1, char(answer.kind));
    switch (answer.kind)
    {
    case PictureAnswer::Kind::Picture:
        line += '\t' + std::to_string(answer.width) + '\t' + std::to_string(answer.height);
        line += answer.alpha ? "\t1\t" : "\t0\t";
        if (answer.mask)
        {
            static const char hex[] = "0123456789abcdef";
            for (unsigned char c : answer.maskColour)
            {
                line += hex[c >> 4];
                line += hex[c & 15];
            }
        }
        else
            line += '-';
        break;
    case PictureAnswer::Kind::TooLarge:
        line += '\t' + std::to_string(answer.width) + '\t' + std::to_string(answer.height);
        break;
    case PictureAnswer::Kind::Refused:
        line += '\t' + answer.format;
        break;
    case PictureAnswer::Kind::Failed:
        line += '\t';
        line += char(answer.failure);
        break;
    }
    line += '\n';
    return line;
}

PictureAnswerReader::State PictureAnswerReader::Damaged()
{
    m_state = State::Damaged;
    return m_state;
}

PictureAnswerReader::State PictureAnswerReader::Feed(const char* data, size_t size)
{
    // After the end even one more byte damages the answer; only Reset leads out of Done or
    // Damaged.
    if (m_state != State::NeedMore)
        return size == 0 ? m_state : Damaged();
    if (!m_haveLine)
    {
        // The line may come in several pieces, which gather in m_line until the newline. Its
        // length is checked before each piece is added.
        const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
        const size_t take = end ? size_t(end - data) : size;
        if (m_line.size() + take > PictureLimits::MaxLineBytes)
            return Damaged();
        m_line.append(data, take);
        if (!end)
            return m_state;
        // Skips the newline too; what is left of `data` belongs to the pixels.
        data += take + 1;
        size -= take + 1;
        m_haveLine = true;

        // The fields are views into m_line, which must not change while they are in use.
        const std::vector<std::string_view> fields = SplitTabs(m_line);
        PictureAnswer read;
        if (fields[0].size() != 1)
            return Damaged();
        // The character is not checked yet: the default case below refuses a kind that is not
        // known, and the failure code is treated in the same way.
        read.kind = PictureAnswer::Kind(fields[0][0]);
        read.failure = PictureAnswer::Failure::None;
        switch (read.kind)
        {
        case PictureAnswer::Kind::Picture:
            // The size is checked here, before it decides how much memory is asked for.
            if (fields.size() != 5 || !ParsePictureSize(fields[1], fields[2], &read, true) ||
                (fields[3] != "0" && fields[3] != "1"))
                return Damaged();
            read.alpha = fields[3] == "1";
            // Six digits, two for each of red, green and blue: ff0080 gives 255, 0 and 128.
            if (fields[4] != "-")
            {
                if (fields[4].size() != 6)
                    return Damaged();
                for (int i = 0; i < 3; ++i)
                {
                    const int high = HexDigit(fields[4][2 * i]), low = HexDigit(fields[4][2 * i + 1]);
                    if (high < 0 || low < 0)
                        return Damaged();
                    read.maskColour[i] = static_cast<unsigned char>(high * 16 + low);
                }
                read.mask = true;
            }
            break;
        case PictureAnswer::Kind::TooLarge:
            if (fields.size() != 3 || !ParsePictureSize(fields[1], fields[2], &read, false))
                return Damaged();
            break;
        case PictureAnswer::Kind::Refused:
            if (fields.size() != 2 || !IsFormatName(fields[1]))
                return Damaged();
            read.format = fields[1];
            break;
        case PictureAnswer::Kind::Failed:
            if (fields.size() != 2 || fields[1].size() != 1)
                return Damaged();
            read.failure = PictureAnswer::Failure(fields[1][0]);
            switch (read.failure)
            {
            case PictureAnswer::Failure::Damaged:
            case PictureAnswer::Failure::Memory:
            case PictureAnswer::Failure::NotPicture:
            case PictureAnswer::Failure::Unopened:
            case PictureAnswer::Failure::NotRegular:
                break;
            default:
                return Damaged();
            }
            break;
        default:
            return Damaged();
        }
        m_answer = read;
        if (read.kind != PictureAnswer::Kind::Picture)
        {
            m_state = State::Done;
            // These answers end with their line, so anything behind it is an error.
            return size == 0 ? m_state : Damaged();
        }
        // Three bytes a pixel, and one more for alpha: 640 by 480 needs 921600 and 307200 bytes.
        m_rgbBytes = size_t(read.width) * size_t(read.height) * 3;
        m_alphaBytes = read.alpha ? size_t(read.width) * size_t(read.height) : 0;
        m_rgb = static_cast<unsigned char*>(std::malloc(m_rgbBytes));
        m_alpha = read.alpha ? static_cast<unsigned char*>(std::malloc(m_alphaBytes)) : nullptr;
        // The flag sets this apart from a malformed answer, since the state is Damaged in both
        // cases.
        if (!m_rgb || (read.alpha && !m_alpha))
        {
            m_outOfMemory = true;
            return Damaged();
        }
        AdviseLargePages(m_rgb, m_rgbBytes);
    }
    const size_t total = m_rgbBytes + m_alphaBytes;
    // More bytes than the picture still lacks are refused before any is copied.
    if (size > total - m_got)
        return Damaged();
    // One piece can reach across both blocks. A 2 by 2 picture has 12 RGB and 4 alpha bytes: with
    // 10 received, a piece of 5 puts 2 into the first and 3 into the second.
    if (m_got < m_rgbBytes)
    {
        const size_t part = std::min(size, m_rgbBytes - m_got);
        std::memcpy(m_rgb + m_got, data, part);
        m_got += part;
        data += part;
        size -= part;
    }
    if (size > 0)
    {
        std::memcpy(m_alpha + (m_got - m_rgbBytes), data, size);
        m_got += size;
    }
    if (m_got == total)
        m_state = State::Done;
    return m_state;
}

// Gives 0 before the line is complete and after the end. It offers one block at a time, as RGB and
// alpha are allocated apart. Bytes written there count only once Received is told of them.
size_t PictureAnswerReader::Room(unsigned char** at) const
{
    if (m_state != State::NeedMore || !m_haveLine)
        return 0;
    if (m_got < m_rgbBytes)
    {
        *at = m_rgb + m_got;
        return m_rgbBytes - m_got;
    }
    *at = m_alpha + (m_got - m_rgbBytes);
    return m_rgbBytes + m_alphaBytes - m_got;
}

PictureAnswerReader::State PictureAnswerReader::Received(size_t size)
{
    unsigned char* at = nullptr;
    // Checked against the same room that the caller was offered, so the count cannot pass the end
    // of a block.
    if (size > Room(&at))
        return Damaged();
    m_got += size;
    if (m_got == m_rgbBytes + m_alphaBytes)
        m_state = State::Done;
    return m_state;
}

// Hands the block over only when the answer is whole; the caller then has to free() it. A second
// call returns null, and Reset no longer frees it.
unsigned char* PictureAnswerReader::TakeRgb()
{
    unsigned char* rgb = m_state == State::Done ? m_rgb : nullptr;
    if (rgb)
        m_rgb = nullptr;
    return rgb;
}

// As TakeRgb, and also null when the picture has no alpha.
unsigned char* PictureAnswerReader::TakeAlpha()
{
    unsigned char* alpha = m_state == State::Done ? m_alpha : nullptr;
    if (alpha)
        m_alpha = nullptr;
    return alpha;
}

// Frees the blocks nobody took, such as those of an answer that broke off, and makes the reader
// ready for a new line.
void PictureAnswerReader::Reset()
{
    std::free(m_rgb);
    std::free(m_alpha);
    m_rgb = m_alpha = nullptr;
    m_state = State::NeedMore;
    m_line.clear();
    m_haveLine = false;
    m_answer = PictureAnswer();
    m_rgbBytes = m_alphaBytes = m_got = 0;
    m_outOfMemory = false;
}

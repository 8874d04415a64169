/*
 * Reads the tags, the length and, on request, the front cover of audio with TagLib, from a path or
 * from bytes in memory. Both ways in first decide whether the stream may be scanned for its
 * length, then pass it to ReadStream, which opens it by extension and fills one TagRecord.
 * ServeTagRequests takes paths from a descriptor and writes one record for each it handles, in the
 * order received. The process limits are set separately, before serving; the bound on address
 * space is what makes an excessive allocation fail as bad_alloc, which the serving loop turns into
 * a record. Between requests only the parser's unfinished input is kept.
 */
#include "tracks/AudioTags.h"

#include "helper/HelperProcess.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4tag.h>
#include <taglib/xiphcomment.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <unistd.h>

namespace
{
// Formats whose length TagLib finds by scanning the stream.
bool LengthIsScanned(const std::string& ext)
{
    // The comparison is exact, so the extension must already be lower case. A format not named
    // here is read at whatever size it has.
    return ext == "mp3" || ext == "aac" || ext == "ogg" || ext == "oga" || ext == "opus";
}

// Whether the tags of a stream too long to scan can be read without scanning it. An MPEG
// stream's ID3v2 tag is looked for from the start up to the first frame, so the stream
// must begin with the tag or a frame; an Ogg stream's comments are in its first pages.
bool TagsAreCheap(const std::string& ext, const unsigned char* head, size_t size)
{
    if (ext != "mp3" && ext != "aac")
        return true;
    const bool id3 = size >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3';
    // A frame starts with eleven set bits: the first byte and the top three of the second. FF FB
    // passes, since FB & E0 is E0; FF D8 does not, since D8 & E0 is C0.
    const bool frame = size >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0;
    return id3 || frame;
}

std::string Extension(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/song" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot + 1);
    // Only ASCII letters are lowered, by hand, so the result does not depend on the locale: "MP3"
    // becomes "mp3".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return ext;
}

// Returns null for an unknown extension or a stream TagLib finds invalid. The stream stays the
// caller's and must outlive the returned file, which goes on reading from it.
std::unique_ptr<TagLib::File> OpenAs(const std::string& ext, TagLib::IOStream* stream, bool length)
{
    const auto style = TagLib::AudioProperties::Average;
    auto valid = [](TagLib::File* file) {
        std::unique_ptr<TagLib::File> owned(file);
        return owned->isValid() ? std::move(owned) : nullptr;
    };
    if (ext == "mp3" || ext == "aac")
        return valid(new TagLib::MPEG::File(stream, TagLib::ID3v2::FrameFactory::instance(), length, style));
    if (ext == "flac")
        return valid(new TagLib::FLAC::File(stream, TagLib::ID3v2::FrameFactory::instance(), length, style));
    if (ext == "m4a" || ext == "mp4")
        return valid(new TagLib::MP4::File(stream, length, style));
    if (ext == "wav")
        return valid(new TagLib::RIFF::WAV::File(stream, length, style));
    if (ext == "opus")
        return valid(new TagLib::Ogg::Opus::File(stream, length, style));
    if (ext == "ogg" || ext == "oga")
    {
        // One extension, several codecs in the same container.
        stream->seek(0);
        if (auto file = valid(new TagLib::Ogg::Vorbis::File(stream, length, style)))
            return file;
        // The failed attempt has moved the position, and the next codec must be tried from the
        // start.
        stream->seek(0);
        if (auto file = valid(new TagLib::Ogg::FLAC::File(stream, length, style)))
            return file;
        stream->seek(0);
        return valid(new TagLib::Ogg::Opus::File(stream, length, style));
    }
    return nullptr;
}

// The cut comes before the conversion, so a huge tag is never converted whole.
std::string Utf8(const TagLib::String& text)
{
    // A tag may hold millions of characters; only the start of it is kept.
    return CleanTagText(text.substr(0, TagLimits::MaxTextChars * 4).to8Bit(true));
}

// Reads "2/3" as 2 and " 07" as 7. Zero stands for no usable number: no digits, the value 0, or
// four digits and more, as in "1234". Stopping at the fourth digit also keeps the value from
// overflowing.
int LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    int value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4; ++i, ++digits)
        value = value * 10 + (text[i] - '0');
    return digits > 0 && digits < 4 && value > 0 ? value : 0;
}

// The bytes of a picture within the bound; empty beyond it.
std::string Bounded(const TagLib::ByteVector& data)
{
    return data.size() <= TagLimits::MaxCoverBytes ? std::string(data.data(), data.size()) : std::string();
}

// The two overloads give ChooseCover one name for accessors that TagLib names differently.
TagLib::ByteVector PictureBytes(const TagLib::FLAC::Picture* picture)
{
    return picture->data();
}

TagLib::ByteVector PictureBytes(const TagLib::ID3v2::AttachedPictureFrame* picture)
{
    return picture->picture();
}

// The front cover among a list of pictures, else the first picture with bytes.
template <class Picture, class Type>
std::string ChooseCover(const TagLib::List<Picture*>& pictures, Type front)
{
    std::string first;
    for (const Picture* picture : pictures)
    {
        const std::string bytes = Bounded(PictureBytes(picture));
        // An oversized picture arrives here empty too, so a front cover beyond the bound gives way
        // to a smaller picture of another type.
        if (bytes.empty())
            continue;
        if (picture->type() == front)
            return bytes;
        if (first.empty())
            first = bytes;
    }
    return first;
}

std::string Id3Cover(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return std::string();
    TagLib::List<TagLib::ID3v2::AttachedPictureFrame*> pictures;
    // A frame with this id need not be of the picture class, hence the cast. The list holds bare
    // pointers that still belong to the tag.
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC"))
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            pictures.append(picture);
    return ChooseCover(pictures, TagLib::ID3v2::AttachedPictureFrame::FrontCover);
}

// The front cover the file holds: an ID3v2 APIC frame, a FLAC picture block, an MP4
// covr atom, or a Vorbis comment's METADATA_BLOCK_PICTURE.
std::string FrontCover(TagLib::File& file)
{
    // With false, TagLib returns null instead of creating a missing tag, and Id3Cover accepts
    // null.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(&file))
        return Id3Cover(mpeg->ID3v2Tag(false));
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(&file))
        return Id3Cover(wav->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(&file))
    {
        std::string cover = ChooseCover(flac->pictureList(), TagLib::FLAC::Picture::FrontCover);
        // FLAC can hold pictures in two places; the comment is searched only when the picture
        // blocks gave nothing.
        if (cover.empty() && flac->xiphComment(false))
            cover = ChooseCover(flac->xiphComment(false)->pictureList(), TagLib::FLAC::Picture::FrontCover);
        return cover;
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(&file))
    {
        TagLib::MP4::Tag* tag = mp4->tag();
        if (!tag || !tag->contains("covr"))
            return std::string();
        // MP4 covers carry no front or back type, so the first one with bytes within the bound is
        // taken.
        for (const TagLib::MP4::CoverArt& art : tag->item("covr").toCoverArtList())
            if (std::string bytes = Bounded(art.data()); !bytes.empty())
                return bytes;
        return std::string();
    }
    // Vorbis, Opus and FLAC inside Ogg all end up here, because their tag is a XiphComment.
    if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file.tag()))
        return ChooseCover(xiph->pictureList(), TagLib::FLAC::Picture::FrontCover);
    return std::string();
}

TagRecord ReadStream(const std::string& ext, TagLib::IOStream* stream, bool length, bool cover)
{
    TagRecord record;
    const std::unique_ptr<TagLib::File> file = OpenAs(ext, stream, length);
    if (!file)
        return record;
    if (length)
    {
        // TagLib takes some text files for MPEG streams; without a length it is no audio to list.
        const TagLib::AudioProperties* properties = file->audioProperties();
        if (!properties || properties->lengthInMilliseconds() <= 0)
            return record;
        record.lengthMs = properties->lengthInMilliseconds();
        // An implausible length is replaced by -1, but the file is still read and its tags kept.
        if (record.lengthMs > TagLimits::MaxLengthMs)
            record.lengthMs = -1;
    }
    if (const TagLib::Tag* tag = file->tag())
    {
        record.title = Utf8(tag->title());
        record.artist = Utf8(tag->artist());
        record.album = Utf8(tag->album());
        // Track numbers from 1000 up become 0, the same three-digit bound that LeadingNumber
        // applies to discs.
        record.number = tag->track() < 1000 ? int(tag->track()) : 0;
    }
    // TagLib's common tag interface has no disc number; the property map offers it under one key
    // whatever the format.
    const TagLib::PropertyMap properties = file->properties();
    const auto disc = properties.find("DISCNUMBER");
    if (disc != properties.end() && !disc->second.isEmpty())
        record.disc = LeadingNumber(Utf8(disc->second.front()));
    if (!length && record.title.empty() && record.artist.empty() && record.album.empty())
    {
        // Too large to be scanned for its length, and no tags to say what it is.
        record.kind = TagRecord::Kind::Refused;
        record.refusal = TagRecord::Refusal::TooLarge;
        return record;
    }
    record.kind = TagRecord::Kind::Read;
    if (cover)
    {
        // Set even when no cover is found, so that a file without one differs from a file that was
        // not asked.
        record.coverAsked = true;
        record.cover = FrontCover(*file);
    }
    return record;
}

TagRecord Refused(TagRecord::Refusal why)
{
    TagRecord record;
    record.kind = TagRecord::Kind::Refused;
    record.refusal = why;
    return record;
}

} // namespace

TagRecord ReadAudioTags(const std::string& path, bool cover)
{
    RegularFileOpen why;
    struct stat st{};
    const int fd = OpenRegularFile(path, &why, &st);
    if (fd < 0)
        return Refused(why == RegularFileOpen::NotRegular ? TagRecord::Refusal::NotRegular : TagRecord::Refusal::Missing);
    // Closes the descriptor on every return below. It is declared before the stream and so is
    // destroyed after it.
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};

    const std::string ext = Extension(path);
    const bool length = !(LengthIsScanned(ext) && (unsigned long long)st.st_size > TagLimits::ScannedFormatBytes);
    unsigned char head[3] = {};
    // The head is read only for a stream too long to scan; a short read counts as a refusal.
    if (!length && (pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) || !TagsAreCheap(ext, head, sizeof head)))
        return Refused(TagRecord::Refusal::TooLarge);
    // Opening through the descriptor reaches the file that was checked, even if the path has been
    // replaced since. The last argument asks for read-only access.
    TagLib::FileStream stream(("/proc/self/fd/" + std::to_string(fd)).c_str(), true);
    if (!stream.isOpen())
        return Refused(TagRecord::Refusal::Missing);
    return ReadStream(ext, &stream, length, cover);
}

TagRecord ReadAudioTagBytes(const std::string& ext, const char* data, size_t size, bool cover)
{
    const bool length = size <= TagLimits::ScannedFormatBytes || !LengthIsScanned(ext);
    if (!length && !TagsAreCheap(ext, reinterpret_cast<const unsigned char*>(data), size))
        return Refused(TagRecord::Refusal::TooLarge);
    TagLib::ByteVectorStream stream(TagLib::ByteVector(data, static_cast<unsigned int>(size)));
    return ReadStream(ext, &stream, length, cover);
}

bool ApplyTagReaderLimits()
{
    bool ok = true;
#if !QB_ADDRESS_SANITIZER
    // A sanitized build has mapped terabytes of shadow memory before main: no bound on
    // the address space there.
    ok = LowerLimit(RLIMIT_AS, rlim_t(TagLimits::AddressSpaceBytes), rlim_t(TagLimits::AddressSpaceBytes));
#endif
    // The call stands to the left of ok, so each limit is still attempted after an earlier one has
    // failed.
    ok = LowerLimit(RLIMIT_CPU, rlim_t(TagLimits::CpuSeconds), rlim_t(TagLimits::CpuSeconds)) && ok;
    ok = LowerLimit(RLIMIT_NOFILE, rlim_t(TagLimits::OpenFiles), rlim_t(TagLimits::OpenFiles)) && ok;
    ok = LowerLimit(RLIMIT_CORE, 0, 0) && ok;
    // This limit concerns regular files; records written to a socket or pipe are not affected.
    ok = LowerLimit(RLIMIT_FSIZE, 0, 0) && ok;
    return ok;
}

int ServeTagRequests(int in, int out)
{
    // The parser lives outside the callback because a chunk may end in the middle of a path, and
    // the rest comes with the next one.
    TagRequestParser requests;
    return ServeRequests(in, [&](const char* bytes, size_t size) {
        requests.Feed(bytes, size);
        std::string path;
        while (requests.Next(&path))
        {
            TagRecord record;
            bool memory = false;
            try
            {
                // A leading marker byte asks for the cover and is stripped from the path. An empty
                // path, or the marker alone, is still answered, as missing, so that answers stay
                // in step with requests.
                const bool cover = !path.empty() && path[0] == TagLimits::CoverRequest;
                const std::string file = cover ? path.substr(1) : path;
                record = file.empty() ? Refused(TagRecord::Refusal::Missing) : ReadAudioTags(file, cover);
            }
            catch (const std::bad_alloc&)
            {
                // A new record drops whatever was half filled when memory ran out.
                record = TagRecord();
                record.kind = TagRecord::Kind::OutOfMemory;
                memory = true;
            }
            const std::string answer = FormatTagRecord(record);
            if (!WriteAll(out, answer.data(), answer.size()))
                return 1;
            // The answer is written before stopping, so the other side learns which file was to
            // blame. Paths still waiting in the parser go unanswered, and TagHelper sends them
            // again to a new process.
            if (memory)
                return 3;
        }
        return KeepServing;
    });
}

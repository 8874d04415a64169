#pragma once

// Small audio files made on the spot for the import tests and benchmarks: silent WAV
// files written here, other formats converted from them with sox, tags written with
// TagLib. Nothing is downloaded.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>
#include <taglib/tag.h>
#include <taglib/tfile.h>
#include <taglib/tpropertymap.h>
#include <wx/string.h>

namespace audiofix
{
// A mono 8-bit WAV of silence, `ms` long at 8000 samples a second.
inline bool WriteSilentWav(const wxString& path, int ms)
{
    const uint32_t rate = 8000;
    const uint32_t samples = uint32_t(uint64_t(ms) * rate / 1000);
    std::ofstream out(std::string(path.utf8_str()), std::ios::binary);
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(char(v >> (8 * i)));
    };
    const auto u16 = [&](uint16_t v) {
        out.put(char(v));
        out.put(char(v >> 8));
    };
    out.write("RIFF", 4);
    u32(36 + samples);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate); // bytes a second
    u16(1);    // block align
    u16(8);    // bits a sample
    out.write("data", 4);
    u32(samples);
    const std::string silence(samples, char(0x80));
    out.write(silence.data(), std::streamsize(silence.size()));
    return bool(out);
}

// Converts a WAV into another format by the target's extension (flac, ogg, mp3).
inline bool ConvertWithSox(const wxString& wav, const wxString& target)
{
    const std::string command = "sox -q '" + std::string(wav.utf8_str()) + "' '" + std::string(target.utf8_str()) +
                                "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

struct Tags
{
    const char* title = "";
    const char* artist = "";
    const char* album = "";
    unsigned track = 0;
    const char* disc = "";
};

inline bool WriteTags(const wxString& path, const Tags& tags)
{
    TagLib::FileRef ref(std::string(path.utf8_str()).c_str());
    if (ref.isNull() || !ref.tag())
        return false;
    TagLib::Tag* tag = ref.tag();
    tag->setTitle(TagLib::String(tags.title, TagLib::String::UTF8));
    tag->setArtist(TagLib::String(tags.artist, TagLib::String::UTF8));
    tag->setAlbum(TagLib::String(tags.album, TagLib::String::UTF8));
    tag->setTrack(tags.track);
    if (*tags.disc)
    {
        TagLib::PropertyMap properties = ref.file()->properties();
        properties.replace("DISCNUMBER", TagLib::StringList(TagLib::String(tags.disc)));
        ref.file()->setProperties(properties);
    }
    return ref.save();
}

// The smallest MP4 audio file TagLib reads, `ms` long: a sound track's handler and its
// media header, no samples (sox writes no MP4).
inline bool WriteMinimalM4a(const wxString& path, uint32_t ms)
{
    const auto u32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const auto atom = [&](const char* type, const std::string& payload) {
        return u32(uint32_t(8 + payload.size())) + type + payload;
    };
    const std::string zeros4(4, '\0');
    const std::string mdhd = atom("mdhd", zeros4 + zeros4 + zeros4 + u32(1000) + u32(ms) + std::string(4, '\0'));
    const std::string hdlr = atom("hdlr", zeros4 + zeros4 + "soun" + std::string(12, '\0') + std::string(1, '\0'));
    const std::string bytes =
        atom("ftyp", std::string("M4A ") + zeros4 + "M4A mp42isom") + atom("moov", atom("trak", atom("mdia", mdhd + hdlr)));
    std::ofstream out(std::string(path.utf8_str()), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Embeds pictures in an audio file with TagLib, as taggers do: an ID3v2 APIC frame in an
// MP3, a picture block in a FLAC file, a METADATA_BLOCK_PICTURE comment in an Ogg Vorbis
// file, a covr atom in an MP4 file. `back`, when given, goes first, as a back cover (an
// MP4 file's pictures have no type: there it is left out).
inline bool WriteCover(const wxString& path, const std::string& front, const std::string& back = std::string())
{
    const std::string name(path.utf8_str());
    const std::string ext = name.substr(name.rfind('.') + 1);
    const auto bytes = [](const std::string& b) { return TagLib::ByteVector(b.data(), unsigned(b.size())); };
    const auto flacPicture = [&](const std::string& b, TagLib::FLAC::Picture::Type type) {
        auto* picture = new TagLib::FLAC::Picture;
        picture->setType(type);
        picture->setMimeType("image/jpeg");
        picture->setData(bytes(b));
        return picture;
    };
    if (ext == "mp3")
    {
        TagLib::MPEG::File file(name.c_str());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        for (const auto& [b, type] : {std::pair{back, TagLib::ID3v2::AttachedPictureFrame::BackCover},
                                      std::pair{front, TagLib::ID3v2::AttachedPictureFrame::FrontCover}})
        {
            if (b.empty())
                continue;
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setMimeType("image/jpeg");
            frame->setType(type);
            frame->setPicture(bytes(b));
            tag->addFrame(frame);
        }
        return file.save(TagLib::MPEG::File::ID3v2);
    }
    if (ext == "flac")
    {
        TagLib::FLAC::File file(name.c_str());
        if (!back.empty())
            file.addPicture(flacPicture(back, TagLib::FLAC::Picture::BackCover));
        file.addPicture(flacPicture(front, TagLib::FLAC::Picture::FrontCover));
        return file.save();
    }
    if (ext == "m4a")
    {
        TagLib::MP4::File file(name.c_str());
        if (!file.isValid() || !file.tag())
            return false;
        TagLib::MP4::CoverArtList art;
        art.append(TagLib::MP4::CoverArt(TagLib::MP4::CoverArt::JPEG, bytes(front)));
        file.tag()->setItem("covr", TagLib::MP4::Item(art));
        return file.save();
    }
    if (ext == "ogg")
    {
        TagLib::Ogg::Vorbis::File file(name.c_str());
        if (!back.empty())
            file.tag()->addPicture(flacPicture(back, TagLib::FLAC::Picture::BackCover));
        file.tag()->addPicture(flacPicture(front, TagLib::FLAC::Picture::FrontCover));
        return file.save();
    }
    return false;
}
} // namespace audiofix

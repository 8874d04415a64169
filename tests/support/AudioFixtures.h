#pragma once

// Small audio files made on the spot for the import tests and benchmarks: silent WAV
// files written here, other formats converted from them with sox, tags written with
// TagLib. Nothing is downloaded.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <taglib/fileref.h>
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
} // namespace audiofix

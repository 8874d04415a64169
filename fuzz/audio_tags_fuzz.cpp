// Feeds arbitrary bytes to the audio-tag reading of quillbox-tags, as one of the audio
// formats the import takes (the first byte chooses which). Nothing may crash within
// the helper's limits (audio_tags.options: its memory and its deadline per file), and
// what is read must make a record that reads back the same, with clean capped texts.
#include "tracks/AudioTags.h"
#include "tracks/TagProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const formats[] = {"mp3", "ogg", "oga", "opus", "flac", "m4a", "mp4", "aac", "wav"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string ext = formats[data[0] % (sizeof formats / sizeof formats[0])];
    TagRecord record;
    try
    {
        // Every other input asks for the front cover too.
        record = ReadAudioTagBytes(ext, reinterpret_cast<const char*>(data) + 1, size - 1, data[0] & 0x80);
    }
    catch (const std::bad_alloc&)
    {
        return 0; // the helper answers this with a record of its own
    }
    Check(record.kind == TagRecord::Kind::Read || record.kind == TagRecord::Kind::NotAudio ||
          record.kind == TagRecord::Kind::Refused);
    for (const std::string* text : {&record.title, &record.artist, &record.album})
        Check(CleanTagText(*text) == *text && text->size() <= TagLimits::MaxTextChars * 4);

    const std::string line = FormatTagRecord(record);
    TagRecordParser parser;
    parser.Feed(line.data(), line.size());
    TagRecord back;
    Check(parser.Next(&back) == TagRecordParser::Result::Record);
    Check(!parser.HasPartialRecord());
    Check(back.kind == record.kind && back.refusal == record.refusal && back.title == record.title &&
          back.artist == record.artist && back.album == record.album && back.cover == record.cover);
    Check(record.cover.size() <= TagLimits::MaxCoverBytes);
    if (record.kind == TagRecord::Kind::Read)
        Check(back.lengthMs == record.lengthMs && back.disc == record.disc && back.number == record.number);
    return 0;
}

// Feeds arbitrary bytes to the picture decoding of quillbox-pictures, as a file held at
// a target the first two bytes choose. Every file goes through the checks in front of
// the decoders (format, refused formats, each format's header and size); those read by
// a well-kept library (PNG, JPEG, TIFF) are decoded and reduced as the helper does.
// The framework's own decoders of the other formats are left out: what they do with a
// damaged file is what the helper's process boundary is for. Nothing may crash within
// the helper's limits (picture_decode.options: its memory and its deadline), and the
// answer must read back the same, with no more pixels than the limit.
#include "pictures/PictureDecode.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <wx/debug.h>

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void FrameworkAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    NotePictureAssert();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxSetAssertHandler(FrameworkAssert);
    RegisterPictureFormats();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const wxSize target(data[0] * 16, data[1] * 16);
    // An odd second byte asks for the centre only, between 2:3 and 3:2.
    const PictureCrop crop = (data[1] & 1) ? PictureCrop{{2, 3}, {3, 2}} : PictureCrop();
    const int fd = memfd_create("picture", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    for (size_t done = 2; done < size;)
    {
        const ssize_t written = write(fd, data + done, size - done);
        if (written <= 0)
        {
            close(fd);
            return 0;
        }
        done += size_t(written);
    }
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    lseek(fd, 0, SEEK_SET);
    PictureAnswer answer = ExaminePictureFile(fd, &type);
    wxImage picture;
    const bool decoded = type == wxBITMAP_TYPE_PNG || type == wxBITMAP_TYPE_JPEG || type == wxBITMAP_TYPE_TIFF;
    if (answer.kind == PictureAnswer::Kind::Picture)
    {
        Check(answer.width > 0 && answer.height > 0 && answer.height <= PictureLimits::MaxPixels / answer.width);
        if (!decoded)
        {
            close(fd);
            return 0; // examined only
        }
        lseek(fd, 0, SEEK_SET);
        answer = DecodePictureFile(fd, target, &picture, 1, crop);
    }
    close(fd);
    Check((answer.kind == PictureAnswer::Kind::Picture) == IsValidPicture(picture));

    std::string bytes = FormatPictureAnswer(answer);
    if (picture.IsOk())
    {
        Check(picture.GetWidth() == answer.width && picture.GetHeight() == answer.height);
        // Never larger than needed: at most the held size of a picture no larger than itself.
        Check(HeldPictureSize(picture.GetSize(), target) == picture.GetSize());
        const size_t pixels = size_t(answer.width) * size_t(answer.height);
        bytes.append(reinterpret_cast<const char*>(picture.GetData()), pixels * 3);
        if (answer.alpha)
            bytes.append(reinterpret_cast<const char*>(picture.GetAlpha()), pixels);
    }
    PictureAnswerReader reader;
    Check(reader.Feed(bytes.data(), bytes.size()) == PictureAnswerReader::State::Done);
    const PictureAnswer& back = reader.Answer();
    Check(back.kind == answer.kind && back.failure == answer.failure && back.format == answer.format);
    if (answer.kind == PictureAnswer::Kind::Picture || answer.kind == PictureAnswer::Kind::TooLarge)
        Check(back.width == answer.width && back.height == answer.height && back.alpha == answer.alpha);
    return 0;
}

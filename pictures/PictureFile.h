#pragma once

#include "pictures/AreaReduce.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

// Largest background picture accepted, in pixels: a 100-megapixel photograph takes
// about 400 MB once decoded; anything bigger is refused before it is decoded.
constexpr long long MaxBackgroundPixels = 100000000LL;

// Width and height of a picture file read from its header alone (BMP, PNG, JPEG, GIF,
// TIFF, PNM, PCX, TGA, XPM; the largest picture of an ICO, CUR or ANI file); false when
// the format is none of those or the header is bad.
bool ReadPictureSize(const wxString& path, long long* width, long long* height);

// The size a picture of `original` size is held at so that it still covers `target`:
// reduced with its aspect ratio kept until one side meets its target and the other is
// at least its own; never enlarged. An empty target keeps the original size.
wxSize HeldPictureSize(const wxSize& original, const wxSize& target);

// The part of a picture of `picture` pixels at the proportions `aspect` (width to
// height): its whole width or its whole height, centred.
wxRect CentredCrop(const wxSize& picture, const wxSize& aspect);

// The proportions a picture is kept between when only its centre is wanted: a picture
// wider than `widest` is cut to those proportions, one narrower than `narrowest` to
// those, and one between them is kept whole. Each of the rectangles it may fill then
// takes the same part of the kept picture as of the whole one. Empty: the whole picture.
struct PictureCrop
{
    wxSize narrowest, widest;

    bool IsEmpty() const { return narrowest.x <= 0 || narrowest.y <= 0 || widest.x <= 0 || widest.y <= 0; }
    bool operator==(const PictureCrop& o) const { return narrowest == o.narrowest && widest == o.widest; }
};

// The part of a picture of `picture` pixels that `crop` keeps.
wxRect KeptPicturePart(const wxSize& picture, const PictureCrop& crop);

// A copy of `image` reduced to HeldPictureSize(its size, target); the image itself
// when it is no larger than that.
wxImage ReducePicture(const wxImage& image, const wxSize& target);

// Loads a background picture, first picture of the file, format detected from the data,
// and holds it at HeldPictureSize(its size, target). The picture is decoded by the
// quillbox-pictures helper (pictures/PictureHelper.h), within its limits; JPEG files are
// decoded at a reduced scale where the decoder can. A file that cannot be loaded gets
// the message "Failed to load image from file" with its name and why (it is damaged,
// needs too much memory, took too long, is in a format that is not accepted); a picture
// larger than MaxBackgroundPixels is refused with an error of its own. On failure
// `picture` is empty.
bool LoadBackgroundPicture(const wxString& path, wxImage& picture, const wxSize& target = wxSize());

// One picture of a label to load: its file, the size it is needed at and, when only
// its centre is wanted, the crop; the kept part is decoded and held at the target size
// (HeldPictureSize of the kept part's size).
struct PictureRequest
{
    PictureRequest() = default;
    PictureRequest(const wxString& path_, const wxSize& target_, const PictureCrop& crop_ = PictureCrop())
        : path(path_), target(target_), crop(crop_)
    {
    }

    wxString path;
    wxSize target;
    PictureCrop crop;
};

// Loads several pictures as LoadBackgroundPicture does, several at once; the messages
// come in the order of the requests, as one by one. pictures[i] receives request i; the
// result says which loaded.
std::vector<bool> LoadBackgroundPictures(const std::vector<PictureRequest>& requests, std::vector<wxImage>& pictures);

// What the user sees while pictures are awaited: made when the waiting begins, told how
// far it has come every few hundredths of a second, dropped when it ends. Waiting
// returning false cancels the pictures not yet loaded (they stay empty, without a message).
class PictureWait
{
public:
    virtual ~PictureWait() = default;
    virtual bool Waiting(size_t loaded, size_t total) = 0;
};
using PictureWaitMaker = std::function<std::unique_ptr<PictureWait>()>;
// The program's GUI sets one; without it the loads wait without telling.
void SetPictureWaitMaker(PictureWaitMaker maker);

class PictureReaders;

// The same in two steps, so that other work can go on while the pictures decode: the
// constructor makes the checks and hands the pictures to the helper processes (of
// `readers`, the program's own when null); Finish, called once on the same thread,
// waits for them, reports what did not load and hands the pictures over. Dropped
// unfinished, it ends the processes at work.
class PictureLoad
{
public:
    explicit PictureLoad(std::vector<PictureRequest> requests, PictureReaders* readers = nullptr);
    PictureLoad(const PictureLoad&) = delete;
    PictureLoad& operator=(const PictureLoad&) = delete;
    ~PictureLoad();

    std::vector<bool> Finish(std::vector<wxImage>& pictures);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A loaded picture with pixels: what counts as a slot holding a picture.
bool IsValidPicture(const wxImage& image);

#pragma once

#include <wx/image.h>
#include <wx/string.h>

// Largest background picture accepted, in pixels: a 100-megapixel photograph takes
// about 400 MB once decoded; anything bigger is refused before it is decoded.
constexpr long long MaxBackgroundPixels = 100000000LL;

// Width and height of a picture file read from its header alone (BMP, PNG, JPEG, GIF,
// TIFF, PNM, PCX, TGA, XPM); false when the format is none of those or the header is bad.
bool ReadPictureSize(const wxString& path, long long* width, long long* height);

// Loads a background picture, first picture of the file, format detected from the data.
// The framework reports a file it cannot read; a picture larger than
// MaxBackgroundPixels is refused with an error of its own. On failure `picture` is empty.
bool LoadBackgroundPicture(const wxString& path, wxImage& picture);

// A loaded picture with pixels: what counts as a slot holding a picture.
bool IsValidPicture(const wxImage& image);

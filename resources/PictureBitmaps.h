#pragma once

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

// The compiled-in pictures as bitmaps and icons, for every window that shows one.

// The picture called `name`, or an empty bitmap for unknown names. Decoded once.
wxBitmap PictureBitmap(const wxString& name);
// The frame icon for "INLAY.ICO", or an empty icon for any other name.
wxIcon PictureIcon(const wxString& name);

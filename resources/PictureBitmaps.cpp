#include "resources/PictureBitmaps.h"

#include "resources/Pictures.h"

#include <map>

wxBitmap PictureBitmap(const wxString& name)
{
    // Each label's menu bar shows a dozen of these: decoded once, then shared (a bitmap
    // copy shares its data until one of them is changed). Kept to the end of the run.
    static auto* const decoded = new std::map<wxString, wxBitmap>;
    auto found = decoded->find(name);
    if (found == decoded->end())
    {
        const char* const* xpm = FindPictureXpm(name);
        found = decoded->emplace(name, xpm ? wxBitmap(xpm) : wxNullBitmap).first;
    }
    return found->second;
}

wxIcon PictureIcon(const wxString& name)
{
    if (name != "INLAY.ICO")
        return wxNullIcon;
    static auto* const icon = new wxIcon(FindPictureXpm(name));
    return *icon;
}

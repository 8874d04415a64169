#pragma once

#include <vector>
#include <wx/string.h>

// The pictures compiled into the program, found by the file-style names that menus,
// tools and dialogs use ("new.xpm", "stock_font-16.png", "INLAY.ICO", "Splash.jpg", ...).
// The data is XPM; wrapping it in a bitmap or icon is left to the caller, so this
// table needs no display.

// XPM data of the picture called `name` (exact, case-sensitive), or nullptr.
const char* const* FindPictureXpm(const wxString& name);

// Every name that FindPictureXpm knows, in a fixed order.
const std::vector<wxString>& PictureNames();

#pragma once

#include <algorithm>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>
#include <wx/textctrl.h>

// The style of one entry: font attributes, text colour and alignment.
// A plain value, so the file format, the renderer and the commands can share it
// without asking the native control (GTK entries cannot report rich attributes,
// and a GTK font forgets the family it was created with).
struct FieldStyle
{
    wxString face = "Arial";
    int pointSize = 8;
    wxFontFamily family = wxFONTFAMILY_SWISS;
    wxFontStyle style = wxFONTSTYLE_NORMAL;
    wxFontWeight weight = wxFONTWEIGHT_NORMAL;
    bool underline = false;
    wxColour colour = wxColour(0, 0, 0);
    wxTextAttrAlignment align = wxTEXT_ALIGNMENT_LEFT;

    // The sizes a font is made at. A label file's sizes are held to them on reading, so
    // that what the renderer derives from a size (one point smaller) stays in range.
    static constexpr int MinPointSize = 1;
    static constexpr int MaxPointSize = 400;

    // Default of the track entries (left) and of the title and details (centred).
    static FieldStyle Track() { return FieldStyle(); }
    static FieldStyle Header()
    {
        FieldStyle s;
        s.align = wxTEXT_ALIGNMENT_CENTRE;
        return s;
    }

    // The font this style stands for, at the given point size, held to the sizes above.
    wxFont MakeFont(int size) const
    {
        return wxFont(wxFontInfo(std::clamp(size, MinPointSize, MaxPointSize))
                          .Family(family)
                          .FaceName(face)
                          .Style(style)
                          .Weight(weight)
                          .Underlined(underline));
    }

    bool operator==(const FieldStyle& o) const
    {
        return face == o.face && pointSize == o.pointSize && family == o.family &&
               style == o.style && weight == o.weight && underline == o.underline &&
               colour == o.colour && align == o.align;
    }
    bool operator!=(const FieldStyle& o) const { return !(*this == o); }
};

#pragma once

// What the GTK entry of a field shows, read back from GTK itself: the entry's font and
// the text attributes that carry the field's style on screen.

#include "editor/EntryField.h"

#include <gtk/gtk.h>
#include <wx/colour.h>
#include <wx/string.h>

namespace guitest
{
struct ShownStyle
{
    bool hasFont = false;
    wxString family;
    int points = 0;
    int weight = PANGO_WEIGHT_NORMAL;
    PangoStyle slant = PANGO_STYLE_NORMAL;
    bool underline = false;
    bool hasColour = false;
    wxColour colour;
    // Every attribute covers the whole text, so text typed later takes it too.
    bool wholeText = true;
};

inline void ReadFont(const PangoFontDescription* desc, ShownStyle* shown)
{
    shown->hasFont = true;
    shown->family = wxString::FromUTF8(pango_font_description_get_family(desc));
    shown->points = pango_font_description_get_size(desc) / PANGO_SCALE;
    shown->weight = pango_font_description_get_weight(desc);
    shown->slant = pango_font_description_get_style(desc);
}

// The entry's own font, which its text shows where no font attribute says otherwise.
inline ShownStyle EntryFontOf(const EntryField* field)
{
    ShownStyle shown;
    GtkStyleContext* context = gtk_widget_get_style_context(field->GetHandle());
    PangoFontDescription* desc = nullptr;
    gtk_style_context_get(context, gtk_style_context_get_state(context), "font", &desc, nullptr);
    if (desc)
    {
        ReadFont(desc, &shown);
        pango_font_description_free(desc);
    }
    return shown;
}

inline ShownStyle ShownStyleOf(const EntryField* field)
{
    ShownStyle shown = EntryFontOf(field);
    PangoAttrList* list = gtk_entry_get_attributes(GTK_ENTRY(field->GetHandle()));
    if (!list)
        return shown;
    GSList* attributes = pango_attr_list_get_attributes(list);
    for (GSList* node = attributes; node; node = node->next)
    {
        auto* attribute = static_cast<PangoAttribute*>(node->data);
        if (attribute->start_index != 0 || attribute->end_index != G_MAXUINT)
            shown.wholeText = false;
        switch (attribute->klass->type)
        {
        case PANGO_ATTR_FONT_DESC:
            ReadFont(reinterpret_cast<PangoAttrFontDesc*>(attribute)->desc, &shown);
            break;
        case PANGO_ATTR_UNDERLINE:
            shown.underline = reinterpret_cast<PangoAttrInt*>(attribute)->value != PANGO_UNDERLINE_NONE;
            break;
        case PANGO_ATTR_FOREGROUND:
        {
            const PangoColor& c = reinterpret_cast<PangoAttrColor*>(attribute)->color;
            shown.hasColour = true;
            shown.colour = wxColour(c.red >> 8, c.green >> 8, c.blue >> 8);
            break;
        }
        default:
            break;
        }
        pango_attribute_destroy(attribute);
    }
    g_slist_free(attributes);
    return shown;
}
} // namespace guitest

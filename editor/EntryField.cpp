#include "editor/EntryField.h"

#include <algorithm>
#include <wx/dcclient.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>

namespace
{
// The theme's entries are about 34 pixels high; 74 of them would need a very tall
// window, so the editor's fields drop the extra padding.
void MakeCompact(GtkWidget* entry)
{
    static GtkCssProvider* const provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "entry { min-height: 0; padding-top: 2px; padding-bottom: 2px; }", -1,
                                        nullptr);
        return css;
    }();
    gtk_style_context_add_provider(gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}
} // namespace
#endif

EntryField::EntryField(wxWindow* parent, wxWindowID id, long style, const FieldStyle& initial)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "text")
{
#ifdef __WXGTK__
    MakeCompact(GetHandle());
#endif
    SetFieldStyle(initial);
    // One height for every field, tall enough for the largest entry font (12 points),
    // so the rows of the two lists stay level.
    static const int rowHeight = [this] {
        wxClientDC dc(this);
        dc.SetFont(MakeFont(FieldStyle(), 12));
        return dc.GetCharHeight() + 8;
    }();
    SetMinSize(wxSize(-1, rowHeight));
    SetSize(wxSize(-1, rowHeight));
}

wxFont EntryField::MakeFont(const FieldStyle& style, int pointSize)
{
    // A hand-edited file may ask for any size; the style keeps it, the font gets a usable one.
    return wxFont(wxFontInfo(std::clamp(pointSize, 1, 400))
                      .Family(style.family)
                      .FaceName(style.face)
                      .Style(style.style)
                      .Weight(style.weight)
                      .Underlined(style.underline));
}

void EntryField::SetFieldStyle(const FieldStyle& style)
{
    m_style = style;
    SetFont(MakeFont(style, style.pointSize));
    // Black entries keep the theme's text colour: every colour set on a GTK widget costs a
    // style sheet of its own, and a label is mostly black text. (Setting the colour a
    // window already has does nothing.)
    SetForegroundColour(style.colour.IsOk() && style.colour != wxColour(0, 0, 0) ? style.colour : wxColour());

    long alignFlag = wxTE_LEFT;
    if (style.align == wxTEXT_ALIGNMENT_CENTRE)
        alignFlag = wxTE_CENTRE;
    else if (style.align == wxTEXT_ALIGNMENT_RIGHT)
        alignFlag = wxTE_RIGHT;
    const long flags = GetWindowStyleFlag() & ~(wxTE_LEFT | wxTE_CENTRE | wxTE_RIGHT);
    if ((GetWindowStyleFlag() & (wxTE_CENTRE | wxTE_RIGHT)) != alignFlag)
        SetWindowStyleFlag(flags | alignFlag);
    Refresh();
}

void EntryField::SetEntryText(const wxString& text)
{
    ChangeValue(text);
    DiscardEdits();
}

void EntryField::DoSetValue(const wxString& value, int flags)
{
    // Known before the change event goes out, so that the event is not taken for typing.
    m_knownText = value;
    wxTextCtrl::DoSetValue(value, flags);
}

bool EntryField::TakeTypedChange(wxString* before)
{
    wxString now = GetValue();
    if (now == m_knownText)
        return false;
    *before = m_knownText;
    m_knownText = std::move(now);
    return true;
}

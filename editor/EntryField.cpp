#include "editor/EntryField.h"

#include <algorithm>
#include <wx/dcclient.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#include <wx/fontutil.h>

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

// An entry looks for a password character its font can show (shaping several candidates)
// each time its style or state changes, e.g. on every enable and disable. The fields
// never hide their text, so the character found at creation is kept.
void KeepInvisibleChar(GtkWidget* entry)
{
    gtk_entry_set_invisible_char(GTK_ENTRY(entry), gtk_entry_get_invisible_char(GTK_ENTRY(entry)));
}

// The style as text attributes of the entry. A font or colour set on the window would
// cost each field a style sheet of its own (slow to apply) and cannot underline. Every
// attribute keeps its default range, the whole text, so typed text takes it too.
void ShowAttributes(GtkWidget* entry, const FieldStyle& style)
{
    // The editor's own font is the entry's font already (see MDIChild), so a field in it
    // needs no attributes; setting them costs an entry a fresh text layout.
    FieldStyle plain;
    plain.align = style.align;
    if (style == plain)
    {
        if (gtk_entry_get_attributes(GTK_ENTRY(entry)))
            gtk_entry_set_attributes(GTK_ENTRY(entry), nullptr);
        return;
    }
    PangoAttrList* attributes = pango_attr_list_new();
    const wxFont font = EntryField::MakeFont(style, style.pointSize);
    pango_attr_list_insert(attributes, pango_attr_font_desc_new(font.GetNativeFontInfo()->description));
    if (style.underline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    // Black is left to the theme, so disabled and selected text keep the theme's colours.
    if (style.colour.IsOk() && style.colour != *wxBLACK)
        pango_attr_list_insert(attributes, pango_attr_foreground_new(style.colour.Red() * 257,
                                                                     style.colour.Green() * 257,
                                                                     style.colour.Blue() * 257));
    gtk_entry_set_attributes(GTK_ENTRY(entry), attributes);
    pango_attr_list_unref(attributes);
}

// A file manager offers dragged files as text/uri-list and their addresses as text; the
// entry would take the text and type the addresses in. Files are labels to open, so the
// entry lets such a drag pass on to the windows behind it, whose drop target opens them.
// Text dragged from anywhere else still goes into the entry.
gboolean PassFilesOn(GtkWidget* entry, GdkDragContext* context, gint, gint, guint, gpointer signal)
{
    const GdkAtom files = gdk_atom_intern_static_string("text/uri-list");
    for (GList* node = gdk_drag_context_list_targets(context); node; node = node->next)
        if (GDK_POINTER_TO_ATOM(node->data) == files)
        {
            g_signal_stop_emission_by_name(entry, static_cast<const char*>(signal));
            return FALSE;
        }
    return FALSE;
}

void PassFileDragsOn(GtkWidget* entry)
{
    static const char motion[] = "drag-motion";
    static const char drop[] = "drag-drop";
    for (const char* signal : {motion, drop})
        g_signal_connect(entry, signal, G_CALLBACK(PassFilesOn), const_cast<char*>(signal));
}
} // namespace
#endif

namespace
{
// Fields hold 8 to 12 points from the font dialog; a file may ask for more.
constexpr int LargestCommonSize = 12;

int RowHeightFor(wxWindow* window, int pointSize)
{
    wxClientDC dc(window);
    dc.SetFont(EntryField::MakeFont(FieldStyle(), pointSize));
    return dc.GetCharHeight() + 8;
}

// The width every field asks for (they all have the editor's font), once the first
// field has told it. Created at a known size, a field is spared the toolkit's size
// query, which styles the new entry ahead of time; that is a good part of the cost of
// making 74 of them.
wxSize& FieldSize()
{
    static wxSize size = wxDefaultSize;
    return size;
}
} // namespace

EntryField::EntryField(wxWindow* parent, wxWindowID id, long style, const FieldStyle& initial)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, FieldSize(), style, wxDefaultValidator, "text")
{
#ifdef __WXGTK__
    KeepInvisibleChar(GetHandle());
    MakeCompact(GetHandle());
    PassFileDragsOn(GetHandle());
#endif
    if (FieldSize() == wxDefaultSize)
        FieldSize() = wxSize(GetBestSize().x, RowHeight(this));
    SetFieldStyle(initial);
}

void EntryField::SetAccessibleName(const wxString& name)
{
#ifdef __WXGTK__
    // The framework has no accessibility support on this platform: the name goes to the
    // entry's own accessible object, which the desktop's accessibility bus reads.
    if (AtkObject* accessible = gtk_widget_get_accessible(GetHandle()))
        atk_object_set_name(accessible, name.utf8_str());
#else
    SetName(name);
#endif
}

int EntryField::RowHeight(wxWindow* window)
{
    // One height for every field, tall enough for the largest common entry font, so
    // the rows of the two lists stay level.
    static const int height = RowHeightFor(window, LargestCommonSize);
    return height;
}

wxFont EntryField::MakeFont(const FieldStyle& style, int pointSize)
{
    return style.MakeFont(pointSize);
}

void EntryField::SetFieldStyle(const FieldStyle& style)
{
    m_style = style;
#ifdef __WXGTK__
    ShowAttributes(GetHandle(), style);
#else
    SetFont(MakeFont(style, style.pointSize));
    SetForegroundColour(style.colour.IsOk() && style.colour != *wxBLACK ? style.colour : wxColour());
#endif

    // The height follows the field's own font only past the common sizes.
    const int height = style.pointSize > LargestCommonSize
                           ? RowHeightFor(this, std::min(style.pointSize, FieldStyle::MaxPointSize))
                           : RowHeight(this);
    if (GetMinSize().y != height)
    {
        SetMinSize(wxSize(FieldSize().x, height));
        SetSize(wxSize(-1, height));
        if (GetContainingSizer())
        {
            // Already laid out: let the panel make room (only sizes past 12 points change it).
            GetParent()->FitInside();
            GetParent()->Layout();
        }
    }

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
#ifdef __WXGTK__
    // The text in one go, caret at the start: the framework clears, inserts and then
    // moves the caret, and the entry lays its text out anew for each of these steps.
    DiscardEdits();
    if (value != GetValue())
    {
        EventsSuppressor noEvents(this);
        gtk_entry_set_text(GTK_ENTRY(GetHandle()), value.utf8_str());
    }
    if (flags & SetValue_SendEvent)
        SendTextUpdatedEventIfAllowed();
#else
    wxTextCtrl::DoSetValue(value, flags);
#endif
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

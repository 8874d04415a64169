#include "editor/EntryField.h"

#include <algorithm>

EntryField::EntryField(wxWindow* parent, wxWindowID id, long style, const FieldStyle& initial)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "text")
{
    SetFieldStyle(initial);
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
    SetForegroundColour(style.colour.IsOk() ? style.colour : wxColour(0, 0, 0));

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

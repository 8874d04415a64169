#include "editor/EntryField.h"

EntryField::EntryField(wxWindow* parent, wxWindowID id, long style, const FieldStyle& initial)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "text")
{
    SetFieldStyle(initial);
}

wxFont EntryField::MakeFont(const FieldStyle& style, int pointSize)
{
    wxFont font(wxFontInfo(pointSize > 0 ? pointSize : 1)
                    .Family(style.family)
                    .FaceName(style.face)
                    .Style(style.style)
                    .Weight(style.weight)
                    .Underlined(style.underline));
    if (pointSize <= 0)
        font.SetPointSize(pointSize);
    return font;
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

/*
 * Lets the user change one FieldStyle through a set of controls and hands the result back as a new
 * value. The constructor fills the controls from the initial style; GetFieldStyle reads them over
 * a copy of that style, so whatever has no control passes through. The stored initial style also
 * shows whether the face, the weight or the slant was changed.
 */
#include "editor/FontStyleDialog.h"

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontenum.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
wxArrayString SortedFaces(const wxString& current)
{
    wxArrayString faces = wxFontEnumerator::GetFacenames();
    // A label may name a face that is not installed here. Adding it lets the dialog show it and
    // return it, instead of replacing it with another.
    if (faces.Index(current, false) == wxNOT_FOUND)
        faces.Add(current);
    faces.Sort([](const wxString& a, const wxString& b) { return a.CmpNoCase(b); });
    return faces;
}
} // namespace

FontStyleDialog::FontStyleDialog(wxWindow* parent, const FieldStyle& initial)
    : wxDialog(parent, wxID_ANY, _("Font")), m_initial(initial)
{
    auto* grid = new wxFlexGridSizer(2, 5, 8);
    grid->AddGrowableCol(1);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Face:")), 0, wxALIGN_CENTER_VERTICAL);
    const wxArrayString faces = SortedFaces(initial.face);
    m_face = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, faces);
    // SortedFaces has ensured a match, ignoring case, and the choice keeps the order of the array,
    // so the index is also the position to select.
    m_face->SetSelection(faces.Index(initial.face, false));
    grid->Add(m_face, 1, wxEXPAND);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Size:")), 0, wxALIGN_CENTER_VERTICAL);
    m_size = new wxChoice(this, wxID_ANY);
    for (int size = MinSize; size <= MaxSize; ++size)
        m_size->Append(wxString::Format("%d", size));
    // Position 0 stands for MinSize: 10 points selects position 2, while 20 points is held to 12
    // and selects position 4.
    m_size->SetSelection(std::clamp(initial.pointSize, MinSize, MaxSize) - MinSize);
    grid->Add(m_size, 0);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Colour:")), 0, wxALIGN_CENTER_VERTICAL);
    // An unset colour is shown as black, and GetFieldStyle then returns black. EntryField treats
    // the two alike.
    m_colour = new wxColourPickerCtrl(this, wxID_ANY, initial.colour.IsOk() ? initial.colour : *wxBLACK);
    grid->Add(m_colour, 0);

    auto* attributes = new wxBoxSizer(wxHORIZONTAL);
    m_bold = new wxCheckBox(this, wxID_ANY, _("Bold"));
    m_bold->SetValue(initial.weight == wxFONTWEIGHT_BOLD);
    m_italic = new wxCheckBox(this, wxID_ANY, _("Italic"));
    // A slanted style ticks this box just as a true italic does.
    m_italic->SetValue(initial.style != wxFONTSTYLE_NORMAL);
    m_underline = new wxCheckBox(this, wxID_ANY, _("Underline"));
    m_underline->SetValue(initial.underline);
    for (wxCheckBox* box : {m_bold, m_italic, m_underline})
        attributes->Add(box, 0, wxRIGHT, 10);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    top->Add(attributes, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    // The dialog takes its size from the finished layout before it is centred, since centring
    // depends on that size.
    SetSizerAndFit(top);
    CentreOnParent();
}

FieldStyle FontStyleDialog::GetFieldStyle() const
{
    FieldStyle style = m_initial;
    if (m_face->GetSelection() != wxNOT_FOUND)
        style.face = m_face->GetStringSelection();
    if (style.face != m_initial.face)
    {
        // The old family belonged to the old face. GTK reports Arial as the default family,
        // while a label file knows it as the swiss one.
        style.family = style.face.IsSameAs("Arial", false)
                           ? wxFONTFAMILY_SWISS
                           : wxFont(wxFontInfo(style.pointSize).FaceName(style.face)).GetFamily();
    }
    // Undoes the offset used in the constructor: position 2 is 10 points again. This relies on a
    // size being selected, which the constructor sees to.
    style.pointSize = MinSize + m_size->GetSelection();
    // A box left as it started keeps the original value (a light weight, a slant).
    if (m_bold->GetValue() != (m_initial.weight == wxFONTWEIGHT_BOLD))
        style.weight = m_bold->GetValue() ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
    if (m_italic->GetValue() != (m_initial.style != wxFONTSTYLE_NORMAL))
        style.style = m_italic->GetValue() ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL;
    // Underline is only on or off, with no finer value to preserve, so it needs no comparison with
    // the initial style.
    style.underline = m_underline->GetValue();
    style.colour = m_colour->GetColour();
    return style;
}

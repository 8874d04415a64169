#pragma once

#include "label/FieldStyle.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;

// Face, size (8 to 12 points), bold, italic, underline and text colour of one entry
// in one dialog: GTK's own font dialog has no colour and ignores a size range.
class FontStyleDialog : public wxDialog
{
public:
    FontStyleDialog(wxWindow* parent, const FieldStyle& initial);

    // The initial style with the dialog's choices applied; the alignment is kept.
    FieldStyle GetFieldStyle() const;

    wxChoice* GetFaceChoice() const { return m_face; }
    wxChoice* GetSizeChoice() const { return m_size; }
    wxCheckBox* GetBoldBox() const { return m_bold; }
    wxCheckBox* GetItalicBox() const { return m_italic; }
    wxCheckBox* GetUnderlineBox() const { return m_underline; }
    wxColourPickerCtrl* GetColourPicker() const { return m_colour; }

    static constexpr int MinSize = 8;
    static constexpr int MaxSize = 12;

private:
    FieldStyle m_initial;
    wxChoice* m_face = nullptr;
    wxChoice* m_size = nullptr;
    wxCheckBox* m_bold = nullptr;
    wxCheckBox* m_italic = nullptr;
    wxCheckBox* m_underline = nullptr;
    wxColourPickerCtrl* m_colour = nullptr;
};

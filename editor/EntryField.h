#pragma once

#include "label/FieldStyle.h"

#include <wx/textctrl.h>

// One entry of a label: a single-line text field that keeps the entry's FieldStyle
// and shows it natively (GTK entries cannot hold rich-text attributes; the style is
// shown as text attributes of the entry instead).
class EntryField : public wxTextCtrl
{
public:
    EntryField(wxWindow* parent, wxWindowID id, long style, const FieldStyle& initial);

    const FieldStyle& GetFieldStyle() const { return m_style; }
    void SetFieldStyle(const FieldStyle& style);

    // What a screen reader announces for the field ("Front, left list, row 3").
    void SetAccessibleName(const wxString& name);

    // A text the program sets is not an edit: the field's edit mark is left clean.
    void SetEntryText(const wxString& text);

    // After a text change event: true when the user changed the text (typing, or GTK's
    // own cut, paste and delete), with the text it had before. A text set by the program
    // (SetValue, ChangeValue, the validators) is not reported.
    bool TakeTypedChange(wxString* before);

    // The font a FieldStyle stands for, at the given point size.
    static wxFont MakeFont(const FieldStyle& style, int pointSize);

    // The height of a field row in the editor (fields in very large sizes are taller).
    static int RowHeight(wxWindow* window);

protected:
    void DoSetValue(const wxString& value, int flags) override;

private:
    FieldStyle m_style;
    wxString m_knownText; // the text as last set by the program or seen after typing
};

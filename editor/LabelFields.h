#pragma once

#include "label/FieldStyle.h"

#include <wx/string.h>

class MDIChild;

// A label document's reach into the entry fields of the editor frame that shows it:
// the fields hold the entries' styles and their edit marks. The frame implements it,
// and this is all of the editor the document includes.
class LabelFields
{
public:
    // The frame these fields are in.
    virtual MDIChild* GetFieldsFrame() = 0;

    // True when a field holds an edit; marks all fields as edited or takes the marks off.
    virtual bool IsAnyFieldEdited() const = 0;
    virtual void MarkFieldsEdited(bool edited) = 0;
    // Brings the frame's title in line with the label's modified state.
    virtual void ShowModifiedState() = 0;

    // The fields' texts into the document's content and back (the frame's validators).
    virtual bool TakeFieldTexts() = 0;
    virtual bool ShowFieldTexts() = 0;

    virtual const FieldStyle& GetEntryStyle(int entry) const = 0;
    virtual void SetEntryStyle(int entry, const FieldStyle& style) = 0;
    virtual wxString GetEntryValue(int entry) const = 0;

protected:
    ~LabelFields() = default;
};

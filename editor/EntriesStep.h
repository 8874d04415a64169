#pragma once

#include "label/FieldStyle.h"
#include "label/LabelHistory.h"

#include <memory>
#include <vector>
#include <wx/cmdproc.h>

class EntryField;
class LabelDocument;

// Several entries of a label changed as one undo step: their texts, styles and edit
// marks. Name the new values (each entry's old ones are read from its field when it is
// first named), then Submit the step to the label's history, which applies it:
//
//     auto* step = new EntriesStep(doc, _("Import"));
//     step->SetText(Entry::FrontLeft(0), "Intro");
//     doc->GetHistory()->Submit(step);
//
// A step that changes no text and no style applies its edit marks and is not kept.
class EntriesStep : public wxCommand
{
public:
    EntriesStep(LabelDocument* doc, const wxString& name);

    void SetText(int entry, const wxString& text, bool markEdited = true);
    // The same, for a caller that has read the entry's present text already.
    void SetText(int entry, const wxString& presentText, const wxString& text, bool markEdited);
    void SetStyle(int entry, const FieldStyle& style, bool markEdited = true);

    bool Do() override;
    bool Undo() override;

private:
    struct Value
    {
        wxString text;
        FieldStyle style;
        bool edited = false;
    };
    struct Change
    {
        int entry;
        Value before;
        Value after;
    };

    Change& ChangeOf(int entry, const wxString* presentText = nullptr);
    void Apply(bool after);

    LabelDocument* m_doc;
    std::vector<Change> m_changes;
};

// Several steps as one: done in order, undone in reverse; kept when any of them changed
// something.
class StepGroup : public wxCommand
{
public:
    explicit StepGroup(const wxString& name) : wxCommand(true, name) {}
    void Add(wxCommand* step) { m_steps.emplace_back(step); }

    bool Do() override;
    bool Undo() override;

private:
    std::vector<std::unique_ptr<wxCommand>> m_steps;
};

// One burst of typing in one entry field: the text before the burst and after it.
// The text is in the field already when the step is first done.
class TypingStep : public BurstStep
{
public:
    TypingStep(LabelDocument* doc, int entry, const wxString& before, const wxString& after);

    bool Do() override;
    bool Undo() override;
    bool Continue(const BurstStep& next) override;

private:
    void Show(const wxString& text);

    LabelDocument* m_doc;
    int m_entry;
    wxString m_before;
    wxString m_after;
};

// The label whose editor holds `field`, and the field's entry index; null when the field
// is not an entry of an open label.
LabelDocument* LabelOfField(const EntryField* field, int* entry);

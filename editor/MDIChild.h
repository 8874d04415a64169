#pragma once

#include "editor/LabelFields.h"
#include "label/LabelRecord.h"

#include <array>
#include <functional>
#include <vector>
#include <wx/docmdi.h>

struct EntryText;

class EntryField;
class LabelDocument;
class wxChildFocusEvent;
class wxIdleEvent;
class wxKeyEvent;
class wxMenu;
class wxMenuEvent;
class wxMouseEvent;
class wxScrolledWindow;

// The editor frame of one label: its own menu bar and the 74 entry fields.
class MDIChild : public wxDocMDIChildFrame, public LabelFields
{
public:
    MDIChild(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id, const wxString& title,
             const wxPoint& pos, const wxSize& size, long style);

    // Field of entry e (0..73), the one with window id 10000 + e.
    EntryField* Field(int entry) const { return m_fields[entry]; }
    const std::array<EntryField*, Entry::Count>& Fields() const { return m_fields; }
    wxMenu* GetOptionsMenu() const { return m_optionsMenu; }
    wxMenu* GetFileMenu() const { return m_fileMenu; }
    wxMenu* GetEditMenu() const { return m_editMenu; }

    // The label is closing: typing no longer goes into its history, which no longer
    // names its steps in this frame's Edit menu.
    void DetachHistory();
    wxScrolledWindow* GetPanel() const { return m_panel; }

    // Gives the focus to entry e's field and scrolls it into view.
    void FocusEntry(int entry);

    // Menu help goes to the main frame's status bar: this frame has none.
    void DoGiveHelp(const wxString& text, bool show) override;

    // What the label's document reaches of the fields.
    MDIChild* GetFieldsFrame() override { return this; }
    bool IsAnyFieldEdited() const override;
    void MarkFieldsEdited(bool edited) override;
    void ShowModifiedState() override;
    bool TakeFieldTexts() override { return TransferDataFromWindow(); }
    bool ShowFieldTexts() override { return TransferDataToWindow(); }
    const FieldStyle& GetEntryStyle(int entry) const override;
    void SetEntryStyle(int entry, const FieldStyle& style) override;
    wxString GetEntryValue(int entry) const override;

    // Writes several entries as one change (an import): each field keeps its style, and
    // the fields whose text changes count as edited. Returns whether anything changed.
    bool SetEntries(const std::vector<EntryText>& entries);
    // The same as the undo step `name`, with the front picture loaded from `frontPicture`
    // when it is given (a picture that cannot be loaded is reported and left out).
    bool SetEntries(const std::vector<EntryText>& entries, const wxString& name, const wxString& frontPicture);

private:
    void BuildEditorControls();
    void AddColumn(wxWindow* panel, wxSizer* block, int firstEntry);
    void OnEntryText(wxCommandEvent& event);
    void OnEntryFocusLost(wxFocusEvent& event);
    int FocusedEntry() const;
    void ScrollIntoView(wxWindow* field);

    void OnCharHook(wxKeyEvent& event);
    void OnChildFocus(wxChildFocusEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMenuHighlight(wxMenuEvent& event);
    void OnIdle(wxIdleEvent& event);

    wxMenu* m_optionsMenu = nullptr;
    std::array<EntryField*, Entry::Count> m_fields{};
    wxMenu* m_fileMenu = nullptr;
    wxMenu* m_editMenu = nullptr;
    LabelDocument* m_label = nullptr; // null once the label closes
    wxScrolledWindow* m_panel = nullptr;
};

// The styles of `frame`'s fields, entry by entry, for drawing the card; without a frame
// (or a field) the default styles are drawn.
std::function<const FieldStyle*(int entry)> FieldStylesOf(const MDIChild* frame);

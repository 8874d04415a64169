#pragma once

#include "document/LabelRecord.h"

#include <array>
#include <vector>
#include <wx/docmdi.h>

struct EntryText;

class EntryField;
class wxMenu;
class wxScrolledWindow;

// The editor frame of one label: its own menu bar and the 74 entry fields.
class MDIChild : public wxDocMDIChildFrame
{
public:
    MDIChild(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id, const wxString& title,
             const wxPoint& pos, const wxSize& size, long style);

    // Field of entry e (0..73), the one with window id 10000 + e.
    EntryField* Field(int entry) const { return m_fields[entry]; }
    const std::array<EntryField*, Entry::Count>& Fields() const { return m_fields; }
    wxMenu* GetOptionsMenu() const { return m_optionsMenu; }
    wxMenu* GetFileMenu() const { return m_fileMenu; }

    // Writes several entries as one change (an import): each field keeps its style, and
    // the fields whose text changes count as edited. Returns whether anything changed.
    bool SetEntries(const std::vector<EntryText>& entries);

private:
    void BuildEditorControls();
    void AddColumn(wxWindow* panel, wxSizer* block, int firstEntry);

    wxMenu* m_optionsMenu = nullptr;
    std::array<EntryField*, Entry::Count> m_fields{};
    wxMenu* m_fileMenu = nullptr;
};

#include "editor/MDIChild.h"

#include "app/LabelMenus.h"
#include "app/MainWindow.h"
#include "app/QuillboxApp.h"
#include "document/LabelDocument.h"
#include "document/TrackList.h"
#include "editor/EntryField.h"

#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/valtext.h>

namespace
{
bool StartsDisabled(int entry)
{
    // Back rows 5..17: a new label has the normal size.
    const int row = (entry - 2) % Entry::Rows;
    return entry >= Entry::BackLeft(0) && row >= 5;
}
} // namespace

MDIChild::MDIChild(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    wxDocMDIChildFrame::Create(doc, view, parent, id, title, pos, size, style, "frame");
    SetFont(wxFont(wxFontInfo(8).Family(wxFONTFAMILY_SWISS).FaceName("Arial")));
    BuildEditorControls();
    SetIcon(MainWindow::IconByName("INLAY.ICO"));
}

void MDIChild::AddColumn(wxWindow* panel, wxSizer* block, int firstEntry)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    block->Add(column, 1, wxALL, 2);
    for (int row = 0; row < Entry::Rows; ++row)
    {
        const int entry = firstEntry + row;
        auto* field = new EntryField(panel, Entry::Id(entry), wxTE_RICH, FieldStyle::Track());
        if (StartsDisabled(entry))
            field->Disable();
        column->Add(field, 0, wxEXPAND | wxALL, 0);
        m_fields[entry] = field;
    }
}

void MDIChild::BuildEditorControls()
{
    SetMenuBar(BuildLabelMenuBar(MenuBarKind::Editor, &m_fileMenu, &m_optionsMenu));

    auto* panel = new wxScrolledWindow(this, 10077, wxDefaultPosition, wxDefaultSize,
                                       wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER, "panel");
    panel->SetScrollbars(1, 1, 0, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);

    auto* header = new wxGridSizer(0, 2, 0, 0);
    top->Add(header, 0, wxEXPAND | wxALL, 2);
    for (int entry : {Entry::Title, Entry::Details})
    {
        auto* field = new EntryField(panel, Entry::Id(entry), wxTE_RICH | wxSUNKEN_BORDER, FieldStyle::Header());
        header->Add(field, 0, wxEXPAND | wxALL, 5);
        m_fields[entry] = field;
    }
    top->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 5);

    for (int firstLeft : {Entry::FrontLeft(0), Entry::BackLeft(0)})
    {
        auto* block = new wxBoxSizer(wxHORIZONTAL);
        top->Add(block, 0, wxEXPAND | wxALL, 3);
        AddColumn(panel, block, firstLeft);
        block->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
                   0, wxEXPAND | wxALL, 1);
        AddColumn(panel, block, firstLeft + Entry::Rows);
    }
    panel->FitInside();

    for (EntryField* field : m_fields)
        field->DiscardEdits();

    auto* doc = wxStaticCast(GetDocument(), LabelDocument);
    for (int entry = 0; entry < Entry::Count; ++entry)
        m_fields[entry]->SetValidator(wxTextValidator(wxFILTER_NONE, &doc->content.EntryText(entry)));

    wxDocManager* manager = wxGetApp().GetDocManager();
    manager->FileHistoryUseMenu(m_fileMenu);
    manager->FileHistoryAddFilesToMenu(m_fileMenu);
}

bool MDIChild::SetEntries(const std::vector<EntryText>& entries)
{
    bool changed = false;
    for (const EntryText& entry : entries)
    {
        if (entry.entry < 0 || entry.entry >= Entry::Count)
            continue;
        EntryField* field = m_fields[entry.entry];
        if (field->GetValue() == entry.text)
            continue;
        field->SetEntryText(entry.text);
        field->MarkDirty();
        changed = true;
    }
    return changed;
}

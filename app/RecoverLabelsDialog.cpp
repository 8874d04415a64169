/*
 * Shows the snapshots it is given in a check list, one row each, with a note on why a row may be
 * unwanted, and ends with one of three answers. The constructor fills the rows, sets the starting
 * ticks, sizes the columns and wires the buttons. The dialog opens and deletes nothing itself: the
 * caller reads the ticks back by row number after ShowModal. Row i is snapshot i, so sorting or
 * filtering the list would act on the wrong snapshots.
 */
#include "app/RecoverLabelsDialog.h"

#include <algorithm>
#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>

RecoverLabelsDialog::RecoverLabelsDialog(wxWindow* parent, const std::vector<FoundSnapshot>& snapshots)
    : wxDialog(parent, wxID_ANY, _("Recover Labels"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_ANY,
                              _("Quillbox ended while these labels had unsaved changes.\n"
                                "Recover opens the ticked labels as they were; their files stay as they are "
                                "until you save.")),
             0, wxALL, 10);

    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(620, 180), wxLC_REPORT | wxLC_SINGLE_SEL);
    // CheckItem and IsItemChecked work only once check boxes are enabled, so this comes before the
    // rows.
    m_list->EnableCheckBoxes(true);
    // Appended in the order of the Column enum, whose values serve as column indexes.
    m_list->AppendColumn(_("Label"), wxLIST_FORMAT_LEFT, 150);
    m_list->AppendColumn(_("Folder"), wxLIST_FORMAT_LEFT, 200);
    m_list->AppendColumn(_("Last change"), wxLIST_FORMAT_LEFT, 140);
    m_list->AppendColumn("", wxLIST_FORMAT_LEFT, 220);
    // With snapshots of files x, y and x again, row 0 finds row 2 and counts as having a newer
    // copy; rows 1 and 2 find none.
    for (size_t i = 0; i < snapshots.size(); ++i)
    {
        const FoundSnapshot& snapshot = snapshots[i];
        const RecoveryInfo& info = snapshot.info;
        // Oldest first: a later snapshot of the same file (another instance's) is newer.
        const bool newerListed =
            !info.file.empty() && std::any_of(snapshots.begin() + i + 1, snapshots.end(),
                                              [&](const FoundSnapshot& other) { return other.info.file == info.file; });
        // A label never saved goes by its title; with no title either, the snapshot's own file
        // name keeps the cell from being blank.
        wxString name = info.file.empty() ? info.title : wxFileName(info.file).GetFullName();
        if (name.empty())
            name = wxFileName(snapshot.labelPath).GetFullName();
        const long row = m_list->InsertItem(m_list->GetItemCount(), name);
        m_list->SetItem(row, FolderColumn, info.file.empty() ? _("untitled") : wxFileName(info.file).GetPath());
        m_list->SetItem(row, TimeColumn,
                        info.changedMs > 0 ? wxDateTime(wxLongLong(info.changedMs)).Format("%Y-%m-%d %H:%M:%S")
                                           : wxString());
        // One note per row, the first that holds. Being unreadable or changed on disk does not
        // clear the tick, so Discard can delete an unreadable snapshot without the user ticking it
        // first.
        wxString note;
        if (!snapshot.readable)
            note = _("cannot be read");
        else if (snapshot.olderThanFile)
            note = _("older than the file, which was saved after it");
        else if (newerListed)
            note = _("a newer copy of this label is listed too");
        else if (snapshot.changedOnDisk)
            note = _("the file has changed on disk since");
        m_list->SetItem(row, NoteColumn, note);
        // Recover never puts an older state over a newer one unless the user ticks it.
        m_list->CheckItem(row, !snapshot.olderThanFile && !newerListed);
    }
    // Each column as wide as its widest text or its header, so that none is cut; the list
    // as wide as its columns.
    int width = 0;
    // Texts 90 wide under a header 120 wide give a column of 120.
    for (int column = 0; column < m_list->GetColumnCount(); ++column)
    {
        m_list->SetColumnWidth(column, wxLIST_AUTOSIZE);
        const int content = m_list->GetColumnWidth(column);
        m_list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        m_list->SetColumnWidth(column, std::max(content, m_list->GetColumnWidth(column)));
        width += m_list->GetColumnWidth(column);
    }
    // Columns adding up to 700 and a scroll bar of 16 ask for 724; anything below 620 is raised to
    // 620.
    m_list->SetMinSize(wxSize(std::max(620, width + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) + 8), 180));
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* recover = new wxButton(this, Recover, _("Recover"));
    buttons->Add(recover, 0, wxALL, 5);
    buttons->Add(new wxButton(this, Discard, _("Discard")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, Later, _("Later")), 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    recover->SetDefault();
    // Escape counts as Later, so leaving the dialog that way deletes nothing. The button ids are
    // the Answer values, and EndModal hands them on to ShowModal.
    SetEscapeId(Later);
    for (int id : {Recover, Discard, Later})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { EndModal(id); }, id);

    SetSizerAndFit(top);
    CentreOnParent();
}

size_t RecoverLabelsDialog::GetRowCount() const
{
    return static_cast<size_t>(m_list->GetItemCount());
}

wxString RecoverLabelsDialog::GetRowText(size_t row, Column column) const
{
    return m_list->GetItemText(static_cast<long>(row), column);
}

bool RecoverLabelsDialog::IsTicked(size_t row) const
{
    return m_list->IsItemChecked(static_cast<long>(row));
}

void RecoverLabelsDialog::Tick(size_t row, bool ticked)
{
    m_list->CheckItem(static_cast<long>(row), ticked);
}

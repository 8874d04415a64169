#pragma once

#include "label/RecoveryStore.h"

#include <vector>
#include <wx/dialog.h>

class wxListCtrl;

// "Recover Labels": the snapshots an instance that is gone left behind, each ticked,
// with "Recover" (opens the ticked ones), "Discard" (deletes them) and "Later" (keeps
// all for the next start). ShowModal returns Recover, Discard or Later.
class RecoverLabelsDialog : public wxDialog
{
public:
    enum Answer
    {
        Recover = wxID_OK,
        Discard = wxID_DELETE,
        Later = wxID_CANCEL
    };
    enum Column
    {
        NameColumn,
        FolderColumn,
        TimeColumn,
        NoteColumn
    };

    RecoverLabelsDialog(wxWindow* parent, const std::vector<FoundSnapshot>& snapshots);

    size_t GetRowCount() const;
    wxString GetRowText(size_t row, Column column) const;
    bool IsTicked(size_t row) const;
    void Tick(size_t row, bool ticked);

private:
    wxListCtrl* m_list = nullptr;
};

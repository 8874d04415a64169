#pragma once

// The Export for Print Shop dialog: bleed, marks, CMYK, and what a print shop would
// object to. Its default button asks for the file name; the caller then writes.

#include "print/LabelRenderer.h"
#include "print/PrintShop.h"

#include <vector>
#include <wx/dialog.h>

class LabelDocument;
class wxCheckBox;
class wxListBox;
class wxSpinCtrlDouble;
class wxStaticText;

class PrintShopDialog : public wxDialog
{
public:
    // `folder` and `name` start the file chooser. `labelCheck`: the rows of the label's
    // own check (Check Label), listed before what only a print shop minds.
    PrintShopDialog(wxWindow* parent, const LabelDocument& doc, EntryStyles styles, const wxString& folder,
                    const wxString& name, std::vector<wxString> labelCheck = {});

    enum
    {
        ExportId = 10600,
        BleedId,
        MarksId,
        CmykId
    };

    PrintShopOptions Options() const;
    // The file chosen with the default button.
    wxString Path() const { return m_path; }
    // The problems listed, as shown.
    std::vector<wxString> Problems() const;
    // Why "Convert to CMYK" cannot be chosen (empty when it can).
    wxString CmykNote() const;

    // The default button: the file chooser, then the dialog closes with wxID_OK.
    void ChooseFileAndClose();
    // The file chooser alone; false when it was cancelled.
    bool ChooseFile();
    // The controls, as the user sets them.
    void SetOptions(const PrintShopOptions& options);

private:
    void UpdateProblems();

    const LabelDocument& m_doc;
    EntryStyles m_styles;
    wxString m_folder;
    wxString m_name;
    wxString m_path;
    std::vector<wxString> m_labelCheck;
    wxSpinCtrlDouble* m_bleed = nullptr;
    wxCheckBox* m_marks = nullptr;
    wxCheckBox* m_cmyk = nullptr;
    wxStaticText* m_cmykNote = nullptr;
    wxListBox* m_problems = nullptr;
};

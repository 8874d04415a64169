/*
 * Keeps the list of problems in step with the bleed: a change in the bleed field reruns
 * CheckForPrintShop on options read back from the controls. The controls are the only place the
 * options are kept, so Options() stays usable after the dialog has closed, until it is destroyed.
 * Picking a file ends the dialog with wxID_OK, and a cancelled chooser leaves it open. The
 * document is held by reference and must outlive the dialog.
 */
#include "print/PrintShopDialog.h"

#include "print/PrintShopExport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

PrintShopDialog::PrintShopDialog(wxWindow* parent, const LabelDocument& doc, EntryStyles styles,
                                 const wxString& folder, const wxString& name, std::vector<wxString> labelCheck)
    : wxDialog(parent, wxID_ANY, _("Export for Print Shop"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_doc(doc), m_styles(std::move(styles)), m_folder(folder), m_name(name), m_labelCheck(std::move(labelCheck))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* bleedRow = new wxBoxSizer(wxHORIZONTAL);
    bleedRow->Add(new wxStaticText(this, wxID_ANY, _("Bleed (mm):")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_bleed = new wxSpinCtrlDouble(this, BleedId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                   PrintShopOptions::MaxBleedMM, PrintShopOptions::DefaultBleedMM, 0.5);
    m_bleed->SetDigits(1);
    bleedRow->Add(m_bleed, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(bleedRow, 0, wxALL, 10);

    m_marks = new wxCheckBox(this, MarksId, _("Crop and fold marks"));
    m_marks->SetValue(true);
    top->Add(m_marks, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

    m_cmyk = new wxCheckBox(this, CmykId, _("Convert to CMYK"));
    top->Add(m_cmyk, 0, wxLEFT | wxRIGHT, 10);
    // Looked up once, here: from now on the box's enabled state stands for "Ghostscript was
    // found", and Options() and SetOptions() both rely on it.
    const bool ghostscript = !GhostscriptProgram().empty();
    m_cmyk->Enable(ghostscript);
    m_cmykNote = new wxStaticText(this, wxID_ANY,
                                  ghostscript ? wxString()
                                              : _("Converting to CMYK needs Ghostscript, which is not installed."));
    top->Add(m_cmykNote, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);

    top->Add(new wxStaticText(this, wxID_ANY, _("Before sending it, check:")), 0, wxLEFT | wxRIGHT, 10);
    m_problems = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(460, 140));
    top->Add(m_problems, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxStdDialogButtonSizer;
    auto* exportButton = new wxButton(this, ExportId, _("Export..."));
    exportButton->SetDefault();
    // ExportId is not one of the standard ids AddButton sorts by, so the button's role has to be
    // given explicitly.
    buttons->SetAffirmativeButton(exportButton);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);
    SetAffirmativeId(ExportId);
    exportButton->SetFocus();

    // The event is not skipped, so the dialog's own handling of its affirmative id, which would
    // close it before a file is chosen, does not run.
    exportButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFileAndClose(); });
    m_bleed->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent&) { UpdateProblems(); });
    UpdateProblems();
}

PrintShopOptions PrintShopDialog::Options() const
{
    PrintShopOptions options;
    options.bleedMM = m_bleed->GetValue();
    options.marks = m_marks->GetValue();
    options.cmyk = m_cmyk->IsEnabled() && m_cmyk->GetValue();
    return options;
}

std::vector<wxString> PrintShopDialog::Problems() const
{
    // Reads back the rows as shown, so a label without problems gives the single row "Nothing
    // found.", not an empty list.
    std::vector<wxString> problems;
    for (unsigned i = 0; i < m_problems->GetCount(); ++i)
        problems.push_back(m_problems->GetString(i));
    return problems;
}

wxString PrintShopDialog::CmykNote() const
{
    return m_cmykNote->GetLabel();
}

void PrintShopDialog::UpdateProblems()
{
    m_problems->Clear();
    // Works on a copy, because m_labelCheck is needed again at the next refresh.
    std::vector<wxString> problems = m_labelCheck;
    for (const wxString& problem : CheckForPrintShop(m_doc, m_styles, Options()))
        problems.push_back(problem);
    if (problems.empty())
        m_problems->Append(_("Nothing found."));
    for (const wxString& problem : problems)
        m_problems->Append(problem);
}

bool PrintShopDialog::ChooseFile()
{
    wxFileDialog files(this, _("Export for Print Shop"), m_folder, m_name, _("PDF files (*.pdf)|*.pdf"),
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // Cancelling keeps the path of an earlier choice in m_path.
    if (files.ShowModal() != wxID_OK)
        return false;
    m_path = files.GetPath();
    return true;
}

void PrintShopDialog::ChooseFileAndClose()
{
    if (ChooseFile())
        EndModal(wxID_OK);
}

void PrintShopDialog::SetOptions(const PrintShopOptions& options)
{
    m_bleed->SetValue(options.bleedMM);
    m_marks->SetValue(options.marks);
    m_cmyk->SetValue(options.cmyk && m_cmyk->IsEnabled());
    // Setting a spin control from code sends no event, so the list has to be refreshed by hand.
    UpdateProblems();
}

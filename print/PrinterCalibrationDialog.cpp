#include "print/PrinterCalibrationDialog.h"

#include "print/CalibrationPrintout.h"
#include "print/PrintableArea.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/cmndata.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// clang-format off
wxBEGIN_EVENT_TABLE(PrinterCalibrationDialog, wxDialog)
    EVT_CHOICE(PrinterCalibrationDialog::ID_PRINTER, PrinterCalibrationDialog::OnPrinter)
    EVT_BUTTON(PrinterCalibrationDialog::ID_PRINT_PAGE, PrinterCalibrationDialog::OnPrintPage)
    EVT_BUTTON(PrinterCalibrationDialog::ID_WORK_OUT, PrinterCalibrationDialog::OnWorkOut)
    EVT_BUTTON(PrinterCalibrationDialog::ID_RESET, PrinterCalibrationDialog::OnReset)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
constexpr double PointsPerMM = 72 / 25.4;
// A4, the paper the expected distances are given for.
constexpr double A4Width = 210;
constexpr double A4Height = 297;

// A typed millimetre value; a comma is taken as the decimal point too.
bool ParseMM(const wxString& text, double* value)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    t.Replace(",", ".");
    return !t.empty() && t.ToCDouble(value);
}
} // namespace

PrinterCalibrationDialog::PrinterCalibrationDialog(wxWindow* parent, wxConfigBase& config)
    : wxDialog(parent, wxID_ANY, _("Printer calibration"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_config(config)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* printerRow = new wxBoxSizer(wxHORIZONTAL);
    printerRow->Add(new wxStaticText(this, wxID_ANY, _("Printer:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_printer = new wxChoice(this, ID_PRINTER);
    std::vector<wxString> printers = KnownPrinters();
    wxString preselect = CalibrationStore::LastPrinter(config);
    if (preselect.empty())
        preselect = DefaultPrinterName();
    if (!preselect.empty() && std::find(printers.begin(), printers.end(), preselect) == printers.end())
        printers.push_back(preselect);
    for (const wxString& p : printers)
        m_printer->Append(p);
    if (!preselect.empty())
        m_printer->SetStringSelection(preselect);
    else if (!printers.empty())
        m_printer->SetSelection(0);
    printerRow->Add(m_printer, 1, wxEXPAND);
    top->Add(printerRow, 0, wxEXPAND | wxALL, 10);

    auto* values = new wxFlexGridSizer(2, 5, 10);
    const struct
    {
        const char* label;
        double low, high, initial;
    } rows[] = {
        {"Horizontal offset (mm):", -PrinterCalibration::MaxOffset, PrinterCalibration::MaxOffset, 0},
        {"Vertical offset (mm):", -PrinterCalibration::MaxOffset, PrinterCalibration::MaxOffset, 0},
        {"Horizontal scale (%):", PrinterCalibration::MinScale, PrinterCalibration::MaxScale, 100},
        {"Vertical scale (%):", PrinterCalibration::MinScale, PrinterCalibration::MaxScale, 100},
    };
    for (int i = 0; i < 4; ++i)
    {
        values->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(rows[i].label)), 0, wxALIGN_CENTER_VERTICAL);
        m_values[i] = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, rows[i].low, rows[i].high, rows[i].initial, 0.1);
        m_values[i]->SetDigits(1);
        values->Add(m_values[i]);
    }
    top->Add(values, 0, wxLEFT | wxRIGHT, 10);

    top->Add(new wxButton(this, ID_PRINT_PAGE, _("Print calibration page")), 0, wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, _("Measured on the calibration page (mm):")), 0, wxLEFT | wxRIGHT, 10);
    auto* measured = new wxFlexGridSizer(3, 5, 10);
    const char* measures[] = {"Horizontal ruler:", "Vertical ruler:", "Cross from the left edge:",
                              "Cross from the top edge:"};
    for (int i = 0; i < 4; ++i)
    {
        measured->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(measures[i])), 0, wxALIGN_CENTER_VERTICAL);
        m_measured[i] = new wxTextCtrl(this, wxID_ANY);
        measured->Add(m_measured[i]);
        m_expected[i] = new wxStaticText(this, wxID_ANY, wxEmptyString);
        measured->Add(m_expected[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    top->Add(measured, 0, wxALL, 10);
    top->Add(new wxButton(this, ID_WORK_OUT, _("Work out offset and scale")), 0, wxLEFT | wxRIGHT, 10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_RESET, _("Reset")));
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK), 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL));
    top->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizerAndFit(top);

    SetCalibration(CalibrationStore::Load(config, GetPrinter()));
    ShowExpected();
    FindWindow(wxID_OK)->Enable(!GetPrinter().empty());
    FindWindow(ID_PRINT_PAGE)->Enable(!GetPrinter().empty());
}

wxString PrinterCalibrationDialog::GetPrinter() const
{
    return m_printer->GetStringSelection();
}

PrinterCalibration PrinterCalibrationDialog::GetCalibration() const
{
    return {m_values[0]->GetValue(), m_values[1]->GetValue(), m_values[2]->GetValue(), m_values[3]->GetValue()};
}

void PrinterCalibrationDialog::SetCalibration(const PrinterCalibration& c)
{
    m_values[0]->SetValue(c.offsetX);
    m_values[1]->SetValue(c.offsetY);
    m_values[2]->SetValue(c.scaleX);
    m_values[3]->SetValue(c.scaleY);
}

void PrinterCalibrationDialog::ShowExpected()
{
    const PageMargins corner = PreviewCorner(A4Width, A4Height, GetPrinter());
    m_cornerX = corner.left / PointsPerMM;
    m_cornerY = corner.top / PointsPerMM;
    const double expected[] = {CalibrationPage::RulerLength, CalibrationPage::RulerLength,
                               m_cornerX + CalibrationPage::CrossX, m_cornerY + CalibrationPage::CrossY};
    for (int i = 0; i < 4; ++i)
        m_expected[i]->SetLabel(wxString::Format(_("(should be %.1f)"), expected[i]));
    Layout();
}

bool PrinterCalibrationDialog::WorkOut()
{
    double values[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ParseMM(m_measured[i]->GetValue(), &values[i]))
        {
            wxMessageBox(_("Please type each measurement as a number of millimetres, such as 99.5."),
                         _("Printer calibration"), wxOK | wxICON_WARNING, this);
            return false;
        }
    const AxisMeasurement across{CalibrationPage::RulerLength, values[0], m_cornerX + CalibrationPage::CrossX,
                                 values[2], m_cornerX};
    const AxisMeasurement down{CalibrationPage::RulerLength, values[1], m_cornerY + CalibrationPage::CrossY,
                               values[3], m_cornerY};
    wxString error;
    const std::optional<AxisCalibration> x = CalibrateAxis(across, &error);
    const std::optional<AxisCalibration> y = x ? CalibrateAxis(down, &error) : std::nullopt;
    if (!x || !y)
    {
        wxMessageBox(error, _("Printer calibration"), wxOK | wxICON_WARNING, this);
        return false;
    }
    SetCalibration({x->offset, y->offset, x->scale, y->scale});
    return true;
}

void PrinterCalibrationDialog::OnPrinter(wxCommandEvent&)
{
    SetCalibration(CalibrationStore::Load(m_config, GetPrinter()));
    ShowExpected();
}

void PrinterCalibrationDialog::OnPrintPage(wxCommandEvent&)
{
    wxPrintDialogData data;
    data.GetPrintData().SetPrinterName(GetPrinter());
    data.GetPrintData().SetPaperId(wxPAPER_A4);
    wxPrinter printer(&data);
    CalibrationPrintout page;
    if (!printer.Print(this, &page, false) && wxPrinter::GetLastError() == wxPRINTER_ERROR)
        wxMessageBox(_("The calibration page could not be printed."), _("Printer calibration"),
                     wxOK | wxICON_ERROR, this);
}

void PrinterCalibrationDialog::OnWorkOut(wxCommandEvent&)
{
    WorkOut();
}

void PrinterCalibrationDialog::OnReset(wxCommandEvent&)
{
    SetCalibration(PrinterCalibration{});
}

void PrinterCalibrationDialog::Store()
{
    if (!GetPrinter().empty())
        CalibrationStore::Save(m_config, GetPrinter(), GetCalibration());
}

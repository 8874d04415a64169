/*
 * Lets the user pick a printer, type its offsets and scales or derive them from measurements, and
 * print the page to measure. Choosing a printer loads its stored values and recomputes the
 * expected distances, whose corner WorkOut reuses, so ShowExpected has to run whenever the
 * selection changes. GTK's conversion between text and value is taken over in the value fields:
 * OnSpinInput marks wrong text, OnSpinOutput keeps GTK from rewriting it and ShowFieldErrors
 * reports it. TransferDataFromWindow refuses OK while an error remains. The handlers only change
 * the fields; writing the configuration is left to Store.
 */
#include "print/PrinterCalibrationDialog.h"

#include "print/CalibrationPrintout.h"
#include "print/PrintableArea.h"

#include <algorithm>
#include <cmath>
#include <gtk/gtk.h>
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

// A typed number; a comma is taken as the decimal point too.
bool ParseNumber(const wxString& text, double* value)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    // "99,5" is read as 99.5, while "1,234.5" turns into "1.234.5" and is refused.
    t.Replace(",", ".");
    // ToCDouble expects a point whatever the user's locale and fails unless the whole text
    // converts. The finite check turns away a text such as "inf" should it convert.
    return !t.empty() && t.ToCDouble(value) && std::isfinite(*value);
}

// The value fields: offsets, then scales.
const struct ValueRow
{
    // wxTRANSLATE only marks the strings for the catalogue; they are translated where they are
    // used, since this table is filled before a language is chosen.
    const char* label;
    const char* name;
    const char* unit;
    // The limits serve twice, as the spin control's range and in FieldError's check, so text and
    // value are held to the same bounds. The order of the rows is that of m_values and of the
    // members of PrinterCalibration.
    double low, high, initial;
} valueRows[] = {
    {wxTRANSLATE("Horizontal offset (mm):"), wxTRANSLATE("Horizontal offset"), "mm", -PrinterCalibration::MaxOffset,
     PrinterCalibration::MaxOffset, 0},
    {wxTRANSLATE("Vertical offset (mm):"), wxTRANSLATE("Vertical offset"), "mm", -PrinterCalibration::MaxOffset,
     PrinterCalibration::MaxOffset, 0},
    {wxTRANSLATE("Horizontal scale (%):"), wxTRANSLATE("Horizontal scale"), "%", PrinterCalibration::MinScale,
     PrinterCalibration::MaxScale, 100},
    {wxTRANSLATE("Vertical scale (%):"), wxTRANSLATE("Vertical scale"), "%", PrinterCalibration::MinScale,
     PrinterCalibration::MaxScale, 100},
};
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
    // With no name given, this is the printer printed to last, or else the default queue.
    const wxString preselect = PreviewPrinter(wxString(), &config);
    // The last printer may no longer be among the queues CUPS lists; it is added so that it can
    // still be selected and its calibration seen.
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
    for (int i = 0; i < 4; ++i)
    {
        const ValueRow& row = valueRows[i];
        values->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(row.label)), 0, wxALIGN_CENTER_VERTICAL);
        m_values[i] = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, row.low, row.high, row.initial, 0.1);
        m_values[i]->SetDigits(1);
        values->Add(m_values[i]);
        // GTK drops letters as they are typed, reads a text that is no value as 0 and
        // clamps one beyond the limits, replacing what was typed without a word. Here
        // anything may be typed (a decimal comma too); what is no value stays as typed
        // and is reported.
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(m_values[i]->GetHandle()), FALSE);
        // GTK emits "input" to turn the text into a value and "output" to turn the value into
        // text. The dialog is passed as the handlers' data, by which the destructor finds them
        // again.
        g_signal_connect(m_values[i]->GetHandle(), "input", G_CALLBACK(OnSpinInput), this);
        g_signal_connect(m_values[i]->GetHandle(), "output", G_CALLBACK(OnSpinOutput), this);
        m_values[i]->Bind(wxEVT_TEXT, &PrinterCalibrationDialog::OnValueText, this);
    }
    top->Add(values, 0, wxLEFT | wxRIGHT, 10);
    m_valueError = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_valueError->SetForegroundColour(*wxRED);
    top->Add(m_valueError, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    top->Add(new wxButton(this, ID_PRINT_PAGE, _("Print calibration page")), 0, wxALL, 10);
    top->Add(new wxStaticText(this, wxID_ANY, _("Measured on the calibration page (mm):")), 0, wxLEFT | wxRIGHT, 10);
    auto* measured = new wxFlexGridSizer(3, 5, 10);
    // WorkOut relies on this order: entries 0 and 2 belong to the horizontal axis, 1 and 3 to the
    // vertical one.
    const char* measures[] = {wxTRANSLATE("Horizontal ruler:"), wxTRANSLATE("Vertical ruler:"),
                              wxTRANSLATE("Cross from the left edge:"), wxTRANSLATE("Cross from the top edge:")};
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

    // Needs the finished controls: the selection decides what is loaded, and the value fields, the
    // error label and the expected labels are all written to.
    SetCalibration(CalibrationStore::Load(config, GetPrinter()));
    ShowExpected();
    // Without a printer there is no queue to print to and no name to store values under.
    FindWindow(wxID_OK)->Enable(!GetPrinter().empty());
    FindWindow(ID_PRINT_PAGE)->Enable(!GetPrinter().empty());
}

wxString PrinterCalibrationDialog::GetPrinter() const
{
    return m_printer->GetStringSelection();
}

PrinterCalibration PrinterCalibrationDialog::GetCalibration() const
{
    // A field showing wrong text still returns its last accepted number here, so check FieldError
    // first, as Store does.
    return {m_values[0]->GetValue(), m_values[1]->GetValue(), m_values[2]->GetValue(), m_values[3]->GetValue()};
}

void PrinterCalibrationDialog::SetCalibration(const PrinterCalibration& c)
{
    // Values the program sets replace whatever wrong text the fields hold.
    m_settingValues = true;
    // While m_settingValues is set, OnSpinOutput steps aside and GTK writes the new text, even if
    // a field gets marked wrong in between.
    std::fill(std::begin(m_wrongText), std::end(m_wrongText), false);
    const double values[] = {c.offsetX, c.offsetY, c.scaleX, c.scaleY};
    for (int i = 0; i < 4; ++i)
    {
        // The text first: a field keeping the same value would keep the text too.
        m_values[i]->SetValue(wxString::FromCDouble(values[i], 1));
        m_values[i]->SetValue(values[i]);
    }
    m_settingValues = false;
    // Takes away a message that was about the replaced text.
    ShowFieldErrors();
}

PrinterCalibrationDialog::~PrinterCalibrationDialog()
{
    // The child controls are destroyed later, by the base class, and could still emit signals; the
    // handlers would then work on a dialog whose members are gone.
    for (wxSpinCtrlDouble* field : m_values)
        if (field)
            g_signal_handlers_disconnect_by_data(field->GetHandle(), this);
}

wxString PrinterCalibrationDialog::FieldError(int i) const
{
    const ValueRow& row = valueRows[i];
    const wxString name = wxGetTranslation(row.name);
    const wxString limits =
        wxString::Format(_("Please type a value from %.1f to %.1f %s."), row.low, row.high, row.unit);
    // The text is judged, not GetValue, which would give the last accepted number and hide the
    // mistake.
    wxString text = m_values[i]->GetTextValue();
    text.Trim(true).Trim(false);
    double value = 0;
    if (text.empty())
        return wxString::Format(_("%s: the field is empty. %s"), name, limits);
    if (!ParseNumber(text, &value))
        return wxString::Format(_("%s: \"%s\" is not a number. %s"), name, text, limits);
    // "20" in an offset field is a number but above 15, so it is reported here, quoted as it was
    // typed.
    if (value < row.low || value > row.high)
        return wxString::Format(_("%s: %s %s is beyond the limits. %s"), name, text, row.unit, limits);
    return wxString();
}

int PrinterCalibrationDialog::FieldOf(const void* spin) const
{
    // The signals bring only the GTK widget. Entries can still be null while the constructor is
    // creating the fields one by one.
    for (int i = 0; i < 4; ++i)
        if (m_values[i] && static_cast<const void*>(m_values[i]->GetHandle()) == spin)
            return i;
    return -1;
}

int PrinterCalibrationDialog::ShowFieldErrors()
{
    int wrong = -1;
    wxString message;
    // Only fields marked wrong are looked at, so a number half typed elsewhere is not reported.
    // Their text is judged again because it may have been put right since it was marked.
    for (int i = 0; i < 4 && wrong < 0; ++i)
        if (m_wrongText[i])
            if (message = FieldError(i); !message.empty())
                wrong = i;
    // This runs at each text change while a message shows, so an unchanged label leaves before the
    // layout work.
    if (message == m_valueError->GetLabel())
        return wrong;
    m_valueError->SetLabel(message);
    // The 20 stands for the label's 10 pixel borders on both sides: a client width of 400 wraps at
    // 380, and below 220 the floor of 200 holds.
    m_valueError->Wrap(std::max(200, GetClientSize().x - 20));
    // Grown where the message needs more room, never shrunk under the user's hands.
    const wxSize need = GetSizer()->ComputeFittingWindowSize(this);
    const wxSize now = GetSize();
    // Each direction is taken by itself: a need of 500 x 300 in a window of 450 x 400 gives 500 x
    // 400.
    if (need.x > now.x || need.y > now.y)
        SetSize(std::max(need.x, now.x), std::max(need.y, now.y));
    Layout();
    return wrong;
}

int PrinterCalibrationDialog::OnSpinInput(void* spin, double* value, void* self)
{
    auto* dialog = static_cast<PrinterCalibrationDialog*>(self);
    const int i = dialog->FieldOf(spin);
    // FALSE leaves the reading of the text to GTK; TRUE tells it that *value has been filled in.
    if (i < 0)
        return FALSE;
    if (dialog->FieldError(i).empty())
    {
        dialog->m_wrongText[i] = false;
        // FieldError has just parsed the same text, so the result needs no check.
        ParseNumber(dialog->m_values[i]->GetTextValue(), value);
    }
    else
    {
        // The field keeps its value and, while that stays, the text as typed.
        *value = gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin));
        // Lets OnSpinOutput tell a mere redraw from a real change: with 3.0 held and "abc" typed,
        // output at 3.0 leaves "abc" alone, while an arrow step to 3.1 replaces it.
        dialog->m_heldValue[i] = *value;
        dialog->m_wrongText[i] = true;
    }
    dialog->ShowFieldErrors();
    return TRUE;
}

int PrinterCalibrationDialog::OnSpinOutput(void* spin, void* self)
{
    auto* dialog = static_cast<PrinterCalibrationDialog*>(self);
    const int i = dialog->FieldOf(spin);
    // FALSE lets GTK write the value as text in its usual way; TRUE claims the text is done, which
    // is what keeps the typed one.
    if (i < 0 || dialog->m_settingValues || !dialog->m_wrongText[i])
        return FALSE;
    // The arrows changed the value: it shows as usual.
    if (gtk_spin_button_get_value(GTK_SPIN_BUTTON(spin)) != dialog->m_heldValue[i])
    {
        dialog->m_wrongText[i] = false;
        return FALSE;
    }
    return TRUE;
}

void PrinterCalibrationDialog::OnValueText(wxCommandEvent& event)
{
    // Lets other handlers of the text event run as well.
    event.Skip();
    // A message goes as soon as its field is put right; new ones wait until the field
    // is left (or OK pressed), not to complain about a number half typed.
    if (!m_valueError->GetLabel().empty())
        ShowFieldErrors();
}

bool PrinterCalibrationDialog::TransferDataFromWindow()
{
    // Each field reads its text now, as it does when left.
    for (wxSpinCtrlDouble* field : m_values)
        gtk_spin_button_update(GTK_SPIN_BUTTON(field->GetHandle()));
    // The updates above went through OnSpinInput, so the marks now cover the field that still has
    // the focus too.
    const int wrong = ShowFieldErrors();
    if (wrong >= 0)
    {
        m_values[wrong]->SetFocus();
        // Selects the whole text, so that typing replaces it.
        m_values[wrong]->SetSelection(-1, -1);
        return false;
    }
    return wxDialog::TransferDataFromWindow();
}

void PrinterCalibrationDialog::ShowExpected()
{
    const PageMargins corner = PreviewCorner(A4Width, A4Height, GetPrinter());
    // Points back to millimetres, kept for WorkOut: a left margin of 36 points is 12.7 mm, which
    // puts the cross at 12.7 + 20 = 32.7 mm from the paper's edge.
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
        if (!ParseNumber(m_measured[i]->GetValue(), &values[i]))
        {
            wxMessageBox(_("Please type each measurement as a number of millimetres, such as 99.5."),
                         _("Printer calibration"), wxOK | wxICON_WARNING, this);
            return false;
        }
    // The cross is measured from the paper's edge, but the printer scales about the printable
    // corner, so the corner goes along for CalibrateAxis to subtract.
    const AxisMeasurement across{CalibrationPage::RulerLength, values[0], m_cornerX + CalibrationPage::CrossX,
                                 values[2], m_cornerX};
    const AxisMeasurement down{CalibrationPage::RulerLength, values[1], m_cornerY + CalibrationPage::CrossY,
                               values[3], m_cornerY};
    wxString error;
    const std::optional<AxisCalibration> x = CalibrateAxis(across, &error);
    // The second axis is tried only when the first one passed, so the message shown belongs to the
    // first refusal.
    const std::optional<AxisCalibration> y = x ? CalibrateAxis(down, &error) : std::nullopt;
    if (!x || !y)
    {
        wxMessageBox(error, _("Printer calibration"), wxOK | wxICON_WARNING, this);
        return false;
    }
    // Reached only when both axes succeeded, so a refusal leaves all value fields as they were.
    SetCalibration({x->offset, y->offset, x->scale, y->scale});
    return true;
}

void PrinterCalibrationDialog::OnPrinter(wxCommandEvent&)
{
    // Values typed for the previous printer and not stored are replaced here. The expected
    // distances follow, since margins differ between printers.
    SetCalibration(CalibrationStore::Load(m_config, GetPrinter()));
    ShowExpected();
}

void PrinterCalibrationDialog::OnPrintPage(wxCommandEvent&)
{
    wxPrintDialogData data;
    data.GetPrintData().SetPrinterName(GetPrinter());
    // Has to stay the paper that ShowExpected asks the margins for, or the expected distances
    // would not fit the printed page.
    data.GetPrintData().SetPaperId(wxPAPER_A4);
    wxPrinter printer(&data);
    CalibrationPrintout page;
    // Printing goes ahead without the print dialog. Print also returns false for a cancelled job,
    // so the last error decides whether there is a failure to report.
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
    // Changes only the fields; once stored, the identity makes Save remove the printer's entry.
    SetCalibration(PrinterCalibration{});
}

void PrinterCalibrationDialog::Store()
{
    // The texts are checked rather than m_wrongText, which is only brought up to date when a field
    // reads its text.
    for (int i = 0; i < 4; ++i)
        if (!FieldError(i).empty())
            return;
    if (!GetPrinter().empty())
        CalibrationStore::Save(m_config, GetPrinter(), GetCalibration());
}

#pragma once

#include "print/PrinterCalibration.h"

#include <wx/dialog.h>

class wxChoice;
class wxConfigBase;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

// Printer calibration: the values of one printer, typed or worked out from the
// measured calibration page.
class PrinterCalibrationDialog : public wxDialog
{
public:
    enum
    {
        ID_PRINTER = 10200,
        ID_PRINT_PAGE,
        ID_WORK_OUT,
        ID_RESET
    };

    PrinterCalibrationDialog(wxWindow* parent, wxConfigBase& config);
    ~PrinterCalibrationDialog() override;

    wxString GetPrinter() const;
    PrinterCalibration GetCalibration() const;
    void SetCalibration(const PrinterCalibration& calibration);

    wxChoice* GetPrinterChoice() const { return m_printer; }
    // The measured page: the horizontal and vertical ruler, the cross from the
    // paper's left and top edge.
    wxTextCtrl* GetMeasurement(int i) const { return m_measured[i]; }

    // Offset and scale from the measurements; false (after saying why) when they
    // make no sense.
    bool WorkOut();

    // Keeps the values for the selected printer (what OK means); nothing while a
    // value field holds something that is not a value.
    void Store();

    // OK: refused, with the first wrong field named under the values and focused,
    // until every value field holds a value within its limits.
    bool TransferDataFromWindow() override;

private:
    void OnPrinter(wxCommandEvent& event);
    void OnPrintPage(wxCommandEvent& event);
    void OnWorkOut(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    // The printable area's corner of the selected printer on A4, in mm.
    void ShowExpected();
    // What is wrong with the text of value field `i` (0, 1: the offsets; 2, 3: the
    // scales): not a number, or outside its limits; empty when it is a value.
    wxString FieldError(int i) const;
    // Shows what is wrong with the first wrong value field, or nothing; its index or -1.
    int ShowFieldErrors();
    void OnValueText(wxCommandEvent& event);
    // The spin fields' own reading and writing of their text: a typed text that is
    // not a value stays as typed (and is reported) rather than being replaced.
    static int OnSpinInput(void* spin, double* value, void* dialog);
    static int OnSpinOutput(void* spin, void* dialog);
    int FieldOf(const void* spin) const;

    wxConfigBase& m_config;
    wxChoice* m_printer = nullptr;
    wxSpinCtrlDouble* m_values[4] = {};
    wxTextCtrl* m_measured[4] = {};
    wxStaticText* m_expected[4] = {};
    wxStaticText* m_valueError = nullptr;
    // Per value field: the value it had when its text was found wrong (the text is
    // left alone while the value stays so), and whether the program sets the values.
    double m_heldValue[4] = {};
    bool m_wrongText[4] = {};
    bool m_settingValues = false;
    double m_cornerX = 0;
    double m_cornerY = 0;

    wxDECLARE_EVENT_TABLE();
};

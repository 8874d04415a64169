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

    // Keeps the values for the selected printer (what OK means).
    void Store();

private:
    void OnPrinter(wxCommandEvent& event);
    void OnPrintPage(wxCommandEvent& event);
    void OnWorkOut(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    // The printable area's corner of the selected printer on A4, in mm.
    void ShowExpected();

    wxConfigBase& m_config;
    wxChoice* m_printer = nullptr;
    wxSpinCtrlDouble* m_values[4] = {};
    wxTextCtrl* m_measured[4] = {};
    wxStaticText* m_expected[4] = {};
    double m_cornerX = 0;
    double m_cornerY = 0;

    wxDECLARE_EVENT_TABLE();
};

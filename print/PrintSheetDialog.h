#pragma once

// "Print Sheet": up to four open labels on one sheet, one in each corner, with a
// preview of the whole sheet; printed with the printer's calibration, or exported
// as a PDF page. Changes no label.

#include "print/PdfExport.h"
#include "print/PrinterCalibration.h"
#include "print/SheetPrintout.h"

#include <array>
#include <vector>
#include <wx/cmndata.h>
#include <wx/dialog.h>

class wxChoice;
class wxConfigBase;
class wxStaticText;
class wxWindow;

class PrintSheetDialog : public wxDialog
{
public:
    // `labels`: every open label (those that do not fit a corner are named, not
    // offered); `active`: the active label's index, or NoSheetLabel. `printData`:
    // the print setup (paper and printer); `calibrations`: where printer
    // calibrations are kept, or null.
    PrintSheetDialog(wxWindow* parent, const std::vector<SheetLabel>& labels, int active,
                     const wxPrintData& printData, wxConfigBase* calibrations);
    bool Create(wxWindow* parent, const std::vector<SheetLabel>& labels, int active, const wxPrintData& printData,
                wxConfigBase* calibrations);

    // What fills each corner (indices into the labels), as the choices show.
    const SheetSlots& Slots() const { return m_slots; }
    // The labels a corner can take (indices into the labels), in the choices' order
    // after "(empty)".
    const std::vector<int>& Offered() const { return m_offered; }
    wxChoice* SlotChoice(SheetCorner corner) const { return m_choices[int(corner)]; }
    // The "Print...", "Export as PDF..." and "Close" buttons (not the stock ids:
    // GTK would show its stock items instead of these texts).
    static constexpr int PrintId = wxID_HIGHEST + 1;
    static constexpr int ExportId = wxID_HIGHEST + 2;
    static constexpr int CloseId = wxID_HIGHEST + 3;
    // The line that says which labels are not offered and why.
    wxString NoteText() const;

    // The printer the sheet goes to first: the print setup's, else the one printed
    // to last, else the print system's default (empty when there is none).
    const wxString& Printer() const { return m_printer; }
    PdfPaper Paper() const { return m_paper; }

    // The "Print..." button: the print dialog, then the sheet with the chosen
    // printer's calibration.
    void PrintSheet();
    // The "Export as PDF..." button: a file name, then one vector PDF page without
    // calibration, written all or nothing.
    void ExportSheet();

    // The preview's picture: the paper of the print setup scaled into `size`, the
    // cards where the printer would put them.
    void DrawPreview(wxDC& dc, const wxSize& size) const;

private:
    void BuildControls();
    void UpdatePrinter();
    wxString SetupText() const;
    void UpdateSheet();
    void OnSlot(wxCommandEvent& event);

    std::vector<SheetLabel> m_labels;
    std::vector<int> m_offered;
    std::vector<int> m_notOffered;
    SheetSlots m_slots{};
    wxPrintData m_printData;
    wxConfigBase* m_calibrations = nullptr;
    wxString m_folder;

    wxString m_printer;
    PdfPaper m_paper = PdfPaper::A4;
    PageMargins m_corner;
    PrinterCalibration m_calibration;

    std::array<wxChoice*, SheetCornerCount> m_choices{};
    wxStaticText* m_note = nullptr;
    wxStaticText* m_setup = nullptr;
    wxWindow* m_preview = nullptr;
};

/*
 * Keeps one assignment of labels to the four sheet corners and shows, prints or exports it. Create
 * fills the labels, slots and printer data first and builds the controls from them. A later choice
 * goes through OnSlot into m_slots, and UpdateSheet then repaints the preview, which calls back
 * into DrawPreview. Printing and exporting each build a new SheetPrintout from the same labels and
 * slots, so they follow what the preview shows. Paper, printer, printable corner and calibration
 * all derive from m_printData, so UpdatePrinter has to run whenever that changes.
 */
#include "print/PrintSheetDialog.h"

#include "label/LabelDocument.h"
#include "print/CutCardWarning.h"
#include "print/PageMapping.h"
#include "print/PrintableArea.h"

#include <algorithm>
#include <wx/brush.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/confbase.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/pen.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
// Paper sizes in points.
constexpr double A4Width = 595.28;
constexpr double A4Height = 841.89;
// 8.5 by 11 inches at 72 points to the inch.
constexpr double LetterWidth = 612;
constexpr double LetterHeight = 792;

// Indexed by corner like m_slots and m_choices, so the order must match theirs. wxTRANSLATE only
// marks the texts; BuildControls translates them when the dialog is built, once a locale can be
// set.
const char* const CornerNames[SheetCornerCount] = {wxTRANSLATE("Top Left"), wxTRANSLATE("Top Right"),
                                                   wxTRANSLATE("Bottom Left"), wxTRANSLATE("Bottom Right")};

// The sheet's picture, repainted as the corners change.
class SheetPreview : public wxWindow
{
public:
    // The picture's scale depends on the window's size, so a resize has to repaint everything;
    // repainting only the uncovered strip would leave parts of the old scale standing.
    explicit SheetPreview(PrintSheetDialog* dialog)
        : wxWindow(dialog, wxID_ANY, wxDefaultPosition, wxSize(260, 360), wxFULL_REPAINT_ON_RESIZE),
          m_dialog(dialog)
    {
        SetMinSize(wxSize(260, 360));
        Bind(wxEVT_PAINT, &SheetPreview::OnPaint, this);
    }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxPaintDC dc(this);
        m_dialog->DrawPreview(dc, GetClientSize());
    }

    // Not owned: the dialog is this window's parent and destroys it.
    PrintSheetDialog* m_dialog;
};
} // namespace

PrintSheetDialog::PrintSheetDialog(wxWindow* parent, const std::vector<SheetLabel>& labels, int active,
                                   const wxPrintData& printData, wxConfigBase* calibrations)
{
    Create(parent, labels, active, printData, calibrations);
}

bool PrintSheetDialog::Create(wxWindow* parent, const std::vector<SheetLabel>& labels, int active,
                              const wxPrintData& printData, wxConfigBase* calibrations)
{
    if (!wxDialog::Create(parent, wxID_ANY, _("Print Sheet"), wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER))
        return false;
    m_labels = labels;
    m_printData = printData;
    m_calibrations = calibrations;
    const std::vector<LabelLayoutInput> inputs = SheetLayoutInputs(m_labels);
    // Each label's index goes into exactly one list, in label order. With labels 0, 1 and 2 where
    // 1 does not fit, m_offered is {0, 2}, so a place in the choices is not a label index.
    for (int i = 0; i < int(inputs.size()); ++i)
        (FitsSheetCorner(inputs[i]) ? m_offered : m_notOffered).push_back(i);
    m_slots = InitialSheetSlots(inputs, active);
    // `active` may be NoSheetLabel and a label may have no document; the folder then stays empty
    // and the export's file dialog gets no starting folder.
    if (active >= 0 && active < int(m_labels.size()) && m_labels[active].doc)
        m_folder = wxFileName(m_labels[active].doc->GetFilename()).GetPath();
    // The order matters: BuildControls shows the paper and printer found here, UpdateSheet looks
    // up the buttons BuildControls made, and Fit needs the finished sizer.
    UpdatePrinter();
    BuildControls();
    UpdateSheet();
    Fit();
    Centre();
    return true;
}

void PrintSheetDialog::BuildControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* body = new wxBoxSizer(wxHORIZONTAL);

    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    wxArrayString names;
    // Takes entry 0 of each choice, so entry n stands for m_offered[n - 1]. OnSlot relies on the
    // same shift.
    names.Add(_("(empty)"));
    for (int index : m_offered)
        names.Add(m_labels[index].name);
    for (int corner = 0; corner < SheetCornerCount; ++corner)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation(CornerNames[corner])), 0,
                  wxALIGN_CENTER_VERTICAL);
        m_choices[corner] = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1), names);
        // An empty corner's slot is not found and selects entry 0. With m_offered {0, 2}, a slot
        // holding label 2 is found at position 1 and selects entry 2.
        const auto at = std::find(m_offered.begin(), m_offered.end(), m_slots[corner]);
        m_choices[corner]->SetSelection(at == m_offered.end() ? 0 : int(at - m_offered.begin()) + 1);
        m_choices[corner]->Bind(wxEVT_CHOICE, &PrintSheetDialog::OnSlot, this);
        grid->Add(m_choices[corner], 1, wxEXPAND);
    }
    grid->AddGrowableCol(1);
    left->Add(grid, 0, wxEXPAND);

    wxString note = _("Full-sheet and DAT labels do not fit a corner of the sheet and are not offered.");
    if (!m_notOffered.empty())
    {
        wxString skipped;
        for (int index : m_notOffered)
            skipped += (skipped.empty() ? "" : ", ") + m_labels[index].name;
        note += "\n" + wxString::Format(_("Not offered: %s"), skipped);
    }
    m_note = new wxStaticText(this, wxID_ANY, note);
    m_note->Wrap(280);
    left->Add(m_note, 0, wxTOP, 12);
    m_setup = new wxStaticText(this, wxID_ANY, SetupText());
    left->Add(m_setup, 0, wxTOP, 12);
    body->Add(left, 0, wxALL, 10);

    m_preview = new SheetPreview(this);
    body->Add(m_preview, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 10);
    top->Add(body, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* print = new wxButton(this, PrintId, _("Print..."));
    auto* exportPdf = new wxButton(this, ExportId, _("Export as PDF..."));
    auto* close = new wxButton(this, CloseId, _("Close"));
    print->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PrintSheet(); });
    exportPdf->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ExportSheet(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CLOSE); });
    // The button's id is not wxID_CANCEL, so the dialog must be told that Escape presses it; the
    // dialog then ends with wxID_CLOSE as by a click.
    SetEscapeId(CloseId);
    buttons->AddStretchSpacer();
    buttons->Add(print, 0, wxRIGHT, 6);
    buttons->Add(exportPdf, 0, wxRIGHT, 6);
    buttons->Add(close);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(top);
}

wxString PrintSheetDialog::NoteText() const
{
    // Wrap has put its line breaks into the label, so the text returned can hold more of them than
    // the note was built with.
    return m_note ? m_note->GetLabel() : wxString();
}

void PrintSheetDialog::UpdatePrinter()
{
    // Any paper other than US Letter counts as A4. Paper and printer come first because the corner
    // and the calibration below are looked up with them.
    m_paper = m_printData.GetPaperId() == wxPAPER_LETTER ? PdfPaper::Letter : PdfPaper::A4;
    m_printer = PreviewPrinter(m_printData.GetPrinterName(), m_calibrations);
    const bool letter = m_paper == PdfPaper::Letter;
    // Points to millimetres: 612 x 792 points become 215.9 x 279.4 mm.
    m_corner = PreviewCorner((letter ? LetterWidth : A4Width) * 25.4 / 72, (letter ? LetterHeight : A4Height) * 25.4 / 72,
                             m_printer);
    // Without a store or a printer name a default calibration replaces the last one, so no former
    // printer's values stay behind.
    m_calibration = m_calibrations && !m_printer.empty() ? CalibrationStore::Load(*m_calibrations, m_printer)
                                                        : PrinterCalibration{};
    // Still null on the first call from Create, which comes before BuildControls; that one sets
    // the text itself.
    if (m_setup)
        m_setup->SetLabel(SetupText());
}

wxString PrintSheetDialog::SetupText() const
{
    return wxString::Format(_("Paper: %s\nPrinter: %s"), m_paper == PdfPaper::Letter ? _("US Letter") : _("A4"),
                            m_printer.empty() ? _("(none)") : m_printer);
}

void PrintSheetDialog::UpdateSheet()
{
    const bool any = !IsEmptySheet(m_slots);
    if (wxWindow* print = FindWindow(PrintId))
        print->Enable(any);
    if (wxWindow* exportPdf = FindWindow(ExportId))
        exportPdf->Enable(any);
    if (m_preview)
        m_preview->Refresh();
}

void PrintSheetDialog::OnSlot(wxCommandEvent& event)
{
    // One handler serves all the choices, so the corner is found by the control that sent the
    // event. Nothing keeps a label from being picked for several corners.
    for (int corner = 0; corner < SheetCornerCount; ++corner)
        if (event.GetEventObject() == m_choices[corner])
        {
            const int selection = m_choices[corner]->GetSelection();
            m_slots[corner] = selection >= 1 && selection <= int(m_offered.size()) ? m_offered[selection - 1]
                                                                                   : NoSheetLabel;
        }
    UpdateSheet();
}

void PrintSheetDialog::DrawPreview(wxDC& dc, const wxSize& size) const
{
    dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
    dc.Clear();
    const bool letter = m_paper == PdfPaper::Letter;
    const double paperWidth = letter ? LetterWidth : A4Width;
    const double paperHeight = letter ? LetterHeight : A4Height;
    constexpr int border = 6;
    // The smaller ratio lets the paper fit both ways. At 260 x 360 pixels A4 gives 248 / 595.28 =
    // 0.4166 and 348 / 841.89 = 0.4134; the second wins and the paper is drawn 246 x 348.
    const double scale = std::min((size.x - 2 * border) / paperWidth, (size.y - 2 * border) / paperHeight);
    // A window no larger than the two borders in either direction has no room for paper and stays
    // plain grey.
    if (scale <= 0)
        return;
    const int width = int(paperWidth * scale + 0.5);
    const int height = int(paperHeight * scale + 0.5);
    const int left = (size.x - width) / 2;
    const int top = (size.y - height) / 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(left, top, width, height);

    // The printer's page in small: points from its printable corner, then its calibration.
    PageGeometry page;
    // `scale` is pixels per point and an inch has 72 points, so this is the preview's resolution:
    // about 29.8 pixels per inch at a scale of 0.4134.
    page.ppiX = page.ppiY = 72 * scale;
    page.printable = m_corner;
    const PageMapping mapping = Calibrate(MapPointsToPrintableArea(page), m_calibration);
    dc.SetMapMode(wxMM_TEXT);
    // DrawSheet draws in points and the scale turns them into pixels. The device origin is in
    // pixels already, so the paper's left and top are added unscaled.
    dc.SetUserScale(mapping.scaleX, mapping.scaleY);
    dc.SetDeviceOrigin(left + mapping.deviceOriginX, top + mapping.deviceOriginY);
    dc.SetTextForeground(*wxBLACK);
    DrawSheet(dc, m_labels, m_slots);
    // Gives the caller's DC back unscaled and unshifted; its pen, brush and text colour stay as
    // set here.
    dc.SetDeviceOrigin(0, 0);
    dc.SetUserScale(1, 1);
}

void PrintSheetDialog::PrintSheet()
{
    if (IsEmptySheet(m_slots))
        return;
    wxPrintDialogData data(m_printData);
    // Names the printer the preview was drawn for, in the copy only; m_printData changes only
    // after a successful print.
    if (data.GetPrintData().GetPrinterName().empty() && !m_printer.empty())
        data.GetPrintData().SetPrinterName(m_printer);
    data.SetMinPage(1);
    data.SetMaxPage(1);
    data.SetFromPage(1);
    data.SetToPage(1);
    SheetPrintout printout(m_labels, m_slots, _("Sheet"));
    // Gets the whole store and not m_calibration, because another printer may be chosen in the
    // print dialog.
    printout.SetCalibrations(m_calibrations);
    wxPrinter printer(&data);
    // Must be a named local that lives until after Print; an unnamed temporary would be destroyed
    // at the end of this line.
    const PrintJobName name(_("Sheet"));
    // Print also returns false when the user cancels, so the error message below depends on
    // GetLastError; a cancelled job ends silently and keeps the old print data.
    if (printer.Print(this, &printout, true) && !printout.WasCancelled())
    {
        // The next print and the preview start from the printer just chosen.
        m_printData = printer.GetPrintDialogData().GetPrintData();
        UpdatePrinter();
        UpdateSheet();
    }
    else if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
        wxMessageBox(_("The sheet could not be printed."), _("Print Sheet"), wxOK | wxICON_ERROR, this);
}

void PrintSheetDialog::ExportSheet()
{
    if (IsEmptySheet(m_slots))
        return;
    wxFileDialog files(this, _("Export as PDF"), m_folder, _("Sheet.pdf"), _("PDF files (*.pdf)|*.pdf"),
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (files.ShowModal() != wxID_OK)
        return;
    // No calibration: a PDF is not a printer.
    SheetPrintout printout(m_labels, m_slots, _("Sheet"));
    // Cuts are measured against the borderless PDF page, not the printer's printable area. The
    // user is asked before anything is written, and declining leaves the chosen file untouched.
    std::vector<NamedCardCuts> cards;
    for (const MyPrintOut::PlacedCard& placed : printout.CardsOnPage())
        cards.push_back({placed.name, CardCuts(placed.card, PdfPage(m_paper))});
    if (!CutCardWarning::Confirm(this, CutCardsMessage(cards, true), true))
        return;
    wxString error;
    if (!ExportPdf(printout, files.GetPath(), m_paper, &error, true))
        wxMessageBox(wxString::Format(_("The sheet could not be exported as \"%s\":\n%s"), files.GetPath(), error),
                     _("Export as PDF"), wxOK | wxICON_ERROR, this);
}

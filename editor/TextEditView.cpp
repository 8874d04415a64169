/*
 * Carries out the editor's menu commands for one label and shows the label's state in its frame.
 * Style commands change a copy of the focused field's style and submit it to the history; layout
 * commands change a copy of the layout options and pass it to ChangeLayout. OnUpdate goes the
 * other way, from the options to check marks and enabled fields. Field texts are transferred to
 * the document before a card is drawn, as the drawing takes texts from there but styles from the
 * fields. OnClose releases the history and the recent-files menu before the frame is destroyed.
 */
#include "editor/TextEditView.h"

#include "editor/CheckLabelDialog.h"
#include "editor/EditorHost.h"
#include "editor/EntriesStep.h"
#include "editor/EntryField.h"
#include "editor/FontStyleDialog.h"
#include "editor/LabelMenus.h"
#include "editor/MDIChild.h"
#include "label/LabelDocument.h"
#include "label/LabelHistory.h"
#include "print/CutCardWarning.h"
#include "print/LabelRenderer.h"
#include "print/MyPrintOut.h"
#include "print/PdfExport.h"
#include "print/PrintShopDialog.h"
#include "print/PrintShopExport.h"
#include "version/RunningProgram.h"

#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/choicdlg.h>
#include <wx/cmndata.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(TextEditView, wxView);

// clang-format off
wxBEGIN_EVENT_TABLE(TextEditView, wxView)
    EVT_MENU(Cmd::Font, TextEditView::OnFont)
    EVT_MENU(wxID_BOLD, TextEditView::OnFontAttribute)
    EVT_MENU(wxID_ITALIC, TextEditView::OnFontAttribute)
    EVT_MENU(wxID_UNDERLINE, TextEditView::OnFontAttribute)
    EVT_MENU(wxID_JUSTIFY_LEFT, TextEditView::OnAlign)
    EVT_MENU(wxID_JUSTIFY_CENTER, TextEditView::OnAlign)
    EVT_MENU(wxID_JUSTIFY_RIGHT, TextEditView::OnAlign)
    EVT_MENU(Cmd::FullSheet, TextEditView::OnFullSheet)
    EVT_MENU(Cmd::DatLabel, TextEditView::OnDatLabel)
    EVT_MENU(Cmd::TopLeft, TextEditView::OnPosition)
    EVT_MENU(Cmd::TopRight, TextEditView::OnPosition)
    EVT_MENU(Cmd::BottomLeft, TextEditView::OnPosition)
    EVT_MENU(Cmd::BottomRight, TextEditView::OnPosition)
    EVT_MENU(Cmd::ExportPdf, TextEditView::OnExportPdf)
    EVT_MENU(Cmd::ExportPrintShop, TextEditView::OnExportPrintShop)
    EVT_MENU(Cmd::ExportImage, TextEditView::OnExportImage)
    EVT_MENU(Cmd::FitEntries, TextEditView::OnCardOption)
    EVT_MENU(Cmd::CropPictures, TextEditView::OnCardOption)
    EVT_MENU(Cmd::PrintFooter, TextEditView::OnCardOption)
    EVT_MENU(Cmd::ApplyStyleToList, TextEditView::OnApplyStyle)
    EVT_MENU(Cmd::ApplyStyleToTracks, TextEditView::OnApplyStyle)
    EVT_MENU(Cmd::CheckLabel, TextEditView::OnCheckLabel)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// A new style for the focused entry field, as one undo step of its label.
void Restyle(EntryField* field, const FieldStyle& style, const wxString& name)
{
    // Submitting the step is what puts the style on the field, so nothing is set beforehand. A
    // field without a label history takes the style directly and is marked edited by hand; that
    // change cannot be undone.
    int entry = 0;
    LabelDocument* doc = LabelOfField(field, &entry);
    LabelHistory* history = doc ? doc->GetHistory() : nullptr;
    if (!history)
    {
        field->SetFieldStyle(style);
        field->MarkDirty();
        return;
    }
    auto* step = new EntriesStep(doc, name);
    step->SetStyle(entry, style);
    history->Submit(step);
}
} // namespace

// Looks at the focus of the whole program, so the field may belong to another label than the
// calling view's. Null when the focus is on anything but an entry field.
EntryField* FocusedEntryField()
{
    return dynamic_cast<EntryField*>(wxWindow::FindFocus());
}

LabelDocument* TextEditView::GetLabelDocument() const
{
    return wxStaticCast(GetDocument(), LabelDocument);
}

void TextEditView::OnDraw(wxDC* dc)
{
    if (!dc)
        return;
    SetMainStatusText(_("Printing..."), 1);
    // The printed texts are the texts on screen; a failed transfer keeps the old ones.
    if (frame)
        frame->TransferDataFromWindow();
    LabelRenderer(*dc, *GetLabelDocument(), FieldStylesOf(frame)).Draw();
    SetMainStatusText(wxEmptyString, 1);
}

// Null stops the printing when a field does not validate or transfer. Otherwise the caller owns
// the printout, as OnExportPdf does with its unique_ptr. Without a running program the
// calibrations come from a null configuration.
wxPrintout* TextEditView::OnCreatePrintout()
{
    if (frame && (!frame->Validate() || !frame->TransferDataFromWindow()))
        return nullptr;
    auto* printout = new MyPrintOut(this, GetDocument()->GetUserReadableName());
    RunningProgram* program = RunningProgram::Get();
    printout->SetCalibrations(program ? program->GetConfig() : nullptr);
    return printout;
}

// Asks for the file, then the paper, then for consent to cut cards, and only then makes the
// printout, so cancelling at any of these points writes no file.
void TextEditView::OnExportPdf(wxCommandEvent&)
{
    wxWindow* parent = frame ? static_cast<wxWindow*>(frame) : wxTheApp->GetTopWindow();
    const wxFileName label(GetDocument()->GetFilename());
    const wxString name = wxFileName(GetDocument()->GetUserReadableName()).GetName() + ".pdf";
    wxFileDialog files(parent, _("Export as PDF"), label.GetPath(), name, _("PDF files (*.pdf)|*.pdf"),
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (files.ShowModal() != wxID_OK)
        return;

    const wxString papers[] = {_("A4"), _("US Letter")};
    wxSingleChoiceDialog paper(parent, _("Paper:"), _("Export as PDF"), 2, papers);
    const wxPaperSize setUp = wxDocManager::GetDocumentManager()->GetPageSetupDialogData().GetPrintData().GetPaperId();
    RunningProgram* program = RunningProgram::Get();
    wxConfigBase* config = program ? program->GetConfig() : nullptr;
    // Index 1 is US Letter here and where the choice is read back below, so both depend on the
    // order of papers.
    paper.SetSelection(StartingExportPaper(setUp, config) == PdfPaper::Letter ? 1 : 0);
    if (paper.ShowModal() != wxID_OK)
        return;
    const PdfPaper chosen = paper.GetSelection() == 1 ? PdfPaper::Letter : PdfPaper::A4;
    RememberExportPaper(config, chosen);

    // A card that leaves the paper is exported only when the user says so.
    const LabelLayout layout = LabelLayout::Compute(LabelRenderer::LayoutInput(*GetLabelDocument()));
    if (!CutCardWarning::Confirm(parent,
                                 CutCardsMessage({{GetDocument()->GetUserReadableName(),
                                                   CardCuts(layout.card, PdfPage(chosen))}},
                                                 true),
                                 true))
        return;

    // The printout as printing makes it, but uncalibrated: a PDF is not a printer.
    std::unique_ptr<wxPrintout> printout(OnCreatePrintout());
    if (!printout)
        return;
    // The cast relies on OnCreatePrintout making a MyPrintOut.
    wxStaticCast(printout.get(), MyPrintOut)->SetCalibrations(nullptr);
    wxString error;
    if (!ExportPdf(*printout, files.GetPath(), chosen, &error))
        wxMessageBox(wxString::Format(_("The label could not be exported as \"%s\":\n%s"), files.GetPath(), error),
                     _("Export as PDF"), wxOK | wxICON_ERROR, parent);
}

void TextEditView::OnExportPrintShop(wxCommandEvent&)
{
    wxWindow* parent = frame ? static_cast<wxWindow*>(frame) : wxTheApp->GetTopWindow();
    // What is typed is what is exported, as when printing.
    if (frame && (!frame->Validate() || !frame->TransferDataFromWindow()))
        return;
    const wxFileName label(GetDocument()->GetFilename());
    const wxString name = wxFileName(GetDocument()->GetUserReadableName()).GetName();
    // What Check Label finds comes first: a print shop minds it too. A picture's resolution
    // is left to the print-shop check, which counts the bleed it is stretched over.
    std::vector<wxString> checked;
    if (frame)
        for (const LabelFinding& finding : CheckLabelInFrame(*GetLabelDocument(), *frame))
            if (finding.problem != LabelProblem::LowResolution)
                checked.push_back(FindingText(finding));
    PrintShopDialog dialog(parent, *GetLabelDocument(), FieldStylesOf(frame), label.GetPath(), name + ".pdf",
                           checked);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxBusyCursor busy;
    wxString error;
    if (!ExportForPrintShop(*GetLabelDocument(), FieldStylesOf(frame), dialog.Options(), dialog.Path(), name, &error))
        wxMessageBox(wxString::Format(_("The label could not be exported as \"%s\":\n%s"), dialog.Path(), error),
                     _("Export for Print Shop"), wxOK | wxICON_ERROR, parent);
}

void TextEditView::OnExportImage(wxCommandEvent&)
{
    wxWindow* parent = frame ? static_cast<wxWindow*>(frame) : wxTheApp->GetTopWindow();
    if (frame && (!frame->Validate() || !frame->TransferDataFromWindow()))
        return;
    const wxString choices[] = {_("300 dpi"), _("600 dpi"), _("300 dpi with bleed"), _("600 dpi with bleed")};
    wxSingleChoiceDialog kind(parent, _("Resolution:"), _("Export as Image"), 4, choices);
    if (kind.ShowModal() != wxID_OK)
        return;
    // The index carries both choices: odd means 600 dpi, 2 or more means bleed. Index 3 gives 3 %
    // 2 = 1 and 3 >= 2, so 600 dpi with bleed; index 2 gives 300 dpi with bleed. The list above
    // has to keep this order.
    const int dpi = kind.GetSelection() % 2 ? 600 : 300;
    const double bleedMM = kind.GetSelection() >= 2 ? PrintShopOptions::DefaultBleedMM : 0;
    const wxFileName label(GetDocument()->GetFilename());
    const wxString name = wxFileName(GetDocument()->GetUserReadableName()).GetName() + ".png";
    wxFileDialog files(parent, _("Export as Image"), label.GetPath(), name, _("PNG pictures (*.png)|*.png"),
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (files.ShowModal() != wxID_OK)
        return;
    wxBusyCursor busy;
    wxString error;
    if (!ExportCardImage(*GetLabelDocument(), FieldStylesOf(frame), dpi, bleedMM, files.GetPath(), &error))
        wxMessageBox(wxString::Format(_("The label could not be exported as \"%s\":\n%s"), files.GetPath(), error),
                     _("Export as Image"), wxOK | wxICON_ERROR, parent);
}

bool TextEditView::OnCreate(wxDocument* doc, long)
{
    frame = EditorHost::Get()->CreateEditorFrame(doc, this);
    // A new label is not updated as an opened one is: its footer prints from the start.
    ShowCardOptions();
    frame->Show(true);
    Activate(true);
    return true;
}

// The document is asked first: if it refuses to close, nothing has been taken apart yet and the
// view stays as it was.
bool TextEditView::OnClose(bool deleteWindow)
{
    if (!GetDocument()->Close())
        return false;
    Activate(false);
    // The history holds a pointer to the frame's Edit menu and has to drop it before the frame is
    // destroyed.
    if (frame)
        frame->DetachHistory();
    // Undoes the registration made when the frame was built; the document manager would otherwise
    // go on using a menu that has been destroyed. This counts on the File menu being the first in
    // the bar.
    if (frame)
        wxDocManager::GetDocumentManager()->FileHistoryRemoveMenu(frame->GetMenuBar()->GetMenu(0));
    // Without deleteWindow the frame is left for the caller to destroy, as when the frame itself
    // is closing.
    if (deleteWindow && frame)
    {
        frame->Destroy();
        frame = nullptr;
        SetFrame(nullptr);
    }
    return true;
}

void TextEditView::OnChangeFilename()
{
    // The framework writes the name, with "*" when the document reports itself modified.
    wxView::OnChangeFilename();
    m_titleShowsModified = GetDocument() && GetDocument()->IsModified();
}

// Called at every idle event; the comparison keeps the title from being rewritten each time.
void TextEditView::ShowModifiedState()
{
    if (GetDocument() && GetDocument()->IsModified() != m_titleShowsModified)
        OnChangeFilename();
}

// Sets menus and fields from the layout options. A DAT label leaves the title, front-left rows
// 0..13 and back-left rows 0 and 1 to edit. With normal sizes the whole front can be edited, and
// back rows from 5 on only with a full sheet.
void TextEditView::OnUpdate(wxView*, wxObject*)
{
    LabelDocument* doc = GetLabelDocument();
    if (!frame)
        return;
    const LayoutOptions& layout = doc->GetLayout();
    const bool normalSizes = !layout.datLabel;

    wxMenuBar* bar = frame->GetMenuBar();
    for (int id : {Cmd::FullSheet, Cmd::TopLeft, Cmd::TopRight, Cmd::BottomLeft, Cmd::BottomRight})
        bar->Enable(id, normalSizes);

    frame->Field(Entry::Details)->Enable(normalSizes);
    for (int row = 0; row < Entry::Rows; ++row)
    {
        frame->Field(Entry::FrontRight(row))->Enable(normalSizes);
        if (row >= 14)
            frame->Field(Entry::FrontLeft(row))->Enable(normalSizes);
        frame->Field(Entry::BackLeft(row))->Enable(normalSizes || row < 2);
        frame->Field(Entry::BackRight(row))->Enable(normalSizes);
        // Narrows what the calls above have just enabled, so it has to follow them. With normal
        // sizes and no full sheet, row 5 of the back is first enabled and then disabled, while for
        // row 4 the first result stands.
        if (normalSizes && row >= 5)
        {
            frame->Field(Entry::BackLeft(row))->Enable(layout.fullSheet);
            frame->Field(Entry::BackRight(row))->Enable(layout.fullSheet);
        }
    }

    bar->Check(Cmd::TopLeft, layout.topLeft);
    bar->Check(Cmd::TopRight, layout.topRight);
    bar->Check(Cmd::BottomLeft, layout.bottomLeft);
    bar->Check(Cmd::BottomRight, layout.bottomRight);
    bar->Check(Cmd::DatLabel, layout.datLabel);
    bar->Check(Cmd::FullSheet, layout.fullSheet);
    ShowCardOptions();
}

void TextEditView::ShowCardOptions()
{
    const LayoutOptions& layout = GetLabelDocument()->GetLayout();
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar)
        return;
    bar->Check(Cmd::FitEntries, layout.fitEntries);
    bar->Check(Cmd::CropPictures, layout.cropPictures);
    bar->Check(Cmd::PrintFooter, layout.footer);
}

void TextEditView::OnFontAttribute(wxCommandEvent& event)
{
    EntryField* field = FocusedEntryField();
    if (!field)
        return;
    // A copy, so the field keeps its old style until the step is done.
    FieldStyle style = field->GetFieldStyle();
    wxString name;
    switch (event.GetId())
    {
    case wxID_BOLD:
        name = _("Bold");
        // Anything but a normal weight (bold or light) goes back to normal.
        style.weight = style.weight == wxFONTWEIGHT_NORMAL ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
        break;
    case wxID_ITALIC:
        name = _("Italic");
        // As with the weight, anything but normal goes back to normal, a slanted style too.
        style.style = style.style == wxFONTSTYLE_NORMAL ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL;
        break;
    default:
        name = _("Underline");
        style.underline = !style.underline;
        break;
    }
    Restyle(field, style, name);
}

void TextEditView::OnAlign(wxCommandEvent& event)
{
    EntryField* field = FocusedEntryField();
    if (!field)
        return;
    FieldStyle style = field->GetFieldStyle();
    wxString name;
    switch (event.GetId())
    {
    case wxID_JUSTIFY_CENTER:
        name = _("Align Centre");
        style.align = wxTEXT_ALIGNMENT_CENTRE;
        break;
    case wxID_JUSTIFY_RIGHT:
        name = _("Align Right");
        style.align = wxTEXT_ALIGNMENT_RIGHT;
        break;
    default:
        name = _("Align Left");
        style.align = wxTEXT_ALIGNMENT_LEFT;
        break;
    }
    Restyle(field, style, name);
}

void TextEditView::OnFont(wxCommandEvent&)
{
    // Taken before the dialog opens, because the dialog then holds the focus and FocusedEntryField
    // would no longer find the field.
    EntryField* field = FocusedEntryField();
    if (!field)
        return;
    FontStyleDialog dialog(frame, field->GetFieldStyle());
    if (dialog.ShowModal() != wxID_OK)
        return;
    Restyle(field, dialog.GetFieldStyle(), _("Font"));
    // Clears any selection, which typing would otherwise replace, and puts the caret at the start.
    field->SetSelection(0, 0);
    field->SetInsertionPoint(0);
}

// In OnUpdate this option decides whether back rows 5 and up can be edited with normal sizes.
void TextEditView::OnFullSheet(wxCommandEvent& event)
{
    LabelDocument* doc = GetLabelDocument();
    LayoutOptions after = doc->GetLayout();
    after.fullSheet = event.IsChecked();
    doc->ChangeLayout(after, _("Full Sheet"));
}

// Both options go into one named change. With Full Sheet on, switching DAT on gives DAT on and
// Full Sheet off; switching DAT off then leaves both off.
void TextEditView::OnDatLabel(wxCommandEvent& event)
{
    LabelDocument* doc = GetLabelDocument();
    LayoutOptions after = doc->GetLayout();
    after.datLabel = event.IsChecked();
    // A DAT label has no full-sheet form; turning DAT off does not bring it back.
    if (after.datLabel)
        after.fullSheet = false;
    doc->ChangeLayout(after, _("DAT Label"));
}

// Clearing all four first is what keeps them exclusive. With Top Left marked, choosing Top Right
// arrives as checked, so only topRight ends up true; choosing Top Left instead arrives as
// unchecked and all four stay false.
void TextEditView::OnPosition(wxCommandEvent& event)
{
    LabelDocument* doc = GetLabelDocument();
    LayoutOptions after = doc->GetLayout();
    after.topLeft = after.topRight = after.bottomLeft = after.bottomRight = false;
    // At most one position; choosing the marked one again leaves none.
    wxString name;
    switch (event.GetId())
    {
    case Cmd::TopLeft:
        after.topLeft = event.IsChecked();
        name = _("Top Left");
        break;
    case Cmd::TopRight:
        after.topRight = event.IsChecked();
        name = _("Top Right");
        break;
    case Cmd::BottomLeft:
        after.bottomLeft = event.IsChecked();
        name = _("Bottom Left");
        break;
    default:
        after.bottomRight = event.IsChecked();
        name = _("Bottom Right");
        break;
    }
    doc->ChangeLayout(after, name);
}

void TextEditView::OnCardOption(wxCommandEvent& event)
{
    LabelDocument* doc = GetLabelDocument();
    LayoutOptions after = doc->GetLayout();
    wxString name;
    switch (event.GetId())
    {
    case Cmd::FitEntries:
        after.fitEntries = event.IsChecked();
        name = _("Fit Long Entries");
        break;
    case Cmd::CropPictures:
        after.cropPictures = event.IsChecked();
        name = _("Keep Picture Proportions");
        break;
    // The event table leaves only Cmd::PrintFooter for this case; another option sent here without
    // a case of its own would switch the footer.
    default:
        after.footer = event.IsChecked();
        name = _("Print Footer");
        break;
    }
    doc->ChangeLayout(after, name);
}

// Copies the focused field's style to a group of fields as one undo step. Disabled fields are
// included, so they already have the style when a layout change enables them.
void TextEditView::OnApplyStyle(wxCommandEvent& event)
{
    EntryField* field = FocusedEntryField();
    int entry = 0;
    LabelDocument* doc = LabelOfField(field, &entry);
    // The focus may be in another label's field, whose style must not go to this one.
    if (!doc || !frame || doc != GetLabelDocument())
        return;
    // A track's list is its column; the title and details make the header's.
    std::vector<int> targets;
    const bool toTracks = event.GetId() == Cmd::ApplyStyleToTracks;
    if (toTracks)
        for (int e = Entry::FrontLeft(0); e < Entry::Count; ++e)
            targets.push_back(e);
    else if (Entry::IsHeader(entry))
        targets = {Entry::Title, Entry::Details};
    else
    {
        // Integer division finds the column and the multiplication its first entry. With 18 rows
        // and tracks from entry 2, entry 45 gives (45 - 2) / 18 = 2, then 2 * 18 + 2 = 38, so the
        // targets are 38..55.
        const int first = Entry::FrontLeft(0) + (entry - Entry::FrontLeft(0)) / Entry::Rows * Entry::Rows;
        for (int row = 0; row < Entry::Rows; ++row)
            targets.push_back(first + row);
    }

    const FieldStyle style = field->GetFieldStyle();
    auto* step = new EntriesStep(doc, toTracks ? _("Apply Style to All Tracks") : _("Apply Style to List"));
    bool changed = false;
    for (int target : targets)
        if (frame->Field(target)->GetFieldStyle() != style)
        {
            step->SetStyle(target, style);
            changed = true;
        }
    LabelHistory* history = doc->GetHistory();
    if (!changed || !history)
    {
        // Without a history the step is carried out here, with no undo, and then deleted, because
        // only a submitted step passes to the history.
        if (changed)
            step->Do();
        delete step;
        return;
    }
    history->Submit(step);
}

void TextEditView::OnCheckLabel(wxCommandEvent&)
{
    if (!frame)
        return;
    // One list per label: checking again replaces it.
    if (CheckLabelDialog* shown = CheckLabelDialog::Of(frame))
        shown->Destroy();
    // Shown without being modal, so the label can be edited meanwhile, and the findings are those
    // of this moment. The frame is its parent and destroys it when it goes.
    auto* dialog = new CheckLabelDialog(frame, CheckLabelForPrinter(*GetLabelDocument(), *frame));
    dialog->Show();
}

/*
 * Decides what would spoil a label's printed card and lists it in a modeless window. The texts in
 * the editor's fields are laid out and drawn once into a throwaway bitmap, and the renderer's
 * layout and placed texts become the input of CheckLabel. The printer variant adds the preview's
 * paper and calibration to that same input before checking. The dialog keeps its own copy of the
 * findings and uses a clicked row's index to find the entry to focus.
 */
#include "editor/CheckLabelDialog.h"

#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "label/LabelDocument.h"
#include "pictures/PictureFile.h"
#include "print/PrintableArea.h"
#include "print/PrinterCalibration.h"
#include "version/RunningProgram.h"

#include <map>
#include <wx/app.h>
#include <pango/pangocairo.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
// Pixels per point of the measuring context: fine enough that hinting hardly moves a text.
constexpr double MeasureScale = 4.0;
} // namespace

// Asks Pango for the face and compares the family it gets back, ignoring case. The answer is
// cached for the rest of the run, so a face installed meanwhile keeps its earlier answer.
bool FaceInstalled(const wxString& face)
{
    static std::map<wxString, bool> known;
    // Lower case lets "Arial" and "ARIAL" share one cached answer.
    const wxString key = face.Lower();
    if (const auto found = known.find(key); found != known.end())
        return found->second;
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* asked = pango_font_description_new();
    pango_font_description_set_family(asked, face.utf8_str());
    pango_font_description_set_size(asked, 12 * PANGO_SCALE);
    bool installed = false;
    // Pango loads the closest match when it lacks the family, so getting a font proves nothing;
    // only its described family tells. A null font counts as not installed.
    if (PangoFont* font = pango_font_map_load_font(map, context, asked))
    {
        PangoFontDescription* got = pango_font_describe(font);
        const wxString family = wxString::FromUTF8(pango_font_description_get_family(got));
        installed = family.IsSameAs(face, false) || family.StartsWith("Liberation ");
        // The description, font and context belong to this function and are released here; the
        // default font map belongs to Pango and is not.
        pango_font_description_free(got);
        g_object_unref(font);
    }
    pango_font_description_free(asked);
    g_object_unref(context);
    known[key] = installed;
    return installed;
}

LabelCheckInput CheckInputOf(const LabelRenderer& renderer, const LabelContent& content, const LayoutOptions& options,
                             const EntryStyles& styles)
{
    LabelCheckInput in;
    in.layout = renderer.GetLayout();
    in.texts = renderer.GetPlaced();
    // A slot without a valid picture keeps its default size in the input.
    for (int slot = 0; slot < SlotCount; ++slot)
        if (IsValidPicture(content.image[slot]))
            in.pictures[slot] = content.image[slot].GetSize();
    in.cropPictures = options.cropPictures;
    const auto defaults = LabelRecord::DefaultStyles();
    for (int e = 0; e < Entry::Count; ++e)
    {
        // `styles` may be empty or give null for an entry; the record's default face is used then.
        const FieldStyle* style = styles ? styles(e) : nullptr;
        in.faces[e] = style ? style->face : defaults[e].face;
    }
    in.faceInstalled = FaceInstalled;
    return in;
}

namespace
{
// Draws the label off screen to measure it. The document's content is copied, so overwriting the
// texts with the fields' values leaves the document untouched.
LabelCheckInput CheckInputInFrame(const LabelDocument& doc, const MDIChild& frame)
{
    LabelContent texts = doc.GetContent();
    for (int e = 0; e < Entry::Count; ++e)
        texts.EntryText(e) = frame.Field(e)->GetValue();
    const LabelLayoutInput layout = LabelRenderer::LayoutInput(doc, texts);
    // Only the texts are measured: the pictures count by their size.
    LabelContent measured = texts;
    measured.image = {};
    // One pixel is enough, as only the positions the renderer records are wanted. The bitmap,
    // memory DC and graphics context must outlive the drawing, hence their order here.
    wxBitmap scratch(1, 1, 24);
    wxMemoryDC memory(scratch);
    wxGCDC context(memory);
    // At 4 pixels per point a 90-point text spans 360 pixels, so a shift of one pixel is only a
    // quarter point.
    context.SetUserScale(MeasureScale, MeasureScale);
    const EntryStyles styles = FieldStylesOf(&frame);
    LabelRenderer renderer(context, layout, measured, styles);
    renderer.Draw();
    // Must follow Draw(), which the placed texts come from. `texts` is passed rather than
    // `measured`, because its pictures are still there to give their sizes.
    return CheckInputOf(renderer, texts, doc.GetLayout(), styles);
}
} // namespace

std::vector<LabelFinding> CheckLabelInFrame(const LabelDocument& doc, const MDIChild& frame)
{
    return CheckLabel(CheckInputInFrame(doc, frame));
}

std::vector<LabelFinding> CheckLabelForPrinter(const LabelDocument& doc, const MDIChild& frame)
{
    LabelCheckInput in = CheckInputInFrame(doc, frame);
    RunningProgram* program = RunningProgram::Get();
    wxConfigBase* config = program ? program->GetConfig() : nullptr;
    // Without a document manager no paper is set and the result equals that of CheckLabelInFrame.
    // Calibration is loaded only when there is both a paper and a configuration to read.
    if (wxDocManager* manager = wxDocManager::GetDocumentManager())
    {
        const wxPrintData preview = PreviewPrintData(manager->GetPageSetupDialogData().GetPrintData(), config);
        in.printerPaper = PreviewPaper(preview);
        if (in.printerPaper && config)
            in.calibration = CalibrationStore::Load(*config, preview.GetPrinterName());
    }
    return CheckLabel(in);
}

CheckLabelDialog::CheckLabelDialog(MDIChild* frame, const std::vector<LabelFinding>& findings)
    : wxDialog(frame, wxID_ANY, _("Check Label"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, WindowName),
      m_frame(frame), m_findings(findings)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString intro = findings.empty() ? _("Nothing would spoil the printed card.")
                                            : _("This would spoil the printed card. Click a row to go to its entry.");
    sizer->Add(new wxStaticText(this, wxID_ANY, intro), 0, wxALL, FromDIP(8));
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(460, 220)));
    // Rows are appended in the order of m_findings, which lets OnSelect use the row number as an
    // index.
    for (const LabelFinding& f : findings)
        m_list->Append(FindingText(f));
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(8));
    auto* close = new wxButton(this, wxID_CLOSE);
    sizer->Add(close, 0, wxALIGN_RIGHT | wxALL, FromDIP(8));
    SetSizerAndFit(sizer);
    // Centring comes after the sizer has fixed the final size.
    CentreOnParent();

    m_list->Bind(wxEVT_LISTBOX, &CheckLabelDialog::OnSelect, this);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
    // Destroy() is needed because a modeless dialog's default close only hides it, and Of() would
    // go on finding it.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
}

CheckLabelDialog* CheckLabelDialog::Of(const MDIChild* frame)
{
    if (!frame)
        return nullptr;
    // A list closed a moment ago stays a child until it is gone.
    for (wxWindow* child : frame->GetChildren())
        if (auto* dialog = dynamic_cast<CheckLabelDialog*>(child); dialog && !wxPendingDelete.Member(dialog))
            return dialog;
    return nullptr;
}

void CheckLabelDialog::OnSelect(wxCommandEvent& event)
{
    const int row = event.GetSelection();
    if (row < 0 || row >= int(m_findings.size()))
        return;
    // A negative entry marks a finding that belongs to no field, so the click does nothing.
    if (m_findings[row].entry >= 0)
        m_frame->FocusEntry(m_findings[row].entry);
}

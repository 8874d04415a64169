/*
 * Draws one label's card on a device context in painting order: pictures, outline and fold lines,
 * headers, rows, spine texts, footer. The constructor computes the layout once, and Draw walks it
 * without changing it. Entries and spine texts are either fitted to their room or drawn in full,
 * and both ways add a record to m_placed. m_fittedFont and m_entryFontStyle remember the selected
 * font, so that a run of texts in one font selects it once. Pictures step out of the point mapping
 * into device pixels and put the mapping back afterwards.
 */
#include "print/LabelRenderer.h"

#include "label/LabelDocument.h"
#include "pictures/PictureFile.h"
#include "print/CardFit.h"
#include "version/RunningProgram.h"
#include "version/vversioninfo.h"

#include <algorithm>
#include <cmath>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/pen.h>

LabelRenderer::LabelRenderer(wxDC& dc, const LabelDocument& doc, EntryStyles styles)
    : LabelRenderer(dc, doc, doc.GetContent(), std::move(styles))
{
}

LabelRenderer::LabelRenderer(wxDC& dc, const LabelDocument& doc, const LabelContent& content, EntryStyles styles)
    : LabelRenderer(dc, LayoutInput(doc, content), content, std::move(styles))
{
}

// The other constructors end up here. The context and the content are held by reference, so both
// must outlive the renderer. The layout is fixed at this point: a title or picture that appears in
// the content later does not move anything.
LabelRenderer::LabelRenderer(wxDC& dc, const LabelLayoutInput& layout, const LabelContent& content,
                             EntryStyles styles)
    : m_dc(dc), m_content(content), m_styles(std::move(styles)), m_layout(LabelLayout::Compute(layout)),
      m_options(layout.layout), m_defaultStyles(LabelRecord::DefaultStyles())
{
}

LabelLayoutInput LabelRenderer::LayoutInput(const LabelDocument& doc)
{
    return LayoutInput(doc, doc.GetContent());
}

// The layout learns whether a title, details and each slot's picture are there, not what they
// hold, so editing a title changes the layout input only when it becomes empty or stops being so.
LabelLayoutInput LabelRenderer::LayoutInput(const LabelDocument& doc, const LabelContent& content)
{
    LabelLayoutInput in;
    in.layout = doc.GetLayout();
    in.hasTitle = !content.title.empty();
    in.hasDetails = !content.details.empty();
    for (int slot = 0; slot < SlotCount; ++slot)
        in.picture[slot] = IsValidPicture(content.image[slot]);
    return in;
}

void LabelRenderer::Draw()
{
    m_placed.clear();
    m_fittedFont.clear();
    // The device origin stays as the printout set it: the printable area's corner.
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // Pictures go first, so the lines and texts painted later lie over them.
    for (const PicturePlacement& picture : m_layout.pictures)
        DrawPicture(m_dc, m_content.image[picture.slot], picture.rect, m_options.cropPictures,
                    m_drawing.bleed > 0 ? BleedOf(picture.rect, m_layout.card, m_drawing.bleed) : PictureBleed{});

    // The pen every context is meant to start with; GTK's printer context starts
    // with none and would draw no lines at all.
    m_dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    // Without a transparent brush the outline's rectangle would be filled and cover the pictures.
    m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const LayoutRect& card = m_layout.card;
    if (m_drawing.outline)
    {
        m_dc.DrawRectangle(card.x, card.y, card.width, card.height);
        KeepLeftEdgeOnPage();
    }
    if (m_drawing.foldLines)
        for (const LayoutLine& line : m_layout.Lines())
            m_dc.DrawLine(line.x1, line.y1, line.x2, line.y2);

    for (const TextPlacement& header : m_layout.header)
        DrawEntry(header);
    // The rows come front first; the spine texts go between front and back.
    auto row = m_layout.rows.begin();
    // One iterator serves both row loops: it stops at the first entry numbered Entry::BackLeft(0)
    // or higher, and the second loop resumes there, so no row is skipped or drawn twice.
    for (; row != m_layout.rows.end() && row->entry < Entry::BackLeft(0); ++row)
        DrawEntry(*row);
    for (const SpinePlacement& spine : m_layout.spine)
        DrawSpine(spine);
    for (; row != m_layout.rows.end(); ++row)
        DrawEntry(*row);

    // The label's own option and the caller's Drawing must both ask for the footer.
    if (m_options.footer && m_drawing.footer)
        DrawFooter();
}

// The result may refer to a style the caller owns, so it is used at once and not kept. The
// fallback indexes an array, so `entry` must lie between 0 and Entry::Count - 1.
const FieldStyle& LabelRenderer::StyleOf(int entry) const
{
    if (m_styles)
        if (const FieldStyle* style = m_styles(entry))
            return *style;
    return m_defaultStyles[entry];
}

// Serves headers and rows alike. An empty text draws nothing and leaves no record in m_placed. The
// font is one point smaller than the style says: a 10-point style is drawn at 9.
void LabelRenderer::DrawEntry(const TextPlacement& placement)
{
    const wxString& text = m_content.EntryText(placement.entry);
    if (text.empty())
        return;
    const FieldStyle& style = StyleOf(placement.entry);
    const CardPart part = Entry::IsHeader(placement.entry) ? CardPart::Header : CardPart::Row;
    const LayoutBox box = m_layout.FitBox(placement.area);
    if (m_options.fitEntries)
    {
        if (style.colour.IsOk())
            m_dc.SetTextForeground(style.colour);
        // The position is passed as a function because it depends on the text's width, which is
        // known only after fitting.
        PlacedText placed =
            DrawFitted(text, style.MakeFont(style.pointSize - 1), m_layout.FitRoom(placement.area, style.align),
                       [&](int w) { return m_layout.TextX(placement.area, style.align, w); }, placement.y);
        placed.entry = placement.entry;
        placed.part = part;
        placed.box = box;
        m_placed.push_back(placed);
        return;
    }
    // Most entries share one style: select its font only when it changes.
    if (!m_entryFontStyle || *m_entryFontStyle != style)
    {
        m_dc.SetFont(style.MakeFont(style.pointSize - 1));
        m_entryFontStyle = style;
    }
    const int width = m_dc.GetTextExtent(text).x;
    // A style without a valid colour sets nothing, so the text keeps the context's current
    // foreground.
    if (style.colour.IsOk())
        m_dc.SetTextForeground(style.colour);
    // No clipping: a long entry runs on over the next column.
    const int x = m_layout.TextX(placement.area, style.align, width);
    m_dc.DrawText(text, x, placement.y);
    // The last value says the text was not cut: this path draws it whole, even where it is wider
    // than its box.
    m_placed.push_back({placement.entry, part, x, width, box, false});
}

void LabelRenderer::SelectFittedFont(const wxFont& font)
{
    // Fitted entries come in many sizes: a font is selected only when it changes.
    const wxString description = font.GetNativeFontInfoDesc();
    if (description == m_fittedFont)
        return;
    m_dc.SetFont(font);
    m_fittedFont = description;
    // The context no longer holds the font m_entryFontStyle stood for.
    m_entryFontStyle.reset();
}

// Finds the text and size that go into `room`, and their width. The context is used for measuring,
// so its font may have changed on return.
FittedEntry LabelRenderer::Fit(const wxString& text, const wxFont& font, int room)
{
    wxString key;
    if (m_fitMemory)
    {
        // The text comes last, so a line break inside it cannot shift the room or the font. The
        // context's scale is not part of the key, which is why one memory must not serve two
        // scales.
        key = wxString::Format("%d\n%s\n", room, font.GetNativeFontInfoDesc()) + text;
        const auto known = m_fitMemory->find(key);
        // A hit returns without selecting any font; DrawFitted therefore selects its own before
        // drawing.
        if (known != m_fitMemory->end())
            return known->second;
    }
    wxFont sized = font;
    // The last text measured: usually the one that is drawn.
    wxString lastText;
    // No real font size equals 0, so the check after FitText measures even if FitText never called
    // back.
    double lastSize = 0;
    int lastWidth = 0;
    const TextWidth measure = [&](const wxString& t, double pointSize) {
        sized.SetFractionalPointSize(pointSize);
        SelectFittedFont(sized);
        lastText = t;
        lastSize = pointSize;
        lastWidth = m_dc.GetTextExtent(t).x;
        return double(lastWidth);
    };
    FittedEntry fitted;
    fitted.fitted = FitText(text, font.GetFractionalPointSize(), room, measure);
    // FitText may settle on a text or size other than the one it tried last; measuring again makes
    // the width belong to what is drawn.
    if (fitted.fitted.text != lastText || fitted.fitted.pointSize != lastSize)
        measure(fitted.fitted.text, fitted.fitted.pointSize);
    fitted.width = lastWidth;
    // The size is checked before inserting: if Entry::Count were 10, the memory could grow to 41
    // entries, and the next miss would empty it and start again with one.
    if (m_fitMemory)
    {
        // A view's memory holds what its label shows; past that it starts again.
        if (m_fitMemory->size() > 4 * Entry::Count)
            m_fitMemory->clear();
        (*m_fitMemory)[key] = fitted;
    }
    return fitted;
}

// Fills in position, width and cut; entry, part and box are left to the caller.
PlacedText LabelRenderer::DrawFitted(const wxString& text, const wxFont& font, int room,
                                     const std::function<int(int width)>& x, int y)
{
    const FittedEntry fitted = Fit(text, font, room);
    PlacedText placed;
    placed.x = x(fitted.width);
    placed.width = fitted.width;
    placed.cut = fitted.fitted.cut;
    // Even when fitting leaves no text, the record goes back with its cut flag, so the caller
    // still lists the entry.
    if (fitted.fitted.text.empty())
        return placed;
    wxFont sized = font;
    sized.SetFractionalPointSize(fitted.fitted.pointSize);
    SelectFittedFont(sized);
    m_dc.DrawText(fitted.fitted.text, placed.x, y);
    return placed;
}

// The size follows from one measurement: if "Hg" is 115 units high at 100 points, the font becomes
// 100 * 14 / 115, about 12.2 points. The style's own point size plays no part. The context is left
// with the 100-point font selected, so callers must select a font before drawing.
wxFont LabelRenderer::SpineFont(wxDC& dc, const FieldStyle& style)
{
    FieldStyle spine = style;
    spine.underline = false;
    // Measured large, so the integer text extent does not limit the precision.
    constexpr int reference = 100;
    wxFont font = spine.MakeFont(reference);
    dc.SetFont(font);
    const int height = dc.GetTextExtent("Hg").y;
    if (height > 0)
        font.SetFractionalPointSize(double(reference) * SpineCellHeight / height);
    return font;
}

void LabelRenderer::DrawSpine(const SpinePlacement& placement)
{
    const wxString& text = m_content.EntryText(placement.entry);
    if (text.empty())
        return;
    const FieldStyle& style = StyleOf(placement.entry);
    const wxFont font = SpineFont(m_dc, style);
    // SpineFont has just selected its measuring font, so neither memory describes the context any
    // more.
    m_fittedFont.clear();
    m_entryFontStyle.reset();
    if (style.colour.IsOk())
        m_dc.SetTextForeground(style.colour);
    const LayoutBox box = m_layout.SpineBox();
    if (m_options.fitEntries)
    {
        PlacedText placed =
            DrawFitted(text, font, box.width, [&](int w) { return m_layout.SpineTextX(w); }, placement.y);
        placed.entry = placement.entry;
        placed.part = CardPart::Spine;
        placed.box = box;
        m_placed.push_back(placed);
        return;
    }
    m_dc.SetFont(font);
    const int width = m_dc.GetTextExtent(text).x;
    const int x = m_layout.SpineTextX(width);
    m_dc.DrawText(text, x, placement.y);
    m_placed.push_back({placement.entry, CardPart::Spine, x, width, box, false});
}

wxString LabelRenderer::VersionLine()
{
    const RunningProgram* program = RunningProgram::Get();
    if (!program)
        return " []";
    const VVersionInfo& info = program->GetVersionInfo();
    return wxString::Format("%s [%s]", info.GetLegalCopyright(), info.GetProductVersion());
}

wxString LabelRenderer::FooterCredit()
{
    const RunningProgram* program = RunningProgram::Get();
    return program ? program->GetSetting("FooterCredit", DefaultFooterCredit) : wxString(DefaultFooterCredit);
}

void LabelRenderer::DrawFooter()
{
    m_dc.SetFont(wxFont(wxFontInfo(FooterPointSize).Family(wxFONTFAMILY_SWISS).FaceName("Arial")));
    // A fixed colour, not whatever the last row left behind.
    m_dc.SetTextForeground(*wxBLACK);
    m_dc.DrawText(VersionLine(), m_layout.footerLeftX, m_layout.footerY);
    const wxString credit = FooterCredit();
    // The credit's width must be measured in the footer font, so this comes after SetFont.
    m_dc.DrawText(credit, m_layout.FooterRightX(m_dc.GetTextExtent(credit).x), m_layout.footerY);
}

void LabelRenderer::KeepLeftEdgeOnPage()
{
    // A card at the context's very left edge (X0 = 0 on a borderless page) would lose
    // the outer half of its left line: that line is drawn again, half its width in.
    double scaleX = 1.0;
    double scaleY = 1.0;
    m_dc.GetUserScale(&scaleX, &scaleY);
    const LayoutRect& card = m_layout.card;
    const int left = m_dc.LogicalToDeviceX(card.x);
    // The outline's pen is one logical unit, so scaleX gives its width in pixels. At 600 dpi the
    // scale is 8.33 and the pen 8: a card at pixel 0 to 3 is redrawn, one at 4 or more already has
    // its whole line on the page. With left = 0 the new line is centred on pixel 4.
    const int pen = std::max(1, int(std::lround(scaleX)));
    if (left < 0 || left >= (pen + 1) / 2)
        return;
    // Taken before the mapping changes: afterwards the card's coordinates would be read as pixels,
    // not points.
    const int top = m_dc.LogicalToDeviceY(card.y);
    const int bottom = m_dc.LogicalToDeviceY(card.y + card.height - 1);
    const wxMappingMode mode = m_dc.GetMapMode();
    m_dc.SetMapMode(wxMM_TEXT);
    m_dc.SetUserScale(1.0, 1.0);
    m_dc.SetPen(wxPen(*wxBLACK, pen, wxPENSTYLE_SOLID));
    const int x = m_dc.DeviceToLogicalX(left + pen / 2);
    m_dc.DrawLine(x, m_dc.DeviceToLogicalY(top), x, m_dc.DeviceToLogicalY(bottom));
    m_dc.SetMapMode(mode);
    m_dc.SetUserScale(scaleX, scaleY);
    // Draw goes on to the fold lines with this pen, so it has to be one logical unit wide again.
    m_dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
}

void LabelRenderer::DrawPicture(wxDC& dc, const wxImage& image, const LayoutRect& rect, bool crop,
                                const PictureBleed& bleed)
{
    if (!IsValidPicture(image))
        return;
    // The target rectangle is worked out in pixels while the point mapping still holds.
    int deviceX = dc.LogicalToDeviceX(rect.x);
    int deviceY = dc.LogicalToDeviceY(rect.y);
    int deviceWidth = dc.LogicalToDeviceXRel(rect.width);
    int deviceHeight = dc.LogicalToDeviceYRel(rect.height);
    LayoutRect covered = rect;
    if (bleed.left > 0 || bleed.top > 0 || bleed.right > 0 || bleed.bottom > 0)
    {
        // Scaled (or cropped) to cover the card and its bleed on the sides it touches.
        double sx = 1.0, sy = 1.0;
        dc.GetUserScale(&sx, &sy);
        // Each side is rounded to pixels by itself: a left bleed of 9 points at scale 8.33 moves
        // the picture 75 pixels left and widens it by the same 75, so its right edge stays put.
        const int left = int(std::lround(bleed.left * sx)), top = int(std::lround(bleed.top * sy));
        deviceX -= left;
        deviceY -= top;
        deviceWidth += left + int(std::lround(bleed.right * sx));
        deviceHeight += top + int(std::lround(bleed.bottom * sy));
        covered = {rect.x - int(std::lround(bleed.left)), rect.y - int(std::lround(bleed.top)),
                   rect.width + int(std::lround(bleed.left + bleed.right)),
                   rect.height + int(std::lround(bleed.top + bleed.bottom))};
    }
    // A small zoom can shrink a picture to no pixels, and wxImage cannot scale to an empty size.
    // Returning here, before the mapping is touched, leaves nothing to restore.
    if (deviceWidth <= 0 || deviceHeight <= 0)
        return;

    // One logical unit per device pixel while the picture is drawn, so it is
    // resampled once, at the output's own resolution.
    const wxMappingMode mode = dc.GetMapMode();
    double scaleX = 1.0;
    double scaleY = 1.0;
    dc.GetUserScale(&scaleX, &scaleY);
    dc.SetMapMode(wxMM_TEXT);
    dc.SetUserScale(1.0, 1.0);

    wxImage cropped;
    // The part is cut to the proportions of the covered area, bleed included, so the scaling below
    // does not distort it.
    if (crop)
        cropped = image.GetSubImage(CropToFill(image.GetSize(), covered));
    const wxImage scaled = (crop ? cropped : image)
                               .Scale(dc.DeviceToLogicalXRel(deviceWidth), dc.DeviceToLogicalYRel(deviceHeight),
                                      wxIMAGE_QUALITY_NORMAL);
    dc.DrawBitmap(wxBitmap(scaled), dc.DeviceToLogicalX(deviceX), dc.DeviceToLogicalY(deviceY), false);

    // The caller's lines and texts count on the point mapping again.
    dc.SetMapMode(mode);
    dc.SetUserScale(scaleX, scaleY);
}

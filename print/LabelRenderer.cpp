#include "print/LabelRenderer.h"

#include "label/LabelDocument.h"
#include "pictures/PictureFile.h"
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

LabelRenderer::LabelRenderer(wxDC& dc, const LabelLayoutInput& layout, const LabelContent& content,
                             EntryStyles styles)
    : m_dc(dc), m_content(content), m_styles(std::move(styles)), m_layout(LabelLayout::Compute(layout)),
      m_defaultStyles(LabelRecord::DefaultStyles())
{
}

LabelLayoutInput LabelRenderer::LayoutInput(const LabelDocument& doc)
{
    return LayoutInput(doc, doc.GetContent());
}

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
    // The device origin stays as the printout set it: the printable area's corner.
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    for (const PicturePlacement& picture : m_layout.pictures)
        DrawPicture(m_dc, m_content.image[picture.slot], picture.rect,
                    m_drawing.bleed > 0 ? BleedOf(picture.rect, m_layout.card, m_drawing.bleed) : PictureBleed{});

    // The pen every context is meant to start with; GTK's printer context starts
    // with none and would draw no lines at all.
    m_dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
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
    for (; row != m_layout.rows.end() && row->entry < Entry::BackLeft(0); ++row)
        DrawEntry(*row);
    for (const SpinePlacement& spine : m_layout.spine)
        DrawSpine(spine);
    for (; row != m_layout.rows.end(); ++row)
        DrawEntry(*row);

    if (m_drawing.footer)
        DrawFooter();
}

void LabelRenderer::Record(const wxString& text, int x, int y)
{
    if (!m_texts)
        return;
    const wxSize size = m_dc.GetTextExtent(text);
    m_texts->push_back({text, double(x), double(y), double(x + size.x), double(y + size.y)});
}

const FieldStyle& LabelRenderer::StyleOf(int entry) const
{
    if (m_styles)
        if (const FieldStyle* style = m_styles(entry))
            return *style;
    return m_defaultStyles[entry];
}

void LabelRenderer::DrawEntry(const TextPlacement& placement)
{
    const wxString& text = m_content.EntryText(placement.entry);
    if (text.empty())
        return;
    const FieldStyle& style = StyleOf(placement.entry);
    // Most entries share one style: select its font only when it changes.
    if (!m_entryFontStyle || *m_entryFontStyle != style)
    {
        m_dc.SetFont(style.MakeFont(style.pointSize - 1));
        m_entryFontStyle = style;
    }
    const int width = m_dc.GetTextExtent(text).x;
    if (style.colour.IsOk())
        m_dc.SetTextForeground(style.colour);
    // No clipping: a long entry runs on over the next column.
    const int x = m_layout.TextX(placement.area, style.align, width);
    m_dc.DrawText(text, x, placement.y);
    Record(text, x, placement.y);
}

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
    m_dc.SetFont(SpineFont(m_dc, style));
    m_entryFontStyle.reset();
    const int width = m_dc.GetTextExtent(text).x;
    if (style.colour.IsOk())
        m_dc.SetTextForeground(style.colour);
    m_dc.DrawText(text, m_layout.SpineTextX(width), placement.y);
    Record(text, m_layout.SpineTextX(width), placement.y);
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
    const int pen = std::max(1, int(std::lround(scaleX)));
    if (left < 0 || left >= (pen + 1) / 2)
        return;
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
    m_dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
}

void LabelRenderer::DrawPicture(wxDC& dc, const wxImage& image, const LayoutRect& rect, const PictureBleed& bleed)
{
    if (!IsValidPicture(image))
        return;
    int deviceX = dc.LogicalToDeviceX(rect.x);
    int deviceY = dc.LogicalToDeviceY(rect.y);
    int deviceWidth = dc.LogicalToDeviceXRel(rect.width);
    int deviceHeight = dc.LogicalToDeviceYRel(rect.height);
    if (bleed.left > 0 || bleed.top > 0 || bleed.right > 0 || bleed.bottom > 0)
    {
        // Scaled to cover the card and its bleed on the sides it touches.
        double sx = 1.0, sy = 1.0;
        dc.GetUserScale(&sx, &sy);
        const int left = int(std::lround(bleed.left * sx)), top = int(std::lround(bleed.top * sy));
        deviceX -= left;
        deviceY -= top;
        deviceWidth += left + int(std::lround(bleed.right * sx));
        deviceHeight += top + int(std::lround(bleed.bottom * sy));
    }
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

    const wxImage scaled = image.Scale(dc.DeviceToLogicalXRel(deviceWidth), dc.DeviceToLogicalYRel(deviceHeight),
                                       wxIMAGE_QUALITY_NORMAL);
    dc.DrawBitmap(wxBitmap(scaled), dc.DeviceToLogicalX(deviceX), dc.DeviceToLogicalY(deviceY), false);

    dc.SetMapMode(mode);
    dc.SetUserScale(scaleX, scaleY);
}

#include "editor/CardView.h"

#include "editor/CardViewPlacement.h"
#include "editor/CheckLabelDialog.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "label/LabelDocument.h"
#include "pictures/PictureFile.h"
#include "print/CardFit.h"
#include "print/CardHitTest.h"
#include "print/LabelRenderer.h"
#include "version/RunningProgram.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <wx/accel.h>
#include <wx/confbase.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/mdi.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace
{
constexpr int Margin = 8;        // pixels of grey around the sheet
constexpr int SheetMargin = 9;   // points of white around the card
constexpr int FooterSpace = 15;  // points under the card for its footer line
constexpr int ZoomStep = 10;
const wxSize FirstSize(380, 440); // the window's size until the user changes it

// Where a window is on the screen with its window manager's frame, as the X server has
// it: the framework hears of the window manager's moves later.
wxRect FramedRect(wxWindow* window)
{
#ifdef __WXGTK__
    if (GdkWindow* gdk = window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr)
    {
        GdkRectangle r{};
        gdk_window_get_frame_extents(gdk, &r);
        return {r.x, r.y, r.width, r.height};
    }
#endif
    return window->GetScreenRect();
}

// Scrolls `panel` the least that brings all of `child` into its visible area.
void ScrollIntoView(wxScrolledWindow* panel, wxWindow* child)
{
    const wxRect rect = child->GetRect(); // relative to the visible area
    const wxSize client = panel->GetClientSize();
    int unitX = 0;
    int unitY = 0;
    panel->GetScrollPixelsPerUnit(&unitX, &unitY);
    auto shift = [](int start, int end, int visible) {
        if (start < 0)
            return start;
        if (end > visible)
            return std::min(start, end - visible);
        return 0;
    };
    const int dx = shift(rect.GetLeft(), rect.GetRight() + 1, client.x);
    const int dy = shift(rect.GetTop(), rect.GetBottom() + 1, client.y);
    if ((dx == 0 || unitX <= 0) && (dy == 0 || unitY <= 0))
        return;
    // Whole scroll units, rounded away from zero so the field ends fully visible.
    auto units = [](int pixels, int unit) {
        if (unit <= 0 || pixels == 0)
            return 0;
        return pixels > 0 ? (pixels + unit - 1) / unit : -((-pixels + unit - 1) / unit);
    };
    int startX = 0;
    int startY = 0;
    panel->GetViewStart(&startX, &startY);
    panel->Scroll(std::max(0, startX + units(dx, unitX)), std::max(0, startY + units(dy, unitY)));
}
} // namespace

bool CardView::Snapshot::operator==(const Snapshot& o) const
{
    if (editor != o.editor || doc != o.doc || canvas != o.canvas || zoom != o.zoom || layout != o.layout ||
        styles != o.styles)
        return false;
    for (int e = 0; e < Entry::Count; ++e)
        if (content.EntryText(e) != o.content.EntryText(e))
            return false;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!content.image[slot].IsSameAs(o.content.image[slot]))
            return false;
    return true;
}

CardView::CardView(wxFrame* mainFrame)
    : wxFrame(mainFrame, wxID_ANY, _("Card View"), wxDefaultPosition, FirstSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT, "cardView"),
      m_placing(this)
{
    m_canvas = new wxScrolledCanvas(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE, "cardCanvas");
    m_canvas->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE));
    m_canvas->SetScrollRate(10, 10);
    // Sized at once, not only when the window manager first reports the frame's size.
    m_canvas->SetSize(GetClientSize());

    m_canvas->Bind(wxEVT_PAINT, &CardView::OnPaint, this);
    m_canvas->Bind(wxEVT_MOUSEWHEEL, &CardView::OnWheel, this);
    m_canvas->Bind(wxEVT_LEFT_DOWN, &CardView::OnLeftDown, this);
    m_canvas->Bind(wxEVT_MOTION, &CardView::OnMotion, this);
    m_canvas->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (IsShown())
            Sync();
    });
    // Told of every change by the events that make it: after each batch of events the
    // program has handled, the card is compared with the label; while nothing happens,
    // nothing runs.
    Bind(wxEVT_IDLE, &CardView::OnIdle, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FinishPlacing(); });
    Bind(wxEVT_CHAR_HOOK, &CardView::OnCharHook, this);
}

CardView::~CardView()
{
    m_placing.Stop();
    if (m_placed)
        RememberPlace();
}

wxWindow* CardView::GetCanvas() const
{
    return m_canvas;
}

bool CardView::Show(bool show)
{
    if (show && !m_placed)
        Place();
    else if (!show && m_placed)
    {
        RememberPlace();
        m_placed = false;
    }
#ifdef __WXGTK__
    // Until the window manager has told the size of its frame the framework holds a new
    // window at 2x1 pixels, and GTK would allocate the canvas's scroll bars there first
    // (warning of negative sizes): the window has its own size from the start.
    if (show && gtk_widget_get_allocated_width(GetHandle()) <= 1)
    {
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(GetHandle()), &width, &height);
        GtkAllocation allocation{0, 0, width, height};
        gtk_widget_set_allocation(GetHandle(), &allocation);
    }
#endif
    const bool changed = wxFrame::Show(show);
    if (show)
        Sync();
    else
        Forget();
    return changed;
}

void CardView::Place()
{
    wxWindow* main = GetParent();
    CardViewPlacement::Input input;
    input.mainFrame = FramedRect(main);
    input.size = FirstSize;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        input.screens.push_back(wxDisplay(i).GetClientArea());
    // The labels start under the menu bar and the toolbar, this far below the frame's top.
    const int frameTop = main->GetScreenRect().y;
    int controls = main->ClientToScreen(wxPoint(0, 0)).y - frameTop;
    if (auto* frame = wxDynamicCast(main, wxFrame); frame && frame->GetToolBar())
        controls = std::max(controls, frame->GetToolBar()->GetScreenRect().GetBottom() + 1 - frameTop);
    input.mainControlsBottom = input.mainFrame.y + controls;
    m_placedBeside = input.mainFrame;

    wxConfigBase* config = RunningProgram::Get() ? RunningProgram::Get()->GetConfig() : nullptr;
    if (config && config->HasGroup(PlaceGroup))
    {
        const wxString group = wxString(PlaceGroup) + "/";
        input.remembered = wxRect(config->ReadLong(group + "X", 0), config->ReadLong(group + "Y", 0),
                                  config->ReadLong(group + "Width", 0), config->ReadLong(group + "Height", 0));
    }
    const wxRect place = CardViewPlacement::Place(input);
    SetSize(place);
    // The window manager puts a utility window where it likes when it first maps it:
    // it is moved there once it is on the screen, trying for a second at most.
    m_pendingPlace = place;
    m_placeAttempts = 0;
    m_placed = true;
    m_placing.Start(PlacingMilliseconds);
}

void CardView::RememberPlace() const
{
    wxConfigBase* config = RunningProgram::Get() ? RunningProgram::Get()->GetConfig() : nullptr;
    if (!config)
        return;
    // Until the window manager has put it in place, its place is the one it is going to.
    const wxRect rect = m_pendingPlace ? *m_pendingPlace : GetScreenRect();
    const wxString group = wxString(PlaceGroup) + "/";
    config->Write(group + "X", rect.x);
    config->Write(group + "Y", rect.y);
    config->Write(group + "Width", rect.width);
    config->Write(group + "Height", rect.height);
}

void CardView::OnCharHook(wxKeyEvent& event)
{
    // No menu bar of its own: a key of the one the main frame shows (the active label's,
    // else the main frame's) chooses that item, as it would there.
    event.Skip();
    auto* main = wxDynamicCast(GetParent(), wxMDIParentFrame);
    if (!main)
        return;
    wxFrame* owner = main->GetActiveChild() ? static_cast<wxFrame*>(main->GetActiveChild()) : main;
    wxMenuBar* bar = owner->GetMenuBar();
    if (!bar)
        return;
    int flags = wxACCEL_NORMAL;
    if (event.ControlDown())
        flags |= wxACCEL_CTRL;
    if (event.AltDown())
        flags |= wxACCEL_ALT;
    if (event.ShiftDown())
        flags |= wxACCEL_SHIFT;
    int key = event.GetKeyCode();
    if (key >= 'a' && key <= 'z')
        key += 'A' - 'a';
    std::function<bool(wxMenu*)> choose = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->GetSubMenu())
            {
                if (choose(item->GetSubMenu()))
                    return true;
                continue;
            }
            // An item without a key of its own has the toolkit's stock key (GTK gives Exit
            // Ctrl+Q), except the clipboard items, whose keys belong to the entry fields.
            std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            const int id = item->GetId();
            if (!accel && id == wxID_EXIT)
                accel = std::make_unique<wxAcceleratorEntry>(wxACCEL_CTRL, 'Q', id);
            if (!accel && wxIsStockID(id) && id != wxID_CUT && id != wxID_COPY && id != wxID_PASTE)
                if (const wxAcceleratorEntry stock = wxGetStockAccelerator(id); stock.IsOk())
                    accel = std::make_unique<wxAcceleratorEntry>(stock);
            if (!accel || accel->GetKeyCode() != key || accel->GetFlags() != flags)
                continue;
            menu->UpdateUI(owner);
            if (item->IsEnabled())
            {
                event.Skip(false);
                menu->SendEvent(item->GetId(), item->IsCheckable() ? !item->IsChecked() : -1);
            }
            return true;
        }
        return false;
    };
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        if (choose(bar->GetMenu(i)))
            return;
}

CardView::Snapshot CardView::Take() const
{
    Snapshot s;
    s.canvas = m_canvas->GetSize();
    s.zoom = m_zoom;
    auto* main = wxDynamicCast(GetParent(), wxMDIParentFrame);
    auto* active = main ? wxDynamicCast(main->GetActiveChild(), MDIChild) : nullptr;
    if (!active || active->IsBeingDeleted())
        return s;
    // Only a label the document manager still holds: a closing tab may linger as the
    // active child for a moment after its document is gone.
    for (wxDocument* d : wxDocManager::GetDocumentManager()->GetDocumentsVector())
    {
        auto* label = wxDynamicCast(d, LabelDocument);
        if (label && label->GetEditorFrame() == active)
        {
            s.doc = label;
            s.editor = active;
            break;
        }
    }
    if (!s.doc)
        return s;
    for (int e = 0; e < Entry::Count; ++e)
    {
        s.content.EntryText(e) = s.editor->Field(e)->GetValue();
        s.styles[e] = s.editor->Field(e)->GetFieldStyle();
    }
    s.content.image = s.doc->GetContent().image;
    s.layout = s.doc->GetLayout();
    return s;
}

bool CardView::Sync()
{
    Snapshot now = Take();
    if (m_drawn && now == m_shown)
        return false;
    m_shown = std::move(now);
    m_layout = m_shown.doc ? LabelLayout::Compute(LabelRenderer::LayoutInput(*m_shown.doc, m_shown.content))
                           : LabelLayout::Compute(LabelLayoutInput());
    Render();
    m_drawn = true;
    return true;
}

void CardView::SetZoom(int percent)
{
    m_zoom = std::clamp(percent, MinZoom, MaxZoom);
    Sync();
}

LayoutRect CardView::Sheet() const
{
    const LayoutRect& card = m_layout.card;
    return {card.x - SheetMargin, card.y - SheetMargin, card.width + 2 * SheetMargin,
            card.height + SheetMargin + FooterSpace};
}

double CardView::Scale() const
{
    const LayoutRect sheet = Sheet();
    const wxSize room = m_canvas->GetSize() - wxSize(2 * Margin, 2 * Margin);
    const double fit = std::max(0.05, std::min(double(room.x) / sheet.width, double(room.y) / sheet.height));
    return fit * m_zoom / 100.0;
}

wxPoint CardView::SheetOffset() const
{
    const wxSize client = m_canvas->GetClientSize();
    const wxSize card = m_card.IsOk() ? m_card.GetSize() : wxSize();
    return {std::max(Margin, (client.x - card.x) / 2), std::max(Margin, (client.y - card.y) / 2)};
}

void CardView::Render()
{
    const LayoutRect sheet = Sheet();
    m_scale = Scale();
    const wxSize size(std::max(1, int(std::ceil(sheet.width * m_scale))),
                      std::max(1, int(std::ceil(sheet.height * m_scale))));
    if (!m_card.IsOk() || m_card.GetSize() != size)
        m_card = wxBitmap(size, 24);
    {
        wxMemoryDC mem(m_card);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        if (m_shown.doc)
        {
            // Pictures come from the per-size cache; the renderer draws the rest.
            DrawPictures(mem);
            LabelContent texts = m_shown.content;
            texts.image = {};
            wxGCDC gc(mem);
            gc.SetUserScale(m_scale, m_scale);
            gc.SetLogicalOrigin(sheet.x, sheet.y);
            if (m_fitScale != m_scale)
            {
                m_fitMemory.clear();
                m_fitScale = m_scale;
            }
            const EntryStyles styles = FieldStylesOf(m_shown.editor);
            LabelRenderer renderer(gc, *m_shown.doc, texts, styles);
            renderer.SetFitMemory(&m_fitMemory);
            renderer.Draw();
            m_findings = CheckLabel(CheckInputOf(renderer, m_shown.content, m_shown.layout, styles));
            DrawOutlines(gc);
        }
        else
        {
            m_pictures = {};
            const wxString hint = _("Open or create a label to see its card here.");
            mem.SetTextForeground(wxColour(128, 128, 128));
            const wxSize extent = mem.GetTextExtent(hint);
            mem.DrawText(hint, std::max(0, (size.x - extent.x) / 2), std::max(0, (size.y - extent.y) / 2));
        }
    }
    m_canvas->SetVirtualSize(size + wxSize(2 * Margin, 2 * Margin));
    m_canvas->Refresh(false);
}

void CardView::DrawOutlines(wxDC& dc)
{
    // The entries the label's check lists, each in the box it is meant to stay in.
    dc.SetPen(wxPen(OutlineColour, 1));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    for (const LabelFinding& f : m_findings)
    {
        if (!OutlinesEntry(f))
            continue;
        const bool everywhere = f.problem == LabelProblem::ReplacedFont;
        for (CardPart part : {CardPart::Header, CardPart::Row, CardPart::Spine})
        {
            if (!everywhere && part != f.part)
                continue;
            const LayoutRect box = CardHitBox(m_layout, {f.entry, part});
            if (box.width > 0 && box.height > 0)
                dc.DrawRectangle(box.x, box.y, box.width, box.height);
        }
    }
}

void CardView::DrawPictures(wxDC& dc)
{
    const LayoutRect sheet = Sheet();
    std::array<bool, SlotCount> used{};
    for (const PicturePlacement& p : m_layout.pictures)
    {
        const wxImage& image = m_shown.content.image[p.slot];
        if (!IsValidPicture(image))
            continue;
        const int x = int(std::lround((p.rect.x - sheet.x) * m_scale));
        const int y = int(std::lround((p.rect.y - sheet.y) * m_scale));
        const wxSize size(int(std::lround((p.rect.x + p.rect.width - sheet.x) * m_scale)) - x,
                          int(std::lround((p.rect.y + p.rect.height - sheet.y) * m_scale)) - y);
        if (size.x <= 0 || size.y <= 0)
            continue;
        ScaledPicture& cached = m_pictures[p.slot];
        // Rescaling a camera picture takes far longer than a frame: once per size only.
        const bool crop = m_shown.layout.cropPictures;
        if (!cached.source.IsSameAs(image) || cached.size != size || cached.cropped != crop || !cached.bitmap.IsOk())
        {
            const wxImage source = crop ? image.GetSubImage(CropToFill(image.GetSize(), p.rect)) : image;
            cached = {image, size, crop, wxBitmap(source.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL))};
        }
        dc.DrawBitmap(cached.bitmap, x, y, false);
        used[p.slot] = true;
    }
    for (int slot = 0; slot < SlotCount; ++slot)
        if (!used[slot])
            m_pictures[slot] = ScaledPicture();
}

wxPoint CardView::CardToCanvas(double x, double y) const
{
    const LayoutRect sheet = Sheet();
    const wxPoint offset = SheetOffset();
    return m_canvas->CalcScrolledPosition(wxPoint(offset.x + int(std::lround((x - sheet.x) * m_scale)),
                                                  offset.y + int(std::lround((y - sheet.y) * m_scale))));
}

wxRealPoint CardView::CanvasToCard(const wxPoint& pixel) const
{
    const LayoutRect sheet = Sheet();
    const wxPoint offset = SheetOffset();
    const wxPoint p = m_canvas->CalcUnscrolledPosition(pixel) - offset;
    return {sheet.x + p.x / m_scale, sheet.y + p.y / m_scale};
}

bool CardView::FocusEntry(int entry)
{
    Sync();
    MDIChild* editor = m_shown.editor;
    if (!editor || entry < 0 || entry >= Entry::Count)
        return false;
    EntryField* field = editor->Field(entry);
    if (!field || !field->IsEnabled())
        return false;
    if (wxWindow* top = wxGetTopLevelParent(editor))
        top->Raise();
    field->SetFocus();
    field->SetInsertionPointEnd();
    if (auto* panel = wxDynamicCast(field->GetParent(), wxScrolledWindow))
        ScrollIntoView(panel, field);
    return true;
}

void CardView::Forget()
{
    m_findings.clear();
    m_pictures = {};
    m_fitMemory.clear();
    m_shown = Snapshot();
    m_drawn = false;
}

void CardView::FinishPlacing()
{
    if (!m_pendingPlace)
    {
        m_placing.Stop();
        return;
    }
    if (!IsShown())
        return;
    // The main frame still finding its own place (it centres itself once framed at start):
    // the place is worked out again beside where it is now.
    if (FramedRect(GetParent()) != m_placedBeside)
    {
        Place();
        return;
    }
#ifdef __WXGTK__
    // Asked of the X server, with the window manager's frame: the framework may not have
    // heard of the window manager's move yet.
    GdkWindow* window = GetHandle() ? gtk_widget_get_window(GetHandle()) : nullptr;
    if (!window || !gtk_widget_get_mapped(GetHandle()))
        return;
    GdkRectangle framed{};
    gdk_window_get_frame_extents(window, &framed);
    const wxPoint now(framed.x, framed.y);
#else
    const wxPoint now = GetScreenPosition();
#endif
    if (now == m_pendingPlace->GetPosition() || ++m_placeAttempts > 20)
    {
        m_pendingPlace.reset();
        m_placing.Stop();
        return;
    }
#ifdef __WXGTK__
    gtk_window_move(GTK_WINDOW(GetHandle()), m_pendingPlace->x, m_pendingPlace->y);
#else
    Move(m_pendingPlace->GetPosition());
#endif
}

void CardView::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    FinishPlacing();
    // GTK may mark the window shown again when a late map arrives, without a call
    // to Show(): so this asks each time.
    if (IsShown())
        Sync();
    else if (m_drawn)
        Forget();
}

void CardView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(m_canvas);
    m_canvas->DoPrepareDC(dc);
    if (m_card.IsOk())
        dc.DrawBitmap(m_card, SheetOffset(), false);
}

void CardView::OnWheel(wxMouseEvent& event)
{
    if (!event.ControlDown() || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    {
        event.Skip();
        return;
    }
    const int notches = event.GetWheelDelta() > 0 ? event.GetWheelRotation() / event.GetWheelDelta() : 0;
    const int steps = notches != 0 ? notches : (event.GetWheelRotation() > 0 ? 1 : -1);
    SetZoom(m_zoom + steps * ZoomStep);
}

void CardView::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    Sync();
    if (!m_shown.doc)
        return;
    const wxRealPoint point = CanvasToCard(event.GetPosition());
    if (const std::optional<CardHit> hit = HitTestCard(m_layout, point.x, point.y))
        FocusEntry(hit->entry);
}

void CardView::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    wxString tip;
    if (m_shown.doc)
    {
        const wxRealPoint point = CanvasToCard(event.GetPosition());
        if (const std::optional<CardHit> hit = HitTestCard(m_layout, point.x, point.y))
        {
            const EntryField* field = m_shown.editor ? m_shown.editor->Field(hit->entry) : nullptr;
            if (field && field->IsEnabled())
                tip = CardHitName(*hit);
        }
    }
    if (tip == m_tip)
        return;
    m_tip = tip;
    if (tip.empty())
        m_canvas->UnsetToolTip();
    else
        m_canvas->SetToolTip(tip);
}

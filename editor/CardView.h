#pragma once

#include "label/LabelContent.h"
#include "print/LabelCheck.h"
#include "print/LabelLayout.h"
#include "print/LabelRenderer.h"

#include <array>
#include <optional>
#include <vector>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

class LabelDocument;
class MDIChild;


// The "Card View" tool window: the active label's card drawn live with the
// printing renderer, scaled to fit. It only reads the label: the texts and styles
// come from the editor's fields, everything else from the document.
class CardView : public wxFrame
{
public:
    explicit CardView(wxFrame* mainFrame);
    ~CardView() override;

    bool Show(bool show = true) override;

    // Reads the active label and draws it again if anything changed since the last
    // look (the window does after every batch of events while shown). True when the
    // card was redrawn.
    bool Sync();

    // The card as last drawn, at the window's scale.
    const wxBitmap& GetCardBitmap() const { return m_card; }
    LabelDocument* GetShownLabel() const { return m_shown.doc; }
    wxWindow* GetCanvas() const;
    const LabelLayout& GetLayout() const { return m_layout; }

    // Zoom in percent of the size that fits the window.
    int GetZoom() const { return m_zoom; }
    void SetZoom(int percent);
    static constexpr int MinZoom = 50;
    static constexpr int MaxZoom = 400;

    // A point of the card (in points) in the canvas's client pixels, and back.
    wxPoint CardToCanvas(double x, double y) const;
    wxRealPoint CanvasToCard(const wxPoint& pixel) const;

    // Puts the caret into the entry's field and scrolls the editor to it; disabled
    // fields are left alone. False when nothing was focused.
    bool FocusEntry(int entry);

    // What the label's check finds in the card as last drawn; its entries are outlined
    // in OutlineColour.
    const std::vector<LabelFinding>& GetFindings() const { return m_findings; }
    static inline const wxColour OutlineColour{220, 0, 0};

    // How often the window is moved to its place until the window manager has it there.
    static constexpr int PlacingMilliseconds = 50;

    // Where the window was last shown (X, Y, Width, Height in screen pixels) in the
    // configuration store; the next showing puts it there again.
    static constexpr const char* PlaceGroup = "/CardViewWindow";

private:
    // Everything the drawing depends on, so a change is found by comparison.
    struct Snapshot
    {
        MDIChild* editor = nullptr;
        LabelDocument* doc = nullptr;
        LabelContent content; // texts and (shared) pictures
        std::array<FieldStyle, Entry::Count> styles;
        LayoutOptions layout;
        wxSize canvas;
        int zoom = 100;

        bool operator==(const Snapshot& o) const;
    };
    struct ScaledPicture
    {
        wxImage source; // shares the document's pixels; compared by identity
        wxSize size;
        bool cropped = false;
        wxBitmap bitmap;
    };

    Snapshot Take() const;
    // Lets go of the label and the scaled pictures while nothing is shown.
    void Forget();
    void Render();
    void DrawPictures(wxDC& dc);
    void DrawOutlines(wxDC& dc);
    double Scale() const;
    wxPoint SheetOffset() const;
    LayoutRect Sheet() const;

    // Puts the window where it was last shown, or beside the main frame.
    void Place();
    void RememberPlace() const;
    // Moves the window to its place once the window manager has mapped it.
    void FinishPlacing();
    // The keys of the menu bar the main frame shows work here too.
    void OnCharHook(wxKeyEvent& event);

    void OnIdle(wxIdleEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);

    wxScrolledCanvas* m_canvas = nullptr;
    wxTimer m_placing;
    Snapshot m_shown;
    bool m_drawn = false;
    LabelLayout m_layout;
    wxBitmap m_card;
    double m_scale = 1.0;
    int m_zoom = 100;
    std::array<ScaledPicture, SlotCount> m_pictures;
    FitMemory m_fitMemory; // long entries as fitted at m_fitScale
    std::vector<LabelFinding> m_findings;
    double m_fitScale = 0;
    wxString m_tip;
    bool m_placed = false; // shown where Place() put it, so its place is worth keeping
    std::optional<wxRect> m_pendingPlace; // where it goes, until it is there
    wxRect m_placedBeside;                // the main frame's place that was worked from
    int m_placeAttempts = 0;
};

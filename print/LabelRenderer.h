#pragma once

#include "print/CardFit.h"
#include "print/LabelCheck.h"
#include "print/LabelLayout.h"
#include "print/PrintShop.h"

#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>
#include <wx/font.h>
#include <wx/string.h>

class wxDC;
class wxImage;
class LabelDocument;
struct LabelContent;

// Where the entries' styles come from: the caller reads them from the editor's fields.
// No function, or no style for an entry: the default style.
using EntryStyles = std::function<const FieldStyle*(int entry)>;

// Long entries as a context of one scale fits them, by text, font and room: a view that
// draws the same label again and again keeps one, so that only a changed entry is measured.
struct FittedEntry
{
    FittedText fitted;
    int width = 0; // of the fitted text at its size
};
using FitMemory = std::unordered_map<wxString, FittedEntry>;

// Draws one label's card at real size. The context must already map one logical
// unit to one point on the output (MyPrintOut sets that up); only the pictures
// are drawn in device pixels, so they are resampled at the output's resolution.
class LabelRenderer
{
public:
    LabelRenderer(wxDC& dc, const LabelDocument& doc, EntryStyles styles);
    // Draws `content` in place of the document's own texts and pictures, with the
    // document's label size and flags: the card view draws what is typed without
    // writing it into the document.
    LabelRenderer(wxDC& dc, const LabelDocument& doc, const LabelContent& content, EntryStyles styles);
    // Draws `content` laid out as `layout` says (label size, position, flags): the
    // sheet puts a label in a corner of its own choosing without touching its flags.
    LabelRenderer(wxDC& dc, const LabelLayoutInput& layout, const LabelContent& content, EntryStyles styles);

    void Draw();

    // What is drawn besides the entries and pictures; the defaults draw a printed card.
    struct Drawing
    {
        bool outline = true;   // the card's outline
        bool foldLines = true; // fold lines and separators
        bool footer = true;    // the version line and credit under the card (when the label prints it)
        double bleed = 0;      // points each picture touching an outer edge reaches past it
    };
    void SetDrawing(const Drawing& drawing) { m_drawing = drawing; }

    // Where fitted entries are remembered and looked up; only for contexts of one scale.
    void SetFitMemory(FitMemory* memory) { m_fitMemory = memory; }

    // The texts as the last Draw placed them, for the label's check.
    const std::vector<PlacedText>& GetPlaced() const { return m_placed; }
    const LabelLayout& GetLayout() const { return m_layout; }

    // What the layout needs to know about a document.
    static LabelLayoutInput LayoutInput(const LabelDocument& doc);
    static LabelLayoutInput LayoutInput(const LabelDocument& doc, const LabelContent& content);

    // Rescales a copy of `image` to the device pixels covered by `rect` (in
    // logical units) and draws it there without a mask: stretched, or with `crop` the
    // part of it that fills the rectangle at its own proportions. `bleed` (points)
    // widens the rectangle on its sides.
    static void DrawPicture(wxDC& dc, const wxImage& image, const LayoutRect& rect, bool crop = false,
                            const PictureBleed& bleed = PictureBleed{});

    // The spine texts' font: the entry's font without underline, sized on this
    // context so that a line of text is about SpineCellHeight points high.
    static wxFont SpineFont(wxDC& dc, const FieldStyle& style);
    static constexpr int SpineCellHeight = 14;

    // "<copyright> [<version>]" of the running program.
    static wxString VersionLine();
    // The maker's web address printed at the right under the card: the setting
    // "FooterCredit", or DefaultFooterCredit.
    static wxString FooterCredit();
    static constexpr const char* DefaultFooterCredit = "www.corvantis.example";
    static constexpr int FooterPointSize = 4;

private:
    void DrawEntry(const TextPlacement& placement);
    void DrawSpine(const SpinePlacement& placement);
    void DrawFooter();
    void KeepLeftEdgeOnPage();
    // Draws `text` in `font`, or smaller or cut as fitting it into `room` says; `x` places
    // it by its width. Returns where it went.
    PlacedText DrawFitted(const wxString& text, const wxFont& font, int room, const std::function<int(int width)>& x,
                          int y);
    FittedEntry Fit(const wxString& text, const wxFont& font, int room);
    void SelectFittedFont(const wxFont& font);
    const FieldStyle& StyleOf(int entry) const;

    wxDC& m_dc;
    const LabelContent& m_content;
    EntryStyles m_styles;
    LabelLayout m_layout;
    LayoutOptions m_options;
    Drawing m_drawing;
    FitMemory* m_fitMemory = nullptr;
    wxString m_fittedFont; // the font fitting selected last, while it is selected
    std::vector<PlacedText> m_placed;
    std::array<FieldStyle, Entry::Count> m_defaultStyles;
    std::optional<FieldStyle> m_entryFontStyle; // style of the entry font selected last
};

/*
 * Lets the user pick, clear and combine a label's background pictures, and loads them. The dialog
 * keeps paths and flags in members; validators copy them to and from the controls, and pictures
 * chosen here wait in m_pictures until the caller fetches them after OK. Before a picture is
 * decoded, ReadPictureSize finds its format through the registered image handlers and reads only
 * the header, so that an oversized one can be refused without allocating its pixels. The caller
 * fills the members before Create, which uses them to enable the controls.
 */
#include "dialogs/labelOptions.h"

#include "app/MainWindow.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Control identifiers; both right-hand path fields share 10008.
enum
{
    IdFrontPath = 10000,
    IdFrontChoose = 10001,
    IdSpinePath = 10002,
    IdSpineChoose = 10003,
    IdBackPath = 10004,
    IdBackChoose = 10005,
    IdFrontUseRight = 10006,
    IdFrontClear = 10007,
    IdRightPath = 10008,
    IdFrontRightClear = 10009,
    IdFrontRightChoose = 10010,
    IdBackClear = 10011,
    IdBackUseRight = 10012,
    IdFrontHide = 10013,
    IdBackRightClear = 10014,
    IdBackRightChoose = 10015,
    IdSpineClear = 10016,
    IdBackHide = 10017,
};

// Ties a slot to its two buttons, so one handler for choosing and one for clearing serve all
// slots. A new slot needs a row here, its buttons' entries in the event table and a case in
// PathOf.
struct SlotButtons
{
    ImageSlot slot;
    int choose;
    int clear;
};

const SlotButtons slotButtons[] = {
    {SlotFront, IdFrontChoose, IdFrontClear},
    {SlotFrontRight, IdFrontRightChoose, IdFrontRightClear},
    {SlotSpine, IdSpineChoose, IdSpineClear},
    {SlotBack, IdBackChoose, IdBackClear},
    {SlotBackRight, IdBackRightChoose, IdBackRightClear},
};

// Random access to the first bytes of a picture file.
class HeaderReader
{
public:
    explicit HeaderReader(wxInputStream& in) : m_in(in) {}

    // Offsets count from the start of the file. A short read gives false, so a truncated header is
    // never taken for a complete one.
    bool Bytes(wxFileOffset at, void* buffer, size_t count)
    {
        if (at < 0 || m_in.SeekI(at) == wxInvalidOffset)
            return false;
        m_in.Read(buffer, count);
        return m_in.LastRead() == count;
    }
    bool U8(wxFileOffset at, unsigned& value)
    {
        unsigned char b;
        if (!Bytes(at, &b, 1))
            return false;
        value = b;
        return true;
    }
    // Unsigned integer of `size` bytes (up to 8), little or big endian.
    bool Uint(wxFileOffset at, int size, bool littleEndian, unsigned long long& value)
    {
        // Eight bytes is the limit for `size`. Bytes are taken from the most significant down: 34
        // 12 read as little endian takes 12 first and gives 0x1234.
        unsigned char b[8];
        if (!Bytes(at, b, size))
            return false;
        value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | b[littleEndian ? size - 1 - i : i];
        return true;
    }

private:
    wxInputStream& m_in;
};

// After the 8-byte signature and a 4-byte chunk length, the name of the first chunk stands at 12.
// It must be IHDR, whose data begins with width at 16 and height at 20, big endian.
bool PngSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    char chunk[4];
    if (!r.Bytes(12, chunk, 4) || std::memcmp(chunk, "IHDR", 4) != 0)
        return false;
    if (!r.Uint(16, 4, false, width) || !r.Uint(20, 4, false, height))
        return false;
    *w = width;
    *h = height;
    return true;
}

// Walks from marker to marker until a frame header gives the size. Metadata segments of any length
// may come first, so there is no fixed offset to read from.
bool JpegSize(HeaderReader& r, long long* w, long long* h)
{
    wxFileOffset at = 2; // past SOI
    // The cap bounds the work on a damaged file made of endless small segments.
    for (int segments = 0; segments < 10000; ++segments)
    {
        unsigned b;
        if (!r.U8(at, b) || b != 0xFF)
            return false;
        // Markers may be preceded by any number of fill bytes.
        do
        {
            if (!r.U8(++at, b))
                return false;
        } while (b == 0xFF);
        const unsigned marker = b;
        ++at;
        // These markers stand alone. Reading a length after them would take the next marker's
        // bytes for a number.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length
        if (marker == 0xD9 || marker == 0xDA)
            return false; // end of image or scan data before any frame header
        // The length counts its own two bytes, so less than 2 is malformed.
        unsigned long long length;
        if (!r.Uint(at, 2, false, length) || length < 2)
            return false;
        // C0 to CF are frame headers except for three: C4 holds Huffman tables, C8 is reserved and
        // CC holds arithmetic coding conditions.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            // The two length bytes and one precision byte come first, then height before width.
            unsigned long long height, width;
            if (!r.Uint(at + 3, 2, false, height) || !r.Uint(at + 5, 2, false, width))
                return false;
            *w = width;
            *h = height;
            return true;
        }
        // Lands on the next marker. A first segment has its length at 4; if that is 16, the next
        // marker is expected at 20.
        at += length;
    }
    return false;
}

// Once the logical screen size is read the function succeeds, even if the rest of the file is cut
// off; the first frame can only enlarge the result.
bool GifSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    unsigned flags;
    if (!r.Uint(6, 2, true, width) || !r.Uint(8, 2, true, height) || !r.U8(10, flags))
        return false;
    *w = width;
    *h = height;
    // The first frame may claim more than the logical screen: take the larger.
    wxFileOffset at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    // Starts behind the 13 header bytes and the global colour table, if there is one. Flags of
    // 0xF7 mean 3 * (2 << 7) = 768 table bytes, so the first block is at 781.
    for (int blocks = 0; blocks < 100000; ++blocks)
    {
        unsigned kind;
        if (!r.U8(at, kind))
            return true;
        // An image descriptor holds the frame's position and size. On a screen 100 wide, a frame
        // 90 wide at 20 reaches 110, and 110 is reported.
        if (kind == 0x2C)
        {
            unsigned long long left, top, fw, fh;
            if (r.Uint(at + 1, 2, true, left) && r.Uint(at + 3, 2, true, top) && r.Uint(at + 5, 2, true, fw) &&
                r.Uint(at + 7, 2, true, fh))
            {
                *w = std::max<long long>(*w, left + fw);
                *h = std::max<long long>(*h, top + fh);
            }
            return true;
        }
        // Only extensions are stepped over. The trailer or an unknown byte ends the search with
        // the screen size.
        if (kind != 0x21)
            return true;
        at += 2; // introducer and label, then sub-blocks up to an empty one
        // The 1 only lets the loop start. Each pass skips a size byte and its data, including the
        // empty block that ends the list.
        unsigned size = 1;
        while (size != 0)
        {
            if (!r.U8(at, size))
                return true;
            at += 1 + size;
        }
    }
    return true;
}

bool BmpSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long headerSize, width, height;
    if (!r.Uint(14, 4, true, headerSize))
        return false;
    // The old 12-byte header stores 16-bit sizes; the later ones store 32-bit sizes, in other
    // places.
    if (headerSize == 12)
    {
        if (!r.Uint(18, 2, true, width) || !r.Uint(20, 2, true, height))
            return false;
        *w = width;
        *h = height;
        return true;
    }
    // The raw 32 bits are narrowed to int32_t to regain the sign: 0xFFFFFF9C becomes -100 and then
    // 100. Widening before llabs lets even the lowest 32-bit value turn positive.
    if (!r.Uint(18, 4, true, width) || !r.Uint(22, 4, true, height))
        return false;
    // Signed: a negative height means rows stored top-down.
    *w = std::llabs(static_cast<long long>(static_cast<int32_t>(width)));
    *h = std::llabs(static_cast<long long>(static_cast<int32_t>(height)));
    return true;
}

bool TiffSize(HeaderReader& r, long long* w, long long* h)
{
    char order[2];
    if (!r.Bytes(0, order, 2))
        return false;
    // "II" at the start means little endian and "MM" big endian; every later number follows that
    // order.
    const bool le = order[0] == 'I';
    unsigned long long version, ifd, count;
    if (!r.Uint(2, 2, le, version))
        return false;
    // Version 43 is BigTIFF, which has 64-bit offsets and counts and therefore larger directory
    // entries.
    const bool big = version == 43;
    if (big ? !r.Uint(8, 8, le, ifd) : !r.Uint(4, 4, le, ifd))
        return false;
    const int countSize = big ? 8 : 2, entrySize = big ? 20 : 12, valueAt = big ? 12 : 8;
    if (!r.Uint(ifd, countSize, le, count))
        return false;
    bool haveWidth = false, haveHeight = false;
    // Looks through the first directory only, and at no more than 4096 entries, so a corrupt count
    // cannot keep it busy.
    for (unsigned long long i = 0; i < std::min<unsigned long long>(count, 4096); ++i)
    {
        const wxFileOffset entry = ifd + countSize + i * entrySize;
        unsigned long long tag, type, value;
        if (!r.Uint(entry, 2, le, tag) || !r.Uint(entry + 2, 2, le, type))
            return false;
        if (tag != 256 && tag != 257)
            continue;
        // Types 3, 4 and 16 are integers of 2, 4 and 8 bytes. Small values sit at the front of the
        // value field, so a big-endian 2-byte number read as 4 bytes would come out far too large.
        const int size = type == 3 ? 2 : type == 4 ? 4 : type == 16 ? 8 : 0;
        if (size == 0 || !r.Uint(entry + valueAt, size, le, value))
            return false;
        // Keeps huge values positive in a long long. A negative size would be dismissed as unknown
        // by ReadPictureSize, and the size limit would not be applied.
        value = std::min<unsigned long long>(value, 1ULL << 40);
        if (tag == 256)
            *w = value, haveWidth = true;
        else
            *h = value, haveHeight = true;
    }
    // Width and height come from separate entries, and one without the other is no answer.
    return haveWidth && haveHeight;
}

// Reads the decimal numbers of a text header (PNM, XPM), skipping '#' comments in PNM.
bool TextNumbers(HeaderReader& r, wxFileOffset at, bool pnmComments, long long* a, long long* b)
{
    // Succeeds only with two complete numbers. For a PNM file, "P6", a comment line and "640 480"
    // read from offset 2 give 640 and 480.
    long long values[2] = {-1, -1};
    int found = 0;
    bool inNumber = false, inComment = false;
    for (int i = 0; i < 4096 && found < 2; ++i)
    {
        unsigned c;
        if (!r.U8(at + i, c))
            break;
        if (inComment)
        {
            inComment = c != '\n' && c != '\r';
            continue;
        }
        if (c >= '0' && c <= '9')
        {
            if (!inNumber)
                values[found] = 0;
            inNumber = true;
            // Clamped after each digit, so a very long run of digits cannot overflow: ten times
            // the cap still fits.
            values[found] = std::min(values[found] * 10 + (c - '0'), 1LL << 40);
            continue;
        }
        // The first character that is no digit ends the number and is then examined itself, so a
        // '#' right behind the first number still opens a comment.
        if (inNumber)
        {
            inNumber = false;
            if (++found == 2)
                break;
        }
        if (pnmComments && c == '#')
            inComment = true;
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    // Counts a number that the end of the data cut off. After the break on the second number
    // inNumber is already false, so nothing is counted twice.
    if (inNumber)
        ++found;
    if (found < 2)
        return false;
    *a = values[0];
    *b = values[1];
    return true;
}

bool XpmSize(HeaderReader& r, long long* w, long long* h)
{
    // The first string of the array holds "width height colours chars-per-pixel".
    for (int i = 0; i < 65536; ++i)
    {
        unsigned c;
        if (!r.U8(i, c))
            return false;
        // The numbers start right after the first quote. Comments are off for this format, so a
        // '#' among them makes the reading fail.
        if (c == '"')
            return TextNumbers(r, i + 1, false, w, h);
    }
    return false;
}

bool PcxSize(HeaderReader& r, long long* w, long long* h)
{
    // The header stores the first and last column and row, both inclusive: 0 to 639 is 640 wide.
    // Signed arithmetic lets a reversed pair come out zero or negative instead of wrapping to a
    // huge number.
    unsigned long long xmin, ymin, xmax, ymax;
    if (!r.Uint(4, 2, true, xmin) || !r.Uint(6, 2, true, ymin) || !r.Uint(8, 2, true, xmax) ||
        !r.Uint(10, 2, true, ymax))
        return false;
    *w = static_cast<long long>(xmax) - static_cast<long long>(xmin) + 1;
    *h = static_cast<long long>(ymax) - static_cast<long long>(ymin) + 1;
    return true;
}

// Checks nothing but that the bytes exist; that the file is a TGA was settled by the handler
// beforehand.
bool TgaSize(HeaderReader& r, long long* w, long long* h)
{
    unsigned long long width, height;
    if (!r.Uint(12, 2, true, width) || !r.Uint(14, 2, true, height))
        return false;
    *w = width;
    *h = height;
    return true;
}

bool IsValidPicture(const wxImage& image)
{
    // IsOk comes first because wxImage asserts when an invalid image is asked for its size.
    return image.IsOk() && image.GetWidth() > 0 && image.GetHeight() > 0;
}
} // namespace

// Writes the outputs only on success. False means that the size is unknown, not that the picture
// cannot be loaded.
bool ReadPictureSize(const wxString& path, long long* width, long long* height)
{
    wxLogNull quiet; // an unreadable file is reported by the loader, not here
    wxFFileInputStream in(path);
    if (!in.IsOk())
        return false;
    // The handler that the loader would pick: the first registered one that recognises the data.
    wxBitmapType type = wxBITMAP_TYPE_INVALID;
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext())
    {
        auto* handler = static_cast<wxImageHandler*>(node->GetData());
        // Every handler has to look at the file from its first byte, wherever the previous one
        // left the position.
        in.SeekI(0);
        if (handler->CanRead(in))
        {
            type = handler->GetType();
            break;
        }
    }
    HeaderReader reader(in);
    long long w = -1, h = -1;
    bool known = false;
    // Each reader relies on the format found above. PNM starts at 2 to pass over its two-character
    // magic.
    switch (type)
    {
    case wxBITMAP_TYPE_PNG: known = PngSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_JPEG: known = JpegSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_GIF: known = GifSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_BMP: known = BmpSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_TIFF: known = TiffSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_PNM: known = TextNumbers(reader, 2, true, &w, &h); break;
    case wxBITMAP_TYPE_XPM: known = XpmSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_PCX: known = PcxSize(reader, &w, &h); break;
    case wxBITMAP_TYPE_TGA: known = TgaSize(reader, &w, &h); break;
    default: break; // icons and cursors are small by format
    }
    // Catches negative sizes, such as those from reversed PCX corners. Zero gets through, so
    // callers must check before dividing.
    if (!known || w < 0 || h < 0)
        return false;
    *width = w;
    *height = h;
    return true;
}

// On failure the picture is left invalid and not at its old value, because it is reset first. A
// file whose size cannot be read is still handed to the loader.
bool LoadBackgroundPicture(const wxString& path, wxImage& picture)
{
    picture = wxImage();
    // With a limit of 100 pixels and a width of 30, the division gives 3: height 3 passes with 90
    // pixels and height 4 is refused with 120.
    long long width = 0, height = 0;
    // Compared by division: a corrupt header may claim sizes whose product overflows.
    if (ReadPictureSize(path, &width, &height) && width > 0 && height > MaxBackgroundPixels / width)
    {
        wxLogError(_("The picture \"%s\" is too large (%lld x %lld pixels); a background picture can have at most "
                     "%lld million pixels."),
                   path, width, height, MaxBackgroundPixels / 1000000);
        return false;
    }
    // Loads into a local image, so the caller's picture is set only after decoding and checking
    // have both succeeded.
    wxImage loaded;
    if (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY) || !IsValidPicture(loaded))
        return false;
    picture = loaded;
    return true;
}

// Lists the extensions of the registered handlers, so the image handlers must be registered before
// this is called. The patterns appear twice in the result: in brackets for display, and after the
// bar as the filter itself.
wxString BackgroundPictureFilter()
{
    wxString patterns;
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext())
    {
        const auto* handler = static_cast<const wxImageHandler*>(node->GetData());
        if (!patterns.empty())
            patterns += ";";
        patterns += "*." + handler->GetExtension();
        // Alternative extensions too ("jpeg", "tif"), as the framework's own wildcard has them.
        for (const wxString& alt : handler->GetAltExtensions())
            patterns += ";*." + alt;
    }
    return _("Image Files ") + "(" + patterns + ")|" + patterns;
}

wxIMPLEMENT_DYNAMIC_CLASS(labelOptions, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(labelOptions, wxDialog)
    EVT_BUTTON(IdFrontChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdFrontRightChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdSpineChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdBackChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdBackRightChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdFrontClear, labelOptions::OnClear)
    EVT_BUTTON(IdFrontRightClear, labelOptions::OnClear)
    EVT_BUTTON(IdSpineClear, labelOptions::OnClear)
    EVT_BUTTON(IdBackClear, labelOptions::OnClear)
    EVT_BUTTON(IdBackRightClear, labelOptions::OnClear)
    EVT_CHECKBOX(IdFrontUseRight, labelOptions::OnUseFrontRight)
    EVT_CHECKBOX(IdBackUseRight, labelOptions::OnUseBackRight)
wxEND_EVENT_TABLE()
// clang-format on

labelOptions::labelOptions()
    : m_backHideSeparator(false), m_frontHideSeparator(false), m_datLabel(false), m_useBackRight(false),
      m_useFrontRight(false)
{
}

labelOptions::labelOptions(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
    : labelOptions()
{
    Create(parent, id, caption, pos, size, style);
}

bool labelOptions::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    // Clears the pointers first, so that none is left undefined if the window cannot be created.
    m_frontHideBox = m_frontUseRightBox = m_backHideBox = m_backUseRightBox = nullptr;
    m_frontRightPathField = m_backRightPathField = nullptr;
    m_frontRightClearButton = m_frontRightChooseButton = m_backRightClearButton = m_backRightChooseButton = nullptr;

    // Stops the dialog's command events from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    SetIcon(MainWindow::IconByName("INLAY.ICO"));

    // The given size is kept; only where the platform's controls need more room
    // than it offers (GTK's are taller) does the dialog grow, so OK stays visible.
    const wxSize needed = ClientToWindowSize(GetSizer()->CalcMin());
    const wxSize current = GetSize();
    // Each direction grows on its own: with 430 x 520 needed and 450 x 450 given, the dialog
    // becomes 450 x 520.
    if (needed.x > current.x || needed.y > current.y)
        SetSize(std::max(needed.x, current.x), std::max(needed.y, current.y));

    Centre(wxBOTH);
    // Needs the controls made by CreateControls, whose pointers it uses unchecked.
    ApplyEnabling();
    return true;
}

// Builds all controls through small local helpers, then stores those needed later in members and
// binds the values. The dialog is the parent of each control and deletes them with itself.
void labelOptions::CreateControls()
{
    const wxBitmap cross = MainWindow::BitmapByName("cross.xpm");
    const wxString clearTip = _("Clear Image");
    const wxString chooseTip = _("Choose Image file...");

    auto withTip = [](wxWindow* control, const wxString& tip) {
        control->SetToolTip(tip);
        control->SetHelpText(tip);
    };
    // A read-only path changes only through its choose and clear buttons.
    auto pathField = [&](int id, bool readOnly) {
        const long style = readOnly ? wxTE_READONLY | wxBORDER_STATIC : 0;
        return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    };
    auto clearButton = [&](int id) {
        auto* button = new wxBitmapButton(this, id, cross, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
        withTip(button, clearTip);
        return button;
    };
    auto chooseButton = [&](int id) {
        auto* button = new wxButton(this, id, _("..."), wxDefaultPosition, wxSize(20, -1), 0);
        withTip(button, chooseTip);
        return button;
    };
    auto checkBox = [&](int id, const wxString& label, const wxString& tip) {
        auto* box = new wxCheckBox(this, id, label, wxDefaultPosition, wxDefaultSize, 0);
        box->SetValue(false);
        if (!tip.empty())
            withTip(box, tip);
        return box;
    };
    // Only the path field has a proportion, so it takes all the spare width whether that number is
    // 6 or 8.
    auto pathRow = [&](wxSizer* parent, wxTextCtrl* path, int proportion, wxButton* clear, wxButton* choose,
                       int rowFlags) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        parent->Add(row, 0, rowFlags, 0);
        row->Add(path, proportion, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(clear, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(choose, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };

    // Hands the controls of one group back to the code below, which stores them as front or back
    // members. The pointers do not own anything.
    struct Panel
    {
        wxTextCtrl* path;
        wxCheckBox* hide;
        wxCheckBox* useRight;
        wxTextCtrl* rightPath;
        wxButton* rightClear;
        wxButton* rightChoose;
    };
    // The front and back groups: a picture row, the two boxes, a right-hand picture row.
    auto panelContents = [&](wxStaticBoxSizer* group, int pathId, int pathProportion, int clearId, int chooseId,
                             int hideId, const wxString& hideTip, int useId, int rightClearId, int rightChooseId) {
        Panel panel;
        panel.path = pathField(pathId, true);
        pathRow(group, panel.path, pathProportion, clearButton(clearId), chooseButton(chooseId), wxEXPAND | wxALL);

        auto* column = new wxBoxSizer(wxVERTICAL);
        group->Add(column, 0, wxEXPAND | wxALL, 0);
        auto* boxes = new wxBoxSizer(wxVERTICAL);
        column->Add(boxes, 0, wxALL, 5);
        panel.hide = checkBox(hideId, _("Hide virtical separator"), hideTip);
        boxes->Add(panel.hide, 0, wxALL, 5);
        panel.useRight = checkBox(useId, _("Use 2 images: Right image:"), wxString());
        boxes->Add(panel.useRight, 0, wxALL, 5);

        // Front and back use the same identifier here. That works because no event is bound to it
        // and the fields are reached through their pointers.
        panel.rightPath = pathField(IdRightPath, false);
        panel.rightClear = clearButton(rightClearId);
        panel.rightChoose = chooseButton(rightChooseId);
        pathRow(column, panel.rightPath, 6, panel.rightClear, panel.rightChoose,
                wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM);
        // The right-hand row starts disabled; ApplyEnabling or a click on the box opens it.
        panel.rightPath->Disable();
        panel.rightClear->Disable();
        panel.rightChoose->Disable();
        return panel;
    };

    auto* top = new wxBoxSizer(wxVERTICAL);
    // Hands the sizer tree to the dialog, and Create later asks it for the space needed.
    SetSizer(top);

    auto* frontOuter = new wxBoxSizer(wxVERTICAL);
    top->Add(frontOuter, 0, wxEXPAND | wxALL, 4);
    auto* frontGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Front Image:")), wxVERTICAL);
    frontOuter->Add(frontGroup, 0, wxEXPAND | wxALL, 0);
    const Panel front = panelContents(frontGroup, IdFrontPath, 8, IdFrontClear, IdFrontChoose, IdFrontHide,
                                      _("Hide virtical line between track lists on front."), IdFrontUseRight,
                                      IdFrontRightClear, IdFrontRightChoose);

    auto* spineGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Spine Image:")), wxVERTICAL);
    top->Add(spineGroup, 0, wxEXPAND | wxALL, 4);
    wxTextCtrl* spinePath = pathField(IdSpinePath, true);
    pathRow(spineGroup, spinePath, 6, clearButton(IdSpineClear), chooseButton(IdSpineChoose), wxEXPAND | wxALL);

    auto* backGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Back Image:")), wxVERTICAL);
    top->Add(backGroup, 0, wxEXPAND | wxALL, 4);
    const Panel back = panelContents(backGroup, IdBackPath, 6, IdBackClear, IdBackChoose, IdBackHide,
                                     _("Hide virtical line between track lists on back."), IdBackUseRight,
                                     IdBackRightClear, IdBackRightChoose);

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Has to follow the last AddButton, as it arranges the buttons in the platform's order.
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

    m_frontHideBox = front.hide;
    m_frontUseRightBox = front.useRight;
    m_frontRightPathField = front.rightPath;
    m_frontRightClearButton = front.rightClear;
    m_frontRightChooseButton = front.rightChoose;
    m_backHideBox = back.hide;
    m_backUseRightBox = back.useRight;
    m_backRightPathField = back.rightPath;
    m_backRightClearButton = back.rightClear;
    m_backRightChooseButton = back.rightChoose;

    // Each validator copies between a control and the member it points to, in both directions.
    // wxDialog runs them when it opens and on OK, and ChoosePicture and ClearPicture run them in
    // between. The front, spine and back path fields have no member pointer, so these validators
    // are the only link to them.
    front.path->SetValidator(wxTextValidator(wxFILTER_NONE, &m_frontPath));
    m_frontRightPathField->SetValidator(wxTextValidator(wxFILTER_NONE, &m_frontRightPath));
    spinePath->SetValidator(wxTextValidator(wxFILTER_NONE, &m_spinePath));
    back.path->SetValidator(wxTextValidator(wxFILTER_NONE, &m_backPath));
    m_backRightPathField->SetValidator(wxTextValidator(wxFILTER_NONE, &m_backRightPath));
    m_frontHideBox->SetValidator(wxGenericValidator(&m_frontHideSeparator));
    m_frontUseRightBox->SetValidator(wxGenericValidator(&m_useFrontRight));
    m_backHideBox->SetValidator(wxGenericValidator(&m_backHideSeparator));
    m_backUseRightBox->SetValidator(wxGenericValidator(&m_useBackRight));
}

// Works from the members and not from the boxes, so they must be current. On a DAT label the boxes
// are greyed out and the right-hand rows stay closed, even where a flag is set.
void labelOptions::ApplyEnabling()
{
    m_frontUseRightBox->Enable(!m_datLabel);
    m_backUseRightBox->Enable(!m_datLabel);
    EnableRightControls(true, m_useFrontRight && !m_datLabel);
    EnableRightControls(false, m_useBackRight && !m_datLabel);
}

void labelOptions::EnableRightControls(bool front, bool enable)
{
    wxWindow* const controls[] = {front ? static_cast<wxWindow*>(m_frontRightPathField) : m_backRightPathField,
                                  front ? m_frontRightClearButton : m_backRightClearButton,
                                  front ? m_frontRightChooseButton : m_backRightChooseButton};
    for (wxWindow* control : controls)
        control->Enable(enable);
}

void labelOptions::OnUseFrontRight(wxCommandEvent& event)
{
    // Takes the state from the event, since m_useFrontRight still holds the old value until the
    // next transfer from the window.
    EnableRightControls(true, event.IsChecked());
}

void labelOptions::OnUseBackRight(wxCommandEvent& event)
{
    EnableRightControls(false, event.IsChecked());
}

// Returns a reference, so callers can change the stored path through it. The default case serves
// SlotFront.
wxString& labelOptions::PathOf(ImageSlot slot)
{
    switch (slot)
    {
    case SlotFrontRight: return m_frontRightPath;
    case SlotSpine: return m_spinePath;
    case SlotBack: return m_backPath;
    case SlotBackRight: return m_backRightPath;
    default: return m_frontPath;
    }
}

void labelOptions::OnChoose(wxCommandEvent& event)
{
    // The identifiers in the table are distinct, so at most one slot matches.
    for (const SlotButtons& s : slotButtons)
        if (s.choose == event.GetId())
            ChoosePicture(s.slot);
}

void labelOptions::OnClear(wxCommandEvent& event)
{
    for (const SlotButtons& s : slotButtons)
        if (s.clear == event.GetId())
            ClearPicture(s.slot);
}

void labelOptions::ChoosePicture(ImageSlot slot)
{
    // Keep what the user has set in the other controls.
    TransferDataFromWindow();
    // Fetched after the transfer above and altered before the one at the end; in another order the
    // old text in the field would overwrite the new path.
    wxString& path = PathOf(slot);
    wxString directory, name;
    // Opens the file dialog at the current picture's folder and name; an empty path leaves both
    // blank.
    if (!path.empty())
    {
        const wxFileName file(path, wxPATH_NATIVE);
        directory = file.GetPath(wxPATH_GET_VOLUME, wxPATH_NATIVE);
        name = file.GetFullName();
    }
    wxFileDialog dialog(this, "Select Image for Background:", directory, name, BackgroundPictureFilter(),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    // Cancelling leaves both the path and any picture picked earlier as they were.
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString chosen = dialog.GetPath();
    // A failed load also empties m_pictures[slot], so the path is cleared to match and the slot
    // ends up without a picture.
    if (LoadBackgroundPicture(chosen, m_pictures[slot]))
        path = chosen;
    else
        path.clear();
    TransferDataToWindow();
}

void labelOptions::ClearPicture(ImageSlot slot)
{
    // Saves the other controls first, because the transfer back at the end would otherwise reset
    // what the user has changed there. Only the dialog's own copies are cleared here.
    TransferDataFromWindow();
    PathOf(slot).clear();
    // A picture chosen for this slot earlier in the dialog goes too, so that OK
    // cannot bring back what the user has just cleared.
    m_pictures[slot] = wxImage();
    TransferDataToWindow();
}

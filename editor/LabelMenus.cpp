/*
 * Builds the menu bars of the main frame and the editor frame from constant tables of rows, and
 * looks up a menu item's help text in the same tables. BuildLabelMenuBar passes the tables one by
 * one to BuildMenu, which appends the rows in table order and decides from the kind of bar whether
 * a row is left out, can be checked or starts disabled. Labels and help texts stay in the tables
 * as untranslated keys; they are translated when a bar is built or a help text is asked for, so a
 * bar keeps the language it was built in. The tables do not change and no other state is kept, so
 * bars can be built repeatedly and help looked up before or after.
 */
#include "editor/LabelMenus.h"

#include "resources/PictureBitmaps.h"

#include <algorithm>
#include <iterator>
#include <wx/intl.h>
#include <wx/menu.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace
{
// The kind settles whether an item can be checked, not whether it is enabled. A WindowCheck row
// stays enabled without a label because its id is also in needNoLabel; a new one needs both.
enum class Kind
{
    Normal,
    Check,
    EditorCheck, // a check item in the editor's menu bar, a normal one in the main frame's
    WindowCheck, // a check item that shows a window: enabled in every frame, even without a label
    Separator
};

// One menu line. The label is also the translation key, including the part after a tab that gives
// the shortcut, so rewording it here loses its translations until the catalogues follow.
struct Row
{
    int id;
    const char* label;
    // Null is for separators alone: LabelMenuHelp reads the first character of any other row's
    // help. Use "" for an item without help.
    const char* help;
    // May be null. An item built as a check item ignores it.
    const char* picture;
    Kind kind;
    bool editorOnly;
};

// This menu is built without the general disabling in the main frame, so a row here starts enabled
// there unless its id is in needLabel. A new command that cannot work without a label has to be
// added to that list.
const Row fileRows[] = {
    {wxID_NEW, wxTRANSLATE("&New"), wxTRANSLATE("New Project"), "new.xpm", Kind::Normal, false},
    {wxID_OPEN, wxTRANSLATE("&Open..."), wxTRANSLATE("Open existing label design"), "open.xpm", Kind::Normal, false},
    {wxID_SAVE, wxTRANSLATE("&Save\tCtrl+S"), wxTRANSLATE("Save Label"), "save.xpm", Kind::Normal, false},
    {wxID_SAVEAS, wxTRANSLATE("Save &As..."), wxTRANSLATE("Save Label as new name"),
     "filesaveas.xpm", Kind::Normal, false},
    {wxID_CLOSE, wxTRANSLATE("&Close"), wxTRANSLATE("Close document"), nullptr, Kind::Normal, true},
    {wxID_CLOSE_ALL, wxTRANSLATE("Close A&ll"), wxTRANSLATE("Close All Labels"), nullptr, Kind::Normal, false},
    {wxID_REMOVE, wxTRANSLATE("&Remove..."), wxTRANSLATE("Delete existing label design"),
     "delete.xpm", Kind::Normal, false},
    {wxID_PRINT, wxTRANSLATE("&Print..."), wxTRANSLATE("Print the selected label"), "print.xpm", Kind::Normal, false},
    {wxID_PREVIEW, wxTRANSLATE("Print Pre&view..."), wxTRANSLATE("Print-preview the current file."),
     "preview.xpm", Kind::Normal, false},
    {Cmd::ExportPdf, wxTRANSLATE("&Export as PDF..."), wxTRANSLATE("Save the label's page as a PDF file"),
     nullptr, Kind::Normal, false},
    {Cmd::ExportPrintShop, wxTRANSLATE("Export &for Print Shop..."),
     wxTRANSLATE("Save the card with bleed, crop and fold marks as a PDF for a print shop"), nullptr, Kind::Normal,
     false},
    {Cmd::ExportImage, wxTRANSLATE("Export as I&mage..."), wxTRANSLATE("Save the card as a PNG picture"), nullptr,
     Kind::Normal, false},
    {Cmd::PrintSheet, wxTRANSLATE("Print S&heet..."),
     wxTRANSLATE("Print or export up to four open labels on one sheet"), nullptr, Kind::Normal, false},
    {Cmd::ImportTrackList, wxTRANSLATE("&Import Track List..."),
     wxTRANSLATE("Fill the front track lists from a playlist, a CUE sheet, a text file or audio files"), nullptr,
     Kind::Normal, false},
    {Cmd::LookUpAlbum, wxTRANSLATE("Look &Up Album..."),
     wxTRANSLATE("Fill the label from an album found on MusicBrainz, with its cover"), nullptr, Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {wxID_EXIT, wxTRANSLATE("E&xit..."), wxTRANSLATE("Leave program"), "quit.xpm", Kind::Normal, false},
};

const Row editRows[] = {
    {wxID_CUT, wxTRANSLATE("Cu&t"), wxTRANSLATE("Remove entry to the clipboard"), "cut.xpm", Kind::Normal, false},
    {wxID_COPY, wxTRANSLATE("&Copy"), wxTRANSLATE("Copy entry to the clipboard"), "copy.xpm", Kind::Normal, false},
    {wxID_PASTE, wxTRANSLATE("&Paste"), wxTRANSLATE("Paste clipboard to entry"), "paste.xpm", Kind::Normal, false},
    {wxID_UP, wxTRANSLATE("&Move up"), wxTRANSLATE("Delete entry and move following entries up"),
     "up.xpm", Kind::Normal, false},
    {wxID_DOWN, wxTRANSLATE("Move &Down"), wxTRANSLATE("Move all entries down"), "down.xpm", Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    // The label's history renames these after the step they take back or do again.
    {wxID_UNDO, wxTRANSLATE("&Undo\tCtrl+Z"), wxTRANSLATE("Undo the last change"), nullptr, Kind::Normal, false},
    {wxID_REDO, wxTRANSLATE("&Redo\tCtrl+Shift+Z"), wxTRANSLATE("Redo the last change undone"),
     nullptr, Kind::Normal, false},
};

// Bold, Italic, Underline and the alignments are normal items, so the menu shows no mark for them
// in either frame; the three EditorCheck rows can show one in the editor.
const Row formatRows[] = {
    {Cmd::Font, wxTRANSLATE("&Font"), "", "stock_font-16.png", Kind::Normal, false},
    {wxID_BOLD, wxTRANSLATE("&Bold"), "", "stock_text_bold-16.png", Kind::Normal, false},
    {wxID_ITALIC, wxTRANSLATE("&Italic"), "", "stock_text_italic-16.png", Kind::Normal, false},
    {wxID_UNDERLINE, wxTRANSLATE("&Underline"), "", "stock_text_underlined-16.png", Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {wxID_JUSTIFY_LEFT, wxTRANSLATE("Align &Left"), "", "stock_text_left-16.png", Kind::Normal, false},
    {wxID_JUSTIFY_CENTER, wxTRANSLATE("Align &Centre"), "", "stock_text_center-16.png", Kind::Normal, false},
    {wxID_JUSTIFY_RIGHT, wxTRANSLATE("Align &Right"), "", "stock_text_right-16.png", Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::FitEntries, wxTRANSLATE("Fit Long &Entries"),
     wxTRANSLATE("Print an entry wider than its box smaller, and cut it if it still does not fit"), nullptr,
     Kind::EditorCheck, false},
    {Cmd::CropPictures, wxTRANSLATE("&Keep Picture Proportions"),
     wxTRANSLATE("Fill each picture's place at the picture's own proportions, cropped instead of stretched"),
     nullptr, Kind::EditorCheck, false},
    {Cmd::PrintFooter, wxTRANSLATE("&Print Footer"), wxTRANSLATE("Print the version and credit line under the card"),
     nullptr, Kind::EditorCheck, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::ApplyStyleToList, wxTRANSLATE("&Apply Style to List"),
     wxTRANSLATE("Give the focused entry's font, colour and alignment to every entry of its list"), nullptr,
     Kind::Normal, false},
    {Cmd::ApplyStyleToTracks, wxTRANSLATE("Apply Style to All &Tracks"),
     wxTRANSLATE("Give the focused entry's font, colour and alignment to all 72 track entries"), nullptr,
     Kind::Normal, false},
};

// The four position rows have both a picture and the kind EditorCheck: the editor's bar shows them
// as check items without the picture, the main frame's bar as normal, disabled items with it.
const Row optionRows[] = {
    {Cmd::FullSheet, wxTRANSLATE("&Full Sheet"), wxTRANSLATE("Select full size back of label"),
     nullptr, Kind::Check, false},
    {Cmd::DatLabel, wxTRANSLATE("&DAT Label"), wxTRANSLATE("Select DAT Label size"), nullptr, Kind::EditorCheck, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::TopLeft, wxTRANSLATE("&Top Left"), "", "top-left-16.png", Kind::EditorCheck, false},
    {Cmd::TopRight, wxTRANSLATE("Top &Right"), "", "top-right-16.png", Kind::EditorCheck, false},
    {Cmd::BottomLeft, wxTRANSLATE("&Bottom Left"), "", "bottom-left-16.png", Kind::EditorCheck, false},
    {Cmd::BottomRight, wxTRANSLATE("B&ottom Right"), "", "bottom-right-16.png", Kind::EditorCheck, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::PrinterCalibration, wxTRANSLATE("&Printer calibration..."),
     wxTRANSLATE("Correct where and how large a printer prints"), nullptr, Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::CardView, wxTRANSLATE("Card &View\tF8"), wxTRANSLATE("Show or hide the live view of the label's card"),
     nullptr, Kind::WindowCheck, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::CheckLabel, wxTRANSLATE("&Check Label..."), wxTRANSLATE("List what would spoil the printed card"), nullptr,
     Kind::Normal, false},
};

// The main frame shows when no label is open: these need one, those do not.
const int needLabel[] = {Cmd::ExportPdf, Cmd::ExportPrintShop, Cmd::ExportImage, Cmd::ImportTrackList,
                         Cmd::PrintSheet};
// This list counts only in menus built with disableInMainFrame set. Naming a File or Help item
// here would change nothing, as those menus are built without it.
const int needNoLabel[] = {Cmd::PrinterCalibration, Cmd::CardView};

bool Listed(const int* begin, const int* end, int id)
{
    return std::find(begin, end, id) != end;
}

const Row helpRows[] = {
    {wxID_ABOUT, wxTRANSLATE("&About..."), "", "help.xpm", Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::CheckForUpdates, wxTRANSLATE("Check for &updates"),
     wxTRANSLATE("Check the web for new version of this program."), nullptr, Kind::Normal, false},
};

// GTK gives the stock Cut, Copy and Paste items the keys Ctrl+X, Ctrl+C and Ctrl+V. In an
// entry field those keys cut and paste selected text through the system clipboard, so
// the whole-entry commands must not advertise (or take) them.
bool KeepsNoStockKey(int id)
{
    return id == wxID_CUT || id == wxID_COPY || id == wxID_PASTE;
}

// Must run after the item is appended to its menu: until then the item has no GTK widget, and the
// function would return with the key still in place. On other platforms it does nothing.
void DropStockKey(wxMenuItem* item)
{
#ifdef __WXGTK__
    GtkWidget* widget = item->GetMenuItem();
    if (!widget)
        return;
    // The list is a copy made for the caller, so disconnecting closures during the walk does not
    // disturb it. The list has to be freed afterwards, but the closures in it are not ours to
    // release.
    GList* closures = gtk_widget_list_accel_closures(widget);
    for (GList* node = closures; node; node = node->next)
    {
        auto* closure = static_cast<GClosure*>(node->data);
        // Null when the closure is no longer connected to a group; there is then no key to take
        // away.
        if (GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure))
            gtk_accel_group_disconnect(group, closure);
    }
    g_list_free(closures);
    // The item's label still watches the closure it showed the key of, and shows "-/-"
    // for one that has lost its key: it shows no key at all once it is let go.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (label && GTK_IS_ACCEL_LABEL(label))
        gtk_accel_label_set_accel_closure(GTK_ACCEL_LABEL(label), nullptr);
#else
    (void)item;
#endif
}

// The array size is deduced from the table, so tables need no end marker. The row returned lives
// as long as the program.
template <size_t N>
const Row* FindRow(const Row (&rows)[N], int id)
{
    // Separators are passed over because they share id 0 and have null texts: a lookup of id 0
    // would otherwise return a row whose help cannot be read.
    for (const Row& row : rows)
        if (row.kind != Kind::Separator && row.id == id)
            return &row;
    return nullptr;
}

template <size_t N>
wxMenu* BuildMenu(const Row (&rows)[N], MenuBarKind bar, bool disableInMainFrame)
{
    const bool editor = bar == MenuBarKind::Editor;
    auto* menu = new wxMenu;
    for (const Row& row : rows)
    {
        if (row.editorOnly && !editor)
            continue;
        if (row.kind == Kind::Separator)
        {
            menu->AppendSeparator();
            continue;
        }
        const bool check =
            row.kind == Kind::Check || row.kind == Kind::WindowCheck || (row.kind == Kind::EditorCheck && editor);
        auto* item = new wxMenuItem(menu, row.id, wxGetTranslation(row.label),
                                    wxGetTranslation(row.help), check ? wxITEM_CHECK : wxITEM_NORMAL);
        // Stock identifiers would bring the framework's own help text along.
        item->SetHelp(wxGetTranslation(row.help));
        // GTK check items cannot carry a picture: their native mark shows the state instead.
        if (row.picture && !check)
            item->SetBitmap(PictureBitmap(row.picture));
        menu->Append(item);
        if (KeepsNoStockKey(row.id))
            DropStockKey(item);
        // needLabel disables in any menu, while needNoLabel only exempts from the general rule. In
        // the main frame Print Sheet is disabled though the File menu passes false, Font is
        // disabled because Format passes true, and Card View stays enabled because it is listed as
        // an exception.
        const bool disable = Listed(std::begin(needLabel), std::end(needLabel), row.id) ||
                             (disableInMainFrame && !Listed(std::begin(needNoLabel), std::end(needNoLabel), row.id));
        // The editor's bar starts with its items enabled, whatever the lists say.
        if (disable && !editor)
            item->Enable(false);
    }
    return menu;
}
} // namespace

// Each of the three menu pointers may be null if the caller has no use for that menu. The menus
// returned through them belong to the bar, so they must not be deleted and are valid only as long
// as it holds them.
wxMenuBar* BuildLabelMenuBar(MenuBarKind kind, wxMenu** fileMenu, wxMenu** optionsMenu, wxMenu** editMenu)
{
    auto* bar = new wxMenuBar;
    wxMenu* file = BuildMenu(fileRows, kind, false);
    bar->Append(file, _("&File"));
    wxMenu* edit = BuildMenu(editRows, kind, true);
    bar->Append(edit, _("&Edit"));
    bar->Append(BuildMenu(formatRows, kind, true), _("F&ormat"));
    wxMenu* options = BuildMenu(optionRows, kind, true);
    bar->Append(options, _("O&ptions"));
    bar->Append(BuildMenu(helpRows, kind, false), _("&Help"));
    if (fileMenu)
        *fileMenu = file;
    if (optionsMenu)
        *optionsMenu = options;
    if (editMenu)
        *editMenu = edit;
    return bar;
}

// The tables are searched first and without regard to the bar, so a row left out of a bar still
// gives its help. A row found with empty help, such as Bold, ends the search with an empty string.
wxString LabelMenuHelp(const wxMenuBar* bar, int id)
{
    // The table's own text: for a stock identifier without one, the framework would
    // show its stock help ("Show about dialog") instead of none.
    for (const Row* row : {FindRow(fileRows, id), FindRow(editRows, id), FindRow(formatRows, id),
                           FindRow(optionRows, id), FindRow(helpRows, id)})
        if (row)
            return row->help[0] ? wxGetTranslation(row->help) : wxString();
    // Reached for ids that are in no table, such as items added to a menu after it was built. A
    // null bar, an unknown id, a separator or a submenu gives an empty string.
    const wxMenuItem* item = bar ? bar->FindItem(id) : nullptr;
    return item && !item->IsSeparator() && !item->IsSubMenu() ? item->GetHelp() : wxString();
}

/*
 * Turns constant tables into the menu bars of the main frame and of the label editors.
 * BuildLabelMenuBar passes each table to BuildMenu, which makes one menu and adapts the rows to
 * the kind of bar: a row may be left out, become a check item or be greyed. Both bars thus share
 * identifiers, wording and order, and a change to one row reaches both. The items carry only
 * identifiers; what a command does is decided by event handlers elsewhere, such as MainWindow's.
 */
#include "app/LabelMenus.h"

#include "app/MainWindow.h"

#include <wx/intl.h>
#include <wx/menu.h>

namespace
{
enum class Kind
{
    Normal,
    Check,
    EditorCheck, // a check item in the editor's menu bar, a normal one in the main frame's
    Separator
};

// One menu entry. The tables fill it by position, so a new field belongs at the end with a
// default, like needsLabel. Texts are stored untranslated and looked up when a menu is built,
// because the tables exist before the program has chosen its language.
struct Row
{
    int id;
    const char* label;
    const char* help;
    const char* picture;
    Kind kind;
    // The row is missing from the main frame's bar altogether, whereas needsLabel keeps it there
    // but greyed.
    bool editorOnly;
    bool needsLabel = false; // disabled in the main frame's menu bar, which shows only with no label active
};

// In the main frame Close is absent and Import Track List is greyed; the other rows work there
// without a label. MainWindow hands the built menu to the file history, which adds the recent
// files to it.
const Row fileRows[] = {
    {wxID_NEW, "&New", "New Project", "new.xpm", Kind::Normal, false},
    {wxID_OPEN, "&Open...", "Open existing label design", "open.xpm", Kind::Normal, false},
    {wxID_SAVE, "&Save\tCtrl+S", "Save Label", "save.xpm", Kind::Normal, false},
    {wxID_SAVEAS, "Save &As...", "Save Label as new name", "filesaveas.xpm", Kind::Normal, false},
    {wxID_CLOSE, "&Close", "Close document", nullptr, Kind::Normal, true},
    {wxID_CLOSE_ALL, "Close All", "Close All Labels", nullptr, Kind::Normal, false},
    {wxID_REMOVE, "&Remove...", "Delete existing label design", "delete.xpm", Kind::Normal, false},
    {wxID_PRINT, "&Print...", "Print the selected label", "print.xpm", Kind::Normal, false},
    {wxID_PREVIEW, "Print Preview...", "Print-preview the current file.", "preview.xpm", Kind::Normal, false},
    {Cmd::ImportTrackList, "Import Track List...",
     "Fill the front track lists from a playlist, a CUE sheet, a text file or audio files", nullptr, Kind::Normal,
     false, true},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {wxID_EXIT, "Exit...", "Leave program", "quit.xpm", Kind::Normal, false},
};

const Row editRows[] = {
    {wxID_CUT, "Cut", "Remove entry to the clipboard", "cut.xpm", Kind::Normal, false},
    {wxID_COPY, "Copy", "Copy entry to the clipboard", "copy.xpm", Kind::Normal, false},
    {wxID_PASTE, "Paste", "Paste clipboard to entry", "paste.xpm", Kind::Normal, false},
    {wxID_UP, "Move up", "Delete entry and move following entries up", "up.xpm", Kind::Normal, false},
    {wxID_DOWN, "Move Down", "Move all entries down", "down.xpm", Kind::Normal, false},
};

const Row formatRows[] = {
    {Cmd::Font, "Font", "", "stock_font-16.png", Kind::Normal, false},
    {wxID_BOLD, "Bold", "", "stock_text_bold-16.png", Kind::Normal, false},
    {wxID_ITALIC, "Italic", "", "stock_text_italic-16.png", Kind::Normal, false},
    {wxID_UNDERLINE, "Underline", "", "stock_text_underlined-16.png", Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {wxID_JUSTIFY_LEFT, "Align Left", "", "stock_text_left-16.png", Kind::Normal, false},
    {wxID_JUSTIFY_CENTER, "Align Centre", "", "stock_text_center-16.png", Kind::Normal, false},
    {wxID_JUSTIFY_RIGHT, "Align Right", "", "stock_text_right-16.png", Kind::Normal, false},
};

// Full Sheet is a check item in both bars. Top Left is one only in the editor, where it therefore
// has no picture; in the main frame it is a normal item with its picture, greyed like the rest of
// this menu.
const Row optionRows[] = {
    {Cmd::FullSheet, "Full Sheet", "Select full size back of label", nullptr, Kind::Check, false},
    {Cmd::DatLabel, "DAT Label", "Select DAT Label size", nullptr, Kind::EditorCheck, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::TopLeft, "Top Left", "", "top-left-16.png", Kind::EditorCheck, false},
    {Cmd::TopRight, "Top Right", "", "top-right-16.png", Kind::EditorCheck, false},
    {Cmd::BottomLeft, "Bottom Left", "", "bottom-left-16.png", Kind::EditorCheck, false},
    {Cmd::BottomRight, "Bottom Right", "", "bottom-right-16.png", Kind::EditorCheck, false},
};

const Row helpRows[] = {
    {wxID_ABOUT, "About...", "", "help.xpm", Kind::Normal, false},
    {0, nullptr, nullptr, nullptr, Kind::Separator, false},
    {Cmd::CheckForUpdates, "Check for &updates", "Check the web for new version of this program.", nullptr,
     Kind::Normal, false},
};

// N is deduced from the table, so adding a row needs no count to be updated. disableInMainFrame
// greys all items of the menu in the main frame and has no effect on an editor's bar. The caller
// owns the menu until it is appended to a bar.
template <size_t N>
wxMenu* BuildMenu(const Row (&rows)[N], MenuBarKind bar, bool disableInMainFrame)
{
    const bool editor = bar == MenuBarKind::Editor;
    auto* menu = new wxMenu;
    for (const Row& row : rows)
    {
        if (row.editorOnly && !editor)
            continue;
        // Handled before an item is made, since separator rows have null texts.
        if (row.kind == Kind::Separator)
        {
            menu->AppendSeparator();
            continue;
        }
        const bool check = row.kind == Kind::Check || (row.kind == Kind::EditorCheck && editor);
        auto* item = new wxMenuItem(menu, row.id, wxGetTranslation(row.label),
                                    wxGetTranslation(row.help), check ? wxITEM_CHECK : wxITEM_NORMAL);
        // Stock identifiers would bring the framework's own help text along.
        item->SetHelp(wxGetTranslation(row.help));
        // GTK check items cannot carry a picture: their native mark shows the state instead.
        if (row.picture && !check)
            item->SetBitmap(MainWindow::BitmapByName(row.picture));
        // The menu owns the item from here on. Greying follows the append because on GTK that is
        // what creates the native item.
        menu->Append(item);
        if ((disableInMainFrame || row.needsLabel) && !editor)
            item->Enable(false);
    }
    return menu;
}
} // namespace

// Either output pointer may be null if the caller does not need that menu. The menus handed out
// belong to the bar: they must not be deleted and last only as long as it does.
wxMenuBar* BuildLabelMenuBar(MenuBarKind kind, wxMenu** fileMenu, wxMenu** optionsMenu)
{
    auto* bar = new wxMenuBar;
    // File and Help stay usable with no label open; Edit, Format and Options are greyed as a whole
    // in the main frame.
    wxMenu* file = BuildMenu(fileRows, kind, false);
    bar->Append(file, _("&File"));
    bar->Append(BuildMenu(editRows, kind, true), _("&Edit"));
    bar->Append(BuildMenu(formatRows, kind, true), _("F&ormat"));
    wxMenu* options = BuildMenu(optionRows, kind, true);
    bar->Append(options, _("Options"));
    bar->Append(BuildMenu(helpRows, kind, false), _("&Help"));
    if (fileMenu)
        *fileMenu = file;
    if (optionsMenu)
        *optionsMenu = options;
    return bar;
}

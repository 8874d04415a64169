#pragma once

#include <wx/string.h>

class wxMenuBar;
class wxMenu;

// Command identifiers of our own (the rest are the framework's stock ids).
namespace Cmd
{
constexpr int CheckForUpdates = 10001;
constexpr int TopLeft = 10074;
constexpr int Font = 10076;
constexpr int FullSheet = 10078;
constexpr int TopRight = 10079;
constexpr int BottomLeft = 10080;
constexpr int BottomRight = 10081;
constexpr int DatLabel = 10083;
constexpr int Toolbar = 10086;
constexpr int CardView = 10120;
constexpr int ExportPdf = 10090;
constexpr int PrinterCalibration = 10091;
constexpr int ImportTrackList = 10092;
constexpr int PrintSheet = 10093;
constexpr int ExportPrintShop = 10112;
constexpr int ExportImage = 10113;
constexpr int LookUpAlbum = 10140;
constexpr int FitEntries = 10130;
constexpr int CropPictures = 10131;
constexpr int PrintFooter = 10132;
constexpr int ApplyStyleToList = 10133;
constexpr int ApplyStyleToTracks = 10134;
constexpr int CheckLabel = 10135;
} // namespace Cmd

// The menu bar of the main frame and of every editor frame share one table.
// The editor's version adds "&Close", makes DAT Label, the four sheet positions and the
// three card options of Format check items and disables nothing; the main frame's disables Edit, Format and Options
// (but for Printer calibration), the exports and Print Sheet.
enum class MenuBarKind
{
    MainFrame,
    Editor
};

wxMenuBar* BuildLabelMenuBar(MenuBarKind kind, wxMenu** fileMenu, wxMenu** optionsMenu, wxMenu** editMenu = nullptr);

// The status-bar help of a menu item: the table's text for the items above (none where
// the table gives none), otherwise the item's own (the recent files).
wxString LabelMenuHelp(const wxMenuBar* bar, int id);

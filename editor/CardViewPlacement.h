#pragma once

#include <optional>
#include <vector>
#include <wx/gdicmn.h>

// Where the Card View window goes, without any window: the frame asks this with the
// screens' work areas and the main frame's place, all in screen pixels.
namespace CardViewPlacement
{
struct Input
{
    wxRect mainFrame;          // the main frame with its window manager's frame
    int mainControlsBottom = 0; // the first screen row under its menu bar and toolbar
    std::vector<wxRect> screens; // the work area of every screen there is
    wxSize size;               // the window's size when nothing is remembered
    std::optional<wxRect> remembered; // where the user last had it
};

// Pixels left between the main frame and the window beside it.
constexpr int Gap = 8;
// The window is not made smaller than this to fit a screen.
constexpr int MinWidth = 160;
constexpr int MinHeight = 120;

// The screen (index into `screens`) that shows most of `rect`; when none shows any
// of it, the one nearest to it. -1 without screens.
int ScreenOf(const wxRect& rect, const std::vector<wxRect>& screens);

// A remembered place is kept on the screen it was on (moved and shrunk onto it where
// it sticks out), or, where that screen is gone, moved onto the main frame's screen;
// where it would cover the main frame's menu bar and toolbar it goes down under them.
// The first time, the window goes beside the main frame: to its right where the screen
// has room, else to its left, else over the main frame's right side below its menu bar
// and toolbar, so that it never hides them.
wxRect Place(const Input& input);
} // namespace CardViewPlacement

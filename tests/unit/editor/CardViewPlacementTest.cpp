/*
 * Checks where Place puts the card window, given the main frame's rectangle, the bottom of its
 * controls, the screens' work areas and a preferred size. Each table row becomes an Input, and the
 * rectangle Place returns is compared with the expected one. The first test leaves the remembered
 * rectangle unset and covers the first placement; the second supplies one and covers how it is
 * kept, moved or resized.
 */
#include "editor/CardViewPlacement.h"

#include <gtest/gtest.h>

#include <string>

using namespace CardViewPlacement;

namespace
{
const wxRect Left(0, 0, 1600, 1170);       // a work area under a 30 pixel panel
// Shorter than Left, so the lowest position differs: a 600 pixel high window stops at y 1024 - 600
// = 424 here, but at 570 on Left.
const wxRect Right(1600, 0, 1280, 1024);   // a second screen to its right
const wxSize CardSize(380, 440);

// Comparing rectangles as text makes a failed check print readable coordinates.
std::string Text(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}
} // namespace

TEST(CardViewPlacement, FirstShownBesideTheMainFrameNeverOverItsControls)
{
    struct Case
    {
        const char* what;
        wxRect main;
        // A screen coordinate, not a height: with the frame's top at 285, a value of 370 means 85
        // pixels of controls.
        int controlsBottom;
        std::vector<wxRect> screens;
        // Beside the frame there is a gap of 8 pixels: 400 + 800 + 8 = 1208 on the right, 800 - 8
        // - 380 = 412 on the left. With room on neither side, the right edges line up below the
        // controls: 387 + 900 - 380 = 907.
        wxRect expected;
    } cases[] = {
        {"centred: to its right, tops level", {400, 285, 800, 600}, 370, {Left}, {1208, 285, 380, 440}},
        {"at the right edge: to its left", {800, 100, 800, 600}, 185, {Left}, {412, 100, 380, 440}},
        {"at the left edge: to its right", {0, 0, 800, 600}, 85, {Left}, {808, 0, 380, 440}},
        {"to its right with not a pixel to spare", {412, 100, 800, 600}, 185, {Left}, {1220, 100, 380, 440}},
        {"a pixel short on the right: to its left", {413, 100, 800, 600}, 185, {Left}, {25, 100, 380, 440}},
        {"to its left with not a pixel to spare", {388, 100, 900, 600}, 185, {Left}, {0, 100, 380, 440}},
        {"a pixel short on both sides: over its right side", {387, 100, 900, 600}, 185, {Left},
         {907, 185, 380, 440}},
        {"low on the screen: raised onto it", {400, 1000, 800, 600}, 1085, {Left}, {1208, 730, 380, 440}},
        {"maximised: under menu bar and toolbar at the right", {0, 0, 1600, 1170}, 85, {Left}, {1220, 85, 380, 440}},
        {"maximised on a short screen: shortened to fit", {0, 0, 1600, 400}, 85, {{0, 0, 1600, 400}},
         {1220, 85, 380, 315}},
        {"on the second screen: beside it there", {1650, 100, 800, 600}, 185, {Left, Right}, {2458, 100, 380, 440}},
        {"mostly on the second screen, no room beside it: at its right there", {1500, 100, 1300, 600}, 185,
         {Left, Right}, {2420, 185, 380, 440}},
        {"screen narrower than the window: as wide as the screen", {0, 0, 300, 300}, 60, {{0, 0, 300, 800}},
         {0, 60, 300, 440}},
    };
    for (const Case& c : cases)
    {
        Input in;
        in.mainFrame = c.main;
        in.mainControlsBottom = c.controlsBottom;
        in.screens = c.screens;
        in.size = CardSize;
        const wxRect placed = Place(in);
        EXPECT_EQ(Text(placed), Text(c.expected)) << c.what;
        // Whatever the case, it stays off the menu bar and toolbar and on the screen.
        const wxRect controls(c.main.x, c.main.y, c.main.width, c.controlsBottom - c.main.y);
        // A wxRect ends at y + height - 1, so a card starting exactly at controlsBottom touches
        // the controls without intersecting them.
        EXPECT_FALSE(placed.Intersects(controls)) << c.what;
        EXPECT_TRUE(c.screens[ScreenOf(placed, c.screens)].Contains(placed)) << c.what;
    }
}

TEST(CardViewPlacement, RememberedPlaceComesBackOnItsScreen)
{
    struct Case
    {
        const char* what;
        wxRect remembered;
        std::vector<wxRect> screens;
        // Corrections add up: with the second screen gone, x 2000 becomes 1600 - 500 = 1100, which
        // still overlaps the controls (x 400 to 1199), so y 300 becomes 370. On the 480 pixel high
        // screen only 110 pixels remain below them, hence the place beside the frame, raised to
        // 480 - 440 = 40.
        wxRect expected;
    } cases[] = {
        {"where it was, even over the main frame's labels", {100, 400, 500, 600}, {Left}, {100, 400, 500, 600}},
        {"over the main frame's menu bar and toolbar: under them", {100, 50, 500, 600}, {Left},
         {100, 370, 500, 600}},
        {"over the toolbar near the screen's bottom: under it, shortened", {100, 300, 500, 900}, {Left},
         {100, 370, 500, 800}},
        {"over the controls on a screen too short to go under them: beside the frame", {500, 300, 380, 440},
         {{0, 0, 1600, 480}}, {1208, 40, 380, 440}},
        {"on the second screen", {2000, 300, 500, 600}, {Left, Right}, {2000, 300, 500, 600}},
        {"sticking out of the second screen's bottom: moved up on it", {2000, 800, 500, 600}, {Left, Right},
         {2000, 424, 500, 600}},
        {"across both screens: onto the one with most of it", {1500, 100, 400, 400}, {Left, Right},
         {1600, 100, 400, 400}},
        {"second screen gone: onto the main frame's screen, under its toolbar", {2000, 300, 500, 600}, {Left},
         {1100, 370, 500, 600}},
        {"taller than its screen: as tall as the screen", {1700, 0, 500, 2000}, {Left, Right},
         {1700, 0, 500, 1024}},
        {"too small to use: grown to the minimum", {10, 10, 20, 20}, {Left}, {10, 10, MinWidth, MinHeight}},
    };
    for (const Case& c : cases)
    {
        Input in;
        in.mainFrame = {400, 285, 800, 600};
        in.mainControlsBottom = 370;
        in.screens = c.screens;
        in.size = CardSize;
        in.remembered = c.remembered;
        const wxRect placed = Place(in);
        EXPECT_EQ(Text(placed), Text(c.expected)) << c.what;
    }
}

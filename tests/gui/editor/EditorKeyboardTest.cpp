// Moving through a label with the keyboard and the mouse wheel: Tab and Shift+Tab in
// entry order, Up and Down within a track list, the focused field kept in view.

#include "tests/gui/EditorFixture.h"

#include <gtest/gtest.h>
#include <vector>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

using namespace guitest;

namespace
{
// Drives the editor with simulated keys and wheel events sent through the X server, then checks
// where the focus lands and which part of the panel shows. The parameterised tests put a new label
// into one of three sizes, let Press send a key and compare the focused entry with the expected
// one. InView and ViewTop read the scroll state back from the panel. Input is handled by the event
// loop, so the tests pump or wait before they read a result.
enum class LabelSize
{
    Normal,
    FullSheet,
    Dat
};

// Expects a label still in its initial size: Normal sends no command, so it would not undo an
// earlier FullSheet or Dat.
void ChooseSize(MDIChild* frame, LabelSize size)
{
    if (size == LabelSize::FullSheet)
        Command(frame, 10078, 1);
    else if (size == LabelSize::Dat)
        Command(frame, 10083, 1);
}

// Gives -1 when no entry field has the focus, so a comparison with an expected entry then fails.
int FocusedEntry(MDIChild* frame)
{
    for (int entry = 0; entry < Entry::Count; ++entry)
        if (frame->Field(entry) == wxWindow::FindFocus())
            return entry;
    return -1;
}

// The whole field lies in the visible part of the panel.
bool InView(MDIChild* frame, int entry)
{
    // Child rectangles move with the scroll position, so a field above the view has a negative y
    // and is not contained in a rectangle that starts at 0,0.
    const wxRect visible(wxPoint(0, 0), frame->GetPanel()->GetClientSize());
    return visible.Contains(frame->Field(entry)->GetRect());
}

// Presses a key as the user does and returns the entry that has the focus afterwards.
int Press(MDIChild* frame, int key, int modifiers)
{
    const int before = FocusedEntry(frame);
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    // The result of the wait is dropped on purpose: a key that must not move the focus, such as Up
    // in the first row, simply lets the time run out.
    WaitFor([&] { return FocusedEntry(frame) != before; }, 300);
    Pump(10);
    return FocusedEntry(frame);
}

std::vector<int> EnabledEntries(MDIChild* frame)
{
    std::vector<int> entries;
    for (int entry = 0; entry < Entry::Count; ++entry)
        if (frame->Field(entry)->IsEnabled())
            entries.push_back(entry);
    return entries;
}

class KeyboardTest : public EditorTest, public testing::WithParamInterface<LabelSize>
{
};

// Supplies the last part of the test names. GoogleTest needs them to be unique, so a further size
// needs a case of its own rather than the default.
const char* SizeName(const testing::TestParamInfo<LabelSize>& info)
{
    switch (info.param)
    {
    case LabelSize::Normal:
        return "Normal";
    case LabelSize::FullSheet:
        return "FullSheet";
    default:
        return "Dat";
    }
}
} // namespace

TEST_P(KeyboardTest, TabAndShiftTabGoThroughTheEnabledFieldsInEntryOrder)
{
    ChooseSize(frame, GetParam());
    const std::vector<int> order = EnabledEntries(frame);
    // Indexed by the enum value, so the numbers follow the order of LabelSize. Normal is 2 + 2 *
    // 18 + 2 * 5 = 48, a full sheet 2 + 4 * 18 = 74, DAT 1 + 14 + 2 = 17.
    const size_t expectedCount[] = {48, 74, 17};
    ASSERT_EQ(order.size(), expectedCount[int(GetParam())]);

    FocusField(frame->Field(Entry::Title));
    // Round once: every enabled field in entry order, then the title again; each one in view.
    for (size_t i = 1; i <= order.size(); ++i)
    {
        // The remainder wraps the last step: with 17 fields, Tab number 17 gives index 0, which is
        // the title.
        const int expected = order[i % order.size()];
        // A wrong landing ends the test, since the next key starts from where this one left the
        // focus.
        ASSERT_EQ(Press(frame, WXK_TAB, wxMOD_NONE), expected) << "Tab number " << i;
        EXPECT_TRUE(InView(frame, expected)) << "entry " << expected << " is scrolled into view";
    }
    // And back: from the title to the last field and on backwards.
    for (size_t i = 1; i <= 4; ++i)
    {
        const int expected = order[order.size() - i];
        ASSERT_EQ(Press(frame, WXK_TAB, wxMOD_SHIFT), expected) << "Shift+Tab number " << i;
        EXPECT_TRUE(InView(frame, expected)) << "entry " << expected;
    }
}

TEST_P(KeyboardTest, UpAndDownMoveWithinTheTrackList)
{
    const LabelSize size = GetParam();
    ChooseSize(frame, size);
    // The last usable row depends on the size, so Down stays at BackLeft(4) in Normal but goes on
    // to BackLeft(5) on a full sheet.
    struct Case
    {
        LabelSize size;
        int from;
        int key;
        int to; // the field that has the focus afterwards
    } cases[] = {
        {LabelSize::Normal, Entry::FrontLeft(0), WXK_DOWN, Entry::FrontLeft(1)},
        {LabelSize::Normal, Entry::FrontLeft(1), WXK_UP, Entry::FrontLeft(0)},
        {LabelSize::Normal, Entry::FrontLeft(0), WXK_UP, Entry::FrontLeft(0)},
        {LabelSize::Normal, Entry::FrontLeft(17), WXK_DOWN, Entry::FrontLeft(17)},
        {LabelSize::Normal, Entry::FrontRight(9), WXK_DOWN, Entry::FrontRight(10)},
        {LabelSize::Normal, Entry::BackLeft(4), WXK_DOWN, Entry::BackLeft(4)},
        {LabelSize::Normal, Entry::BackRight(0), WXK_UP, Entry::BackRight(0)},
        {LabelSize::Normal, Entry::Title, WXK_DOWN, Entry::Title},
        {LabelSize::FullSheet, Entry::BackLeft(4), WXK_DOWN, Entry::BackLeft(5)},
        {LabelSize::FullSheet, Entry::BackRight(17), WXK_UP, Entry::BackRight(16)},
        {LabelSize::FullSheet, Entry::BackRight(17), WXK_DOWN, Entry::BackRight(17)},
        {LabelSize::Dat, Entry::FrontLeft(13), WXK_DOWN, Entry::FrontLeft(13)},
        {LabelSize::Dat, Entry::FrontLeft(13), WXK_UP, Entry::FrontLeft(12)},
        {LabelSize::Dat, Entry::BackLeft(0), WXK_DOWN, Entry::BackLeft(1)},
        {LabelSize::Dat, Entry::BackLeft(1), WXK_DOWN, Entry::BackLeft(1)},
    };
    for (const Case& c : cases)
    {
        // One table serves the three sizes, and a run takes just its own cases: 8 for Normal, 3
        // for FullSheet, 4 for Dat.
        if (c.size != size)
            continue;
        FocusField(frame->Field(c.from));
        EXPECT_EQ(Press(frame, c.key, wxMOD_NONE), c.to)
            << "from " << c.from << (c.key == WXK_DOWN ? " down" : " up");
        EXPECT_TRUE(InView(frame, c.to));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyboardTest,
                         testing::Values(LabelSize::Normal, LabelSize::FullSheet, LabelSize::Dat), SizeName);

TEST_F(EditorTest, AFieldFocusedOutOfSightIsScrolledIntoView)
{
    auto* panel = frame->GetPanel();
    panel->Scroll(0, 0);
    Pump(20);
    // Without this check the test could pass with no scrolling at all, on a panel large enough to
    // show the row from the start.
    ASSERT_FALSE(InView(frame, Entry::BackRight(4))) << "the panel is too small to show every row";
    FocusField(frame->Field(Entry::BackRight(4)));
    EXPECT_TRUE(WaitFor([&] { return InView(frame, Entry::BackRight(4)); }));
    FocusField(frame->Field(Entry::Title));
    EXPECT_TRUE(WaitFor([&] { return InView(frame, Entry::Title); }));
}

namespace
{
// One notch of a real wheel, as the X server reports it (button 4 up, 5 down).
void WheelNotch(bool down)
{
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    const unsigned button = down ? 5 : 4;
    // A notch is a press and a release. The X server delivers them to the window under the
    // pointer, so the caller must place the pointer first.
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    // Xlib buffers its requests; the flush sends them now.
    XFlush(display);
}

// Counted in scroll units, which equal pixels only while the unit is 1; the wheel test checks that
// first.
int ViewTop(wxScrolledWindow* panel)
{
    int x = 0, y = 0;
    panel->GetViewStart(&x, &y);
    return y;
}
} // namespace

TEST_F(EditorTest, AWheelNotchScrollsAtLeastOneFieldRow)
{
    wxScrolledWindow* panel = frame->GetPanel();
    int unitX = 0, unitY = 0;
    panel->GetScrollPixelsPerUnit(&unitX, &unitY);
    EXPECT_EQ(unitX, 1);
    EXPECT_EQ(unitY, 1) << "the scroll unit stays one pixel";
    const int row = frame->Field(Entry::FrontLeft(1))->GetPosition().y - frame->Field(Entry::FrontLeft(0))->GetPosition().y;
    ASSERT_GT(row, 0);

    // Over a field, and over the panel between the fields.
    const wxPoint spots[] = {
        frame->Field(Entry::FrontLeft(3))->GetScreenRect().GetPosition() + wxPoint(10, 5),
        panel->ClientToScreen(wxPoint(1, 1)),
    };
    for (const wxPoint& spot : spots)
    {
        // Both spots start from the top, so ViewTop afterwards is the distance of one notch.
        panel->Scroll(0, 0);
        Pump(20);
        wxUIActionSimulator sim;
        sim.MouseMove(spot);
        Pump(50);
        WheelNotch(true);
        ASSERT_TRUE(WaitFor([&] { return ViewTop(panel) > 0; })) << "no scrolling at " << spot.x << "," << spot.y;
        // Lets the rest of the scrolling finish, so that the distance is not read halfway.
        Pump(30);
        const int down = ViewTop(panel);
        // With rows 24 pixels apart, for example, a notch must move the view by 24 to 120 pixels.
        EXPECT_GE(down, row) << "one notch moves a row or more";
        EXPECT_LE(down, 5 * row) << "but not whole pages";
        WheelNotch(false);
        EXPECT_TRUE(WaitFor([&] { return ViewTop(panel) == 0; }));
    }
}

// F10 opens the menu bar from a field, as in every GTK program; the arrows and Return
// then work in the menu, not in the field: Down and Return choose File > New.
TEST_F(EditorTest, F10InAFieldOpensTheMenusAndTheArrowsAndReturnWorkThere)
{
    FocusField(frame->Field(Entry::FrontLeft(0)));
    const size_t before = wxGetApp().GetDocManager()->GetDocumentsVector().size();
    wxUIActionSimulator sim;
    sim.Char(WXK_F10);
    Pump(300);
    sim.Char(WXK_DOWN);
    Pump(200);
    EXPECT_EQ(FocusedEntry(frame), Entry::FrontLeft(0)) << "the focus stays in the field while the menu is open";
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return wxGetApp().GetDocManager()->GetDocumentsVector().size() == before + 1; }))
        << "File > New was not chosen";
    Pump(100);
    CloseAllLabels();
}

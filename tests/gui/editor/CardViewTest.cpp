#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"

#include "editor/LabelMenus.h"
#include "editor/CardView.h"
#include "print/CardHitTest.h"

#include <wx/confbase.h>
#include <wx/display.h>
#include <wx/toolbar.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/tooltip.h>
#include <wx/time.h>
#include <wx/uiaction.h>

using namespace guitest;

namespace
{
// The menu item as the user clicks it: the item's mark flips, then its command goes out.
void ClickCardViewItem(wxMenuBar* bar)
{
    wxMenu* menu = nullptr;
    wxMenuItem* item = bar->FindItem(Cmd::CardView, &menu);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsEnabled());
    menu->SendEvent(Cmd::CardView, item->IsChecked() ? 0 : 1);
}

bool RememberedShown()
{
    return wxGetApp().GetConfig()->ReadBool(CardViewSetting::Shown, false);
}

wxImage Pixels(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
}

bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData());
}

// The smallest rectangle holding every pixel that differs between two same-sized images.
wxRect ChangedArea(const wxImage& a, const wxImage& b)
{
    wxRect area;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y))
                area = area.IsEmpty() ? wxRect(x, y, 1, 1) : area.Union(wxRect(x, y, 1, 1));
    return area;
}

// The card view shown through the main frame, hidden again (and forgotten) afterwards.
class CardViewTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        Frame()->ShowCardView(true);
        view = Frame()->GetCardView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitFor([&] { return view->IsShown() && view->GetShownLabel() == doc; }));
        // The window manager gives the window its size a moment after it shows.
        ASSERT_TRUE(WaitFor([&] { return view->GetCanvas()->GetSize().y > 200; }))
            << "canvas " << view->GetCanvas()->GetSize().x << "x" << view->GetCanvas()->GetSize().y << ", window "
            << view->GetSize().x << "x" << view->GetSize().y;
        // Once mapped it is moved to its place and may be sized again: wait until its size
        // has held for a fifth of a second.
        wxSize last;
        wxLongLong since = wxGetLocalTimeMillis();
        WaitFor([&] {
            const wxSize now = view->GetCanvas()->GetSize();
            if (now != last)
            {
                last = now;
                since = wxGetLocalTimeMillis();
            }
            return wxGetLocalTimeMillis() - since >= 200;
        });
        Settled();
    }
    void TearDown() override
    {
        Frame()->ShowCardView(false);
        EditorTest::TearDown();
    }

    // The bitmap after the view has caught up with the label.
    wxImage Settled()
    {
        Pump(100);
        view->Sync();
        return Pixels(view->GetCardBitmap());
    }

    // The card's bitmap position of a point of the card, in points.
    wxPoint OnBitmap(double x, double y) const
    {
        return view->CardToCanvas(x, y) - view->CardToCanvas(view->GetLayout().card.x - 9, view->GetLayout().card.y - 9);
    }

    CardView* view = nullptr;
};
} // namespace

TEST(CardViewMenu, CheckItemInEveryFrameShowsTheWindowAndIsRemembered)
{
    CloseAllLabels();
    ASSERT_FALSE(Frame()->IsCardViewShown()) << "off by default";

    // In Options after a separator, followed only by Check Label..., with F8; usable
    // without a label.
    wxMenuBar* mainBar = Frame()->GetMenuBar();
    wxMenu* options = mainBar->GetMenu(mainBar->FindMenu("Options"));
    ASSERT_NE(options, nullptr);
    const size_t count = options->GetMenuItemCount();
    ASSERT_GE(count, 4u);
    wxMenuItem* last = options->FindItemByPosition(count - 3);
    EXPECT_EQ(last->GetId(), Cmd::CardView);
    EXPECT_EQ(last->GetItemLabelText(), "Card View");
    EXPECT_TRUE(last->IsCheck());
    EXPECT_TRUE(options->FindItemByPosition(count - 4)->IsSeparator());
    EXPECT_EQ(options->FindItemByPosition(count - 1)->GetId(), Cmd::CheckLabel);
    ASSERT_NE(last->GetAccel(), nullptr);
    EXPECT_EQ(last->GetAccel()->GetKeyCode(), WXK_F8);
    EXPECT_FALSE(last->IsChecked());

    ClickCardViewItem(mainBar);
    ASSERT_TRUE(Frame()->IsCardViewShown());
    CardView* view = Frame()->GetCardView();
    EXPECT_EQ(view->GetTitle(), "Card View");
    EXPECT_TRUE(view->HasFlag(wxFRAME_TOOL_WINDOW));
    EXPECT_TRUE(last->IsChecked());
    EXPECT_TRUE(RememberedShown());
    EXPECT_TRUE(WaitFor([&] { return view->GetCardBitmap().IsOk(); }));
    EXPECT_EQ(view->GetShownLabel(), nullptr);

    // A label opened now has the item checked too; unchecking it there hides the window.
    LabelDocument* doc = NewLabel();
    ASSERT_NE(doc, nullptr);
    wxMenuBar* editorBar = EditorOf(doc)->GetMenuBar();
    EXPECT_TRUE(editorBar->IsChecked(Cmd::CardView));
    EXPECT_TRUE(WaitFor([&] { return view->GetShownLabel() == doc; }));
    ClickCardViewItem(editorBar);
    EXPECT_FALSE(Frame()->IsCardViewShown());
    EXPECT_FALSE(editorBar->IsChecked(Cmd::CardView));
    EXPECT_FALSE(mainBar->IsChecked(Cmd::CardView));
    EXPECT_FALSE(RememberedShown());

    // The window's close button hides it as the item does.
    ClickCardViewItem(editorBar);
    ASSERT_TRUE(Frame()->IsCardViewShown());
    EXPECT_TRUE(RememberedShown());
    view->Close();
    EXPECT_FALSE(Frame()->IsCardViewShown());
    EXPECT_EQ(Frame()->GetCardView(), view) << "closing hides, it does not destroy";
    EXPECT_FALSE(editorBar->IsChecked(Cmd::CardView));
    EXPECT_FALSE(RememberedShown());
    CloseAllLabels();
}

TEST_F(CardViewTest, TypingChangesTheCardWhereTheEntryIsDrawnAndNothingElse)
{
    const wxImage before = Settled();
    EXPECT_FALSE(view->Sync()) << "nothing changed, nothing redrawn";

    EntryField* field = frame->Field(Entry::FrontLeft(0));
    FocusField(field);
    wxUIActionSimulator sim;
    sim.Text("Wild");
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "Wild"; }));
    ASSERT_TRUE(WaitFor([&] { return !SameImage(Pixels(view->GetCardBitmap()), before); }))
        << "the card view picks the typing up by itself";
    const wxImage after = Settled();

    // Only the first front row changed: the row's box on the bitmap holds every change.
    const LayoutRect box = CardHitBox(view->GetLayout(), {Entry::FrontLeft(0), CardPart::Row});
    const wxPoint topLeft = OnBitmap(box.x, box.y);
    const wxPoint bottomRight = OnBitmap(box.x + box.width, box.y + box.height + 3);
    ASSERT_EQ(before.GetSize(), after.GetSize());
    const wxRect changed = ChangedArea(before, after);
    ASSERT_FALSE(changed.IsEmpty());
    EXPECT_TRUE(wxRect(topLeft, bottomRight).Contains(changed))
        << "bitmap " << after.GetWidth() << "x" << after.GetHeight() << " canvas " << view->GetCanvas()->GetSize().x << "x" << view->GetCanvas()->GetSize().y << " box " << topLeft.x << "," << topLeft.y << " " << bottomRight.x << "," << bottomRight.y << " changed " << changed.x << "," << changed.y << " " << changed.width << "x" << changed.height;

    // The label itself is untouched: the document's texts still hold what was loaded.
    EXPECT_TRUE(doc->GetContent().EntryText(Entry::FrontLeft(0)).empty());

    // A format command and a label size change reach the card as well.
    const wxImage typed = Settled();
    Command(frame, wxID_BOLD);
    ASSERT_TRUE(WaitFor([&] { return !SameImage(Pixels(view->GetCardBitmap()), typed); }));
    const wxImage bold = Settled();
    Command(frame, Cmd::FullSheet, 1);
    ASSERT_TRUE(WaitFor([&] { return !SameImage(Pixels(view->GetCardBitmap()), bold); }));
    EXPECT_GT(view->GetLayout().card.height, 273);
}

TEST_F(CardViewTest, ClickOnFrontRightRowThreeFocusesItsFieldAndScrollsItIntoView)
{
    EntryField* target = frame->Field(Entry::FrontRight(2));
    ASSERT_EQ(target->GetId(), 10022);
    auto* panel = wxDynamicCast(target->GetParent(), wxScrolledWindow);
    ASSERT_NE(panel, nullptr);
    // Start with the editor scrolled to its end, row 3 out of sight, the caret elsewhere.
    frame->SetSize(wxSize(400, 250));
    FocusField(frame->Field(Entry::BackLeft(4)));
    panel->Scroll(0, panel->GetVirtualSize().y);
    Pump(50);
    ASSERT_LT(target->GetRect().GetBottom(), 0) << "the row must start out of view";

    const LayoutRect box = CardHitBox(view->GetLayout(), {Entry::FrontRight(2), CardPart::Row});
    ASSERT_GT(box.width, 0);
    const wxPoint pixel = view->CardToCanvas(box.x + box.width / 2.0, box.y + box.height / 2.0);

    // The pointer over the row names it.
    wxUIActionSimulator sim;
    sim.MouseMove(view->GetCanvas()->ClientToScreen(pixel));
    EXPECT_TRUE(WaitFor([&] {
        const wxToolTip* tip = view->GetCanvas()->GetToolTip();
        return tip && tip->GetTip() == "Front, right list, row 3";
    }));
    sim.MouseClick();

    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == target; }));
    Pump(50);
    const wxRect visible(wxPoint(0, 0), panel->GetClientSize());
    EXPECT_TRUE(visible.Contains(target->GetRect()))
        << "field at " << target->GetRect().y << ", panel height " << visible.height;
    EXPECT_FALSE(doc->IsModified()) << "a click only moves the caret";
}

TEST_F(CardViewTest, DisabledRowsAreNeitherClickableNorNamed)
{
    // A normal label's back row 6 is not on the card; a click there puts the caret in no field.
    EntryField* start = frame->Field(Entry::FrontLeft(1));
    FocusField(start);
    const LayoutRect last = CardHitBox(view->GetLayout(), {Entry::BackLeft(4), CardPart::Row});
    const wxPoint below = view->CardToCanvas(last.x + 5, last.y + last.height + 4);
    EXPECT_FALSE(view->FocusEntry(Entry::BackLeft(5)));
    wxUIActionSimulator sim;
    sim.MouseMove(view->GetCanvas()->ClientToScreen(below));
    sim.MouseClick();
    Pump(100);
    EXPECT_EQ(view->GetCanvas()->GetToolTip(), nullptr);
    EntryField* focused = FocusedEntryField();
    EXPECT_TRUE(focused == nullptr || focused == start) << "focus went to " << focused->GetId();
    EXPECT_FALSE(frame->Field(Entry::BackLeft(5))->IsEnabled());
}

TEST_F(CardViewTest, SwitchingTabsSwitchesTheCard)
{
    frame->Field(Entry::Title)->SetEntryText("First tape");
    const wxImage first = Settled();

    LabelDocument* second = NewLabel();
    ASSERT_NE(second, doc);
    ASSERT_TRUE(WaitFor([&] { return view->GetShownLabel() == second; }));
    EditorOf(second)->Field(Entry::Title)->SetEntryText("Second tape");
    const wxImage secondCard = Settled();
    EXPECT_FALSE(SameImage(first, secondCard));

    frame->Activate();
    ASSERT_TRUE(WaitFor([&] { return view->GetShownLabel() == doc; }));
    EXPECT_TRUE(SameImage(Settled(), first)) << "back on the first tab, its own card again";

    // With no label left, the view shows the empty sheet.
    CloseAllLabels();
    EXPECT_TRUE(WaitFor([&] { return view->GetShownLabel() == nullptr; }));
    const wxImage empty = Settled();
    EXPECT_FALSE(SameImage(empty, first));
}

TEST_F(CardViewTest, CtrlWheelZoomsWithinItsLimits)
{
    const wxSize fitted = view->GetCardBitmap().GetSize();
    const struct
    {
        int zoom;
        int expected;
    } cases[] = {{200, 200}, {400, 400}, {1000, CardView::MaxZoom}, {10, CardView::MinZoom}, {100, 100}};
    for (const auto& c : cases)
    {
        view->SetZoom(c.zoom);
        EXPECT_EQ(view->GetZoom(), c.expected);
        // The fitted width is rounded to a pixel, and that half pixel grows with the zoom.
        EXPECT_NEAR(view->GetCardBitmap().GetWidth(), fitted.x * c.expected / 100.0, 1.0 + 0.5 * c.expected / 100.0)
            << c.zoom;
    }

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_controlDown = true;
    wheel.SetEventObject(view->GetCanvas());
    view->GetCanvas()->ProcessWindowEvent(wheel);
    EXPECT_GT(view->GetZoom(), 100);
    wheel.m_wheelRotation = -120;
    view->GetCanvas()->ProcessWindowEvent(wheel);
    EXPECT_EQ(view->GetZoom(), 100);
}

// Off at a first start; once shown, the next start shows it again, from its own group.
TEST(CardViewMenu, ShownOrHiddenIsRememberedAcrossRuns)
{
    TempDir home;
    std::string out;
    ASSERT_EQ(RunScenario("card-view", home.Path(), {"QB_TOGGLE=1"}, &out), 0) << out;
    EXPECT_NE(out.find("card view shown: 0\ncard view checked: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("card view shown after toggle: 1"), std::string::npos) << out;
    {
        wxFileConfig store(wxString(), wxString(), home.File(".Cassette"), wxString(), wxCONFIG_USE_LOCAL_FILE);
        EXPECT_TRUE(store.ReadBool("/CardView/Shown", false));
    }

    ASSERT_EQ(RunScenario("card-view", home.Path(), {"QB_TOGGLE=1"}, &out), 0) << out;
    EXPECT_NE(out.find("card view shown: 1\ncard view checked: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("card view shown after toggle: 0"), std::string::npos) << out;

    ASSERT_EQ(RunScenario("card-view", home.Path(), {}, &out), 0) << out;
    EXPECT_NE(out.find("card view shown: 0\ncard view checked: 0\n"), std::string::npos) << out;
}

namespace
{
wxRect RectAfter(const std::string& out, const std::string& key)
{
    const size_t at = out.find(key);
    if (at == std::string::npos)
        return wxRect();
    std::istringstream in(out.substr(at + key.size()));
    wxRect r;
    in >> r.x >> r.y >> r.width >> r.height;
    return r;
}
} // namespace

// Its place is kept when the program is left with File > Exit; put back over the main
// frame's menu bar and toolbar, it comes back under them at the next start.
TEST(CardViewMenu, ItsPlaceSurvivesExitAndNeverCoversTheMainFramesControls)
{
    TempDir home;
    std::string out;
    ASSERT_EQ(RunScenario("card-view", home.Path(), {"QB_TOGGLE=1", "QB_MOVE_VIEW=1150 640"}, &out), 0) << out;
    const wxRect first = RectAfter(out, "card view at ");
    const wxRect controls = RectAfter(out, "main controls at ");
    ASSERT_FALSE(controls.IsEmpty()) << out;
    EXPECT_FALSE(first.Intersects(controls)) << out;
    {
        wxFileConfig store(wxString(), wxString(), home.File(".Cassette"), wxString(), wxCONFIG_USE_LOCAL_FILE);
        // Where the user dragged it, kept when File > Exit ended the program.
        EXPECT_NE(out.find("card view moved to 1150 640\n"), std::string::npos) << out;
        EXPECT_EQ(store.ReadLong("/CardViewWindow/X", -1), 1150) << "not kept at File > Exit";
        EXPECT_EQ(store.ReadLong("/CardViewWindow/Y", -1), 640) << "not kept at File > Exit";
        // As if the user had dragged it over the main frame's top left corner.
        store.Write("/CardViewWindow/X", long(controls.x));
        store.Write("/CardViewWindow/Y", long(controls.y));
        store.Write("/CardViewWindow/Width", 380L);
        store.Write("/CardViewWindow/Height", 440L);
    }
    ASSERT_EQ(RunScenario("card-view", home.Path(), {}, &out), 0) << out;
    const wxRect again = RectAfter(out, "card view at ");
    ASSERT_FALSE(again.IsEmpty()) << out;
    EXPECT_FALSE(again.Intersects(RectAfter(out, "main controls at "))) << out;
}

// Changes that come from commands rather than typing reach the card without a keystroke.
TEST_F(CardViewTest, EntryCommandsAndPicturesRedrawTheCard)
{
    EntryField* first = frame->Field(Entry::FrontLeft(0));
    first->SetEntryText("Opening song");
    const wxImage typed = Settled();

    const struct
    {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"Move Down", [&] {
             FocusField(first);
             Command(frame, wxID_DOWN);
         }},
        {"Copy, then Paste into another row", [&] {
             FocusField(frame->Field(Entry::FrontLeft(1)));
             Command(frame, wxID_COPY);
             FocusField(frame->Field(Entry::FrontRight(5)));
             Command(frame, wxID_PASTE);
         }},
        {"a picture set on the label", [&] {
             wxImage picture(40, 30);
             picture.SetRGB(wxRect(0, 0, 40, 30), 200, 30, 30);
             LabelSetup::Picture(doc, SlotFront, picture);
         }},
        {"Align Right", [&] {
             FocusField(frame->Field(Entry::FrontRight(5)));
             Command(frame, wxID_JUSTIFY_RIGHT);
         }},
    };
    wxImage previous = typed;
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_TRUE(WaitFor([&] { return !SameImage(Pixels(view->GetCardBitmap()), previous); })) << step.what;
        previous = Settled();
    }
    EXPECT_EQ(frame->Field(Entry::FrontRight(5))->GetValue(), "Opening song");
}

namespace
{
// Where a window ends up on the screen once the window manager has stopped moving it.
wxRect SettledRect(wxWindow* window)
{
    wxRect last;
    int steady = 0;
    WaitFor([&] {
        const wxRect now = window->IsShownOnScreen() ? window->GetScreenRect() : wxRect();
        steady = now == last && !now.IsEmpty() ? steady + 1 : 0;
        last = now;
        return steady >= 8;
    }, 4000);
    return last;
}

// The main frame's title bar, menu bar and toolbar: everything above its labels.
wxRect MainControls()
{
    const wxRect main = SettledRect(Frame());
    const int bottom = Frame()->GetToolBar()->GetScreenRect().GetBottom() + 1;
    return {main.x, main.y, main.width, bottom - main.y};
}

std::string Describe(const wxRect& r)
{
    return wxString::Format("%d,%d %dx%d", r.x, r.y, r.width, r.height).utf8_string();
}

// Shown as if for the first time: nothing remembered of an earlier showing.
wxRect ShowAfresh()
{
    Frame()->ShowCardView(false);
    wxGetApp().GetConfig()->DeleteGroup(CardView::PlaceGroup);
    Frame()->ShowCardView(true);
    return SettledRect(Frame()->GetCardView());
}
} // namespace

TEST(CardViewPlace, FirstBesideTheMainFrameOffItsControlsThenWhereTheUserLeftIt)
{
    CloseAllLabels();
    MainWindow* main = Frame();
    const wxRect screen = wxDisplay(main).GetClientArea();

    // The main frame in the middle of the screen: the window goes to its right.
    const wxRect frameRect = SettledRect(main);
    const wxRect beside = ShowAfresh();
    EXPECT_GT(beside.GetLeft(), frameRect.GetRight()) << Describe(beside) << " main " << Describe(frameRect);
    EXPECT_NEAR(beside.GetTop(), frameRect.GetTop(), 40) << Describe(beside);
    EXPECT_TRUE(screen.Contains(beside)) << Describe(beside);

    // Moved and resized by the user, it comes back there, also in the next run's store.
    CardView* view = main->GetCardView();
    const wxRect chosen(screen.x + 60, screen.GetBottom() - 460, 430, 400);
    view->SetSize(chosen);
    const wxRect left = SettledRect(view);
    EXPECT_NEAR(left.x, chosen.x, 2);
    main->ShowCardView(false);
    wxConfigBase* config = wxGetApp().GetConfig();
    EXPECT_EQ(config->ReadLong(wxString(CardView::PlaceGroup) + "/X", -1), left.x);
    EXPECT_EQ(config->ReadLong(wxString(CardView::PlaceGroup) + "/Height", -1), left.height);
    main->ShowCardView(true);
    const wxRect back = SettledRect(view);
    EXPECT_NEAR(back.x, left.x, 2) << Describe(back) << " left at " << Describe(left);
    EXPECT_NEAR(back.y, left.y, 2) << Describe(back) << " left at " << Describe(left);
    EXPECT_NEAR(back.width, left.width, 2) << Describe(back) << " left at " << Describe(left);
    EXPECT_NEAR(back.height, left.height, 2) << Describe(back) << " left at " << Describe(left);

    // The main frame maximised: no room beside it, and still the menu bar and toolbar stay clear.
    main->Maximize(true);
    ASSERT_TRUE(WaitFor([&] { return main->GetSize().x >= screen.width - 4; }));
    const wxRect controls = MainControls();
    const wxRect over = ShowAfresh();
    EXPECT_FALSE(over.Intersects(controls)) << Describe(over) << " controls " << Describe(controls);
    EXPECT_TRUE(screen.Contains(over)) << Describe(over);
    main->Maximize(false);
    WaitFor([&] { return main->GetSize().x < screen.width - 100; });
    main->ShowCardView(false);
    Pump(100);
}

TEST_F(CardViewTest, MainFrameKeysWorkWhileItHasTheFocus)
{
    TempDir dir;
    const wxString path = dir.File("keys.lbl");
    wxTEST_DIALOG(Command(frame, wxID_SAVEAS), AnswerFileDialog(path));
    ASSERT_TRUE(wxFileExists(path));
    EntryField* field = frame->Field(Entry::Title);
    FocusField(field);
    wxUIActionSimulator sim;
    sim.Text("Mixtape");
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "Mixtape" && doc->IsModified(); }));

    // Focused as a click on it would.
    auto focusView = [&] {
        view->Raise();
        view->GetCanvas()->SetFocus();
        return WaitFor([&] { return wxWindow::FindFocus() == view->GetCanvas(); });
    };
    ASSERT_TRUE(focusView());
    sim.Char('s', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return !doc->IsModified(); })) << "Ctrl+S";
    EXPECT_NE(ReadFile(path).find("Mixtape"), std::string::npos);

    ASSERT_TRUE(focusView());
    sim.Char('z', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return field->GetValue().empty(); })) << "Ctrl+Z: " << field->GetValue();

    ASSERT_TRUE(focusView());
    sim.Char(WXK_F8);
    EXPECT_TRUE(WaitFor([&] { return !Frame()->IsCardViewShown(); })) << "F8";
}

// Options > Check Label... on the real editor: each planted problem listed once, a click
// that goes to the entry, nothing on a clean label; and the Card View's outlines.

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"

#include "editor/CardView.h"
#include "editor/CheckLabelDialog.h"
#include "editor/LabelMenus.h"
#include "print/PrintableArea.h"
#include "print/PrinterCalibration.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <wx/cmndata.h>
#include <wx/config.h>
#include <wx/listbox.h>
#include <wx/menu.h>

using namespace guitest;

namespace
{
// Only the pixel size matters to the callers: it decides how many pixels per inch the picture has
// once it is placed on the card.
wxImage Plain(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 210, 220, 230);
    return image;
}

// Gives null when the frame has no such dialog, which TearDown relies on.
CheckLabelDialog* ShownCheck(MDIChild* frame)
{
    return CheckLabelDialog::Of(frame);
}

std::vector<wxString> Rows(CheckLabelDialog* dialog)
{
    std::vector<wxString> rows;
    for (unsigned i = 0; i < dialog->GetList()->GetCount(); ++i)
        rows.push_back(dialog->GetList()->GetString(i));
    return rows;
}

// Stores `printer` as the one printed to last again; empty removes it.
void RestoreLastPrinter(const wxString& printer)
{
    wxConfigBase* config = wxGetApp().GetConfig();
    // An empty name means that none was stored before, so the entry is removed and the settings
    // end as they began. The key has to be the one CalibrationStore itself uses.
    if (printer.empty())
        config->DeleteEntry(wxString(CalibrationStore::Group) + "/LastPrinter");
    else
        CalibrationStore::SetLastPrinter(*config, printer);
}

// Reads the style, changes the face and writes it back, so size, weight, colour and alignment stay
// as they were.
void SetFace(MDIChild* frame, int entry, const wxString& face)
{
    FieldStyle style = frame->Field(entry)->GetFieldStyle();
    style.face = face;
    frame->Field(entry)->SetFieldStyle(style);
}

// Plant fills the label with known problems, Check runs the command and hands back the frame's
// dialog, and TearDown removes that dialog while the frame still exists. Tests that change the
// label call Check again to get findings for its new state.
class CheckLabelTest : public EditorTest
{
protected:
    // A label with one of each problem: a row onto the other list, a row off the card, a
    // font that is not there, a front picture far below 300 pixels per inch, no spine text.
    void Plant()
    {
        // The left list has the right one beside it, so this text ends past its box but on the
        // card. The next one starts in the right list, where only the card's edge is left to
        // cross.
        frame->Field(Entry::FrontLeft(2))->SetEntryText("A song whose title runs on and on into the other list");
        frame->Field(Entry::FrontRight(4))->SetEntryText("Another long title that runs off the edge of the card");
        // A short text fits its row, so the missing font is the only thing to report for this
        // entry.
        frame->Field(Entry::BackLeft(0))->SetEntryText("Liner notes");
        SetFace(frame, Entry::BackLeft(0), "Quillbox Face That Is Not There");
        // At 300 pixels per inch, 120 pixels would cover only 0.4 inch, about 29 points.
        LabelSetup::Picture(doc, SlotFront, Plain(120, 80));
    }

    // GoogleTest's ASSERT macros return without a value and so can't be used here. A missing
    // dialog is only recorded as a failure, and callers assert on the pointer before using it.
    CheckLabelDialog* Check()
    {
        Command(frame, Cmd::CheckLabel);
        CheckLabelDialog* dialog = ShownCheck(frame);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    void TearDown() override
    {
        // This comes before the base class's TearDown because the lookup needs the frame.
        if (CheckLabelDialog* dialog = ShownCheck(frame))
            dialog->Destroy();
        EditorTest::TearDown();
    }
};
} // namespace

TEST_F(CheckLabelTest, ListsEachPlantedProblemOnceAndGoesToItsEntry)
{
    wxMenuBar* bar = frame->GetMenuBar();
    wxMenu* options = bar->GetMenu(bar->FindMenu("Options"));
    const size_t count = options->GetMenuItemCount();
    EXPECT_EQ(options->FindItemByPosition(count - 1)->GetItemLabelText(), "Check Label...");
    EXPECT_TRUE(options->FindItemByPosition(count - 2)->IsSeparator());

    Plant();
    CheckLabelDialog* dialog = Check();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    const std::vector<wxString> rows = Rows(dialog);
    // The size is asserted because the lines below index into the rows. The lambda runs only on
    // failure and then prints the whole list.
    ASSERT_EQ(rows.size(), 5u) << [&] {
        wxString all;
        for (const wxString& r : rows)
            all += r + "\n";
        return all.utf8_string();
    }();
    const char* starts[] = {"Front, left list, row 3: runs ", "Front, right list, row 5: runs ",
                            "Back, left list, row 1: the font \"Quillbox Face That Is Not There\"",
                            "Front picture: ", "Spine: nothing"};
    // Five rows and five starts that each match exactly once leave no room for a repeated or an
    // unexpected finding.
    for (const char* start : starts)
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const wxString& r) { return r.StartsWith(start); }), 1)
            << start;
    EXPECT_TRUE(rows[0].EndsWith("past its box")) << rows[0];
    EXPECT_TRUE(rows[1].EndsWith("off the card")) << rows[1];

    // A click on a row puts the caret into its entry's field.
    for (int row : {1, 2})
    {
        dialog->GetList()->SetSelection(row);
        // Selecting a row from code sends no event in wxWidgets, so the event a click would cause
        // is built and sent by hand.
        wxCommandEvent click(wxEVT_LISTBOX, dialog->GetList()->GetId());
        click.SetEventObject(dialog->GetList());
        click.SetInt(row);
        dialog->GetList()->GetEventHandler()->ProcessEvent(click);
        // Rows and findings share their order, so the row number is also the index of its finding.
        const int entry = dialog->GetFindings()[row].entry;
        EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == frame->Field(entry); })) << row;
    }

    // Fitted, the long rows no longer run over anything: at most they were cut.
    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.fitEntries = true; });
    // Only the two problems of running over are ruled out. The missing font, the coarse picture
    // and the empty spine are still there and may be listed.
    for (const LabelFinding& f : Check()->GetFindings())
        EXPECT_TRUE(f.problem != LabelProblem::OverBox && f.problem != LabelProblem::OffCard) << FindingText(f);
}

TEST_F(CheckLabelTest, FindsNothingOnACleanLabel)
{
    // A title is what keeps the spine from being listed as empty; the test with the "Narrow"
    // printer sets no details and expects no such row either.
    frame->Field(Entry::Title)->SetEntryText("Summer Mix");
    frame->Field(Entry::Details)->SetEntryText("Chrome C90");
    frame->Field(Entry::FrontLeft(0))->SetEntryText("Intro");
    frame->Field(Entry::FrontRight(0))->SetEntryText("Outro");
    // A face other than the default must pass too, so this font has to be installed where the test
    // runs.
    SetFace(frame, Entry::FrontRight(0), "Liberation Serif");
    // Even across the card's full width of 288 points, which is 4 inches, 1300 pixels make 325 per
    // inch, above the limit of 300.
    LabelSetup::Picture(doc, SlotFront, Plain(1300, 900));
    CheckLabelDialog* dialog = Check();
    ASSERT_NE(dialog, nullptr);
    // The message is evaluated only when the check fails, and then there is a first row to show.
    EXPECT_TRUE(Rows(dialog).empty()) << Rows(dialog).front();

    // At the top-left of the sheet the card fits the paper of the printer Preview shows
    // (the system's default one, or the "Margins" queue when printed to last) as well.
    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.topLeft = true; });
    dialog = Check();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Rows(dialog).empty()) << Rows(dialog).front();
    const std::vector<wxString> printers = KnownPrinters();
    if (std::find(printers.begin(), printers.end(), "Margins") != printers.end())
    {
        wxConfigBase* config = wxGetApp().GetConfig();
        // The setting belongs to the whole program, so the earlier printer is kept and put back
        // after the loop.
        const wxString lastPrinter = CalibrationStore::LastPrinter(*config);
        CalibrationStore::SetLastPrinter(*config, "Margins");
        for (bool topLeft : {false, true})
        {
            LabelSetup::Layout(doc, [&](LayoutOptions& o) { o.topLeft = topLeft; });
            dialog = Check();
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(Rows(dialog).empty()) << topLeft << " " << Rows(dialog).front();
        }
        RestoreLastPrinter(lastPrinter);
    }
}

TEST_F(CheckLabelTest, ListsTheCutOfTheCardOnThePrinterPreviewShows)
{
    const std::vector<wxString> printers = KnownPrinters();
    if (std::find(printers.begin(), printers.end(), "Narrow") == printers.end())
    {
        // With the variable set to 1, a missing queue fails the test, so a run that must cover
        // printing can't pass by skipping it. Elsewhere the test is skipped.
        if (const char* require = std::getenv("QB_REQUIRE_CUPS"); require && std::string(require) == "1")
            FAIL() << "no CUPS queue \"Narrow\" (.ci/start-cups.sh sets it up, as root)";
        GTEST_SKIP() << "no CUPS queue \"Narrow\" (.ci/start-cups.sh sets it up, as root)";
    }
    wxConfigBase* config = wxGetApp().GetConfig();
    const wxString lastPrinter = CalibrationStore::LastPrinter(*config);
    // A reference to the document manager's own print data: changes made through it are what the
    // check reads. The next line takes a copy, to put everything back at the end.
    wxPrintData& setup = wxGetApp().GetDocManager()->GetPageSetupDialogData().GetPrintData();
    const wxPrintData before = setup;
    // Printed to last, with no printer named in the print settings: the one Preview shows.
    CalibrationStore::SetLastPrinter(*config, "Narrow");
    setup.SetPrinterName(wxString());
    frame->Field(Entry::Title)->SetEntryText("Summer Mix");
    frame->Field(Entry::FrontLeft(0))->SetEntryText("Intro");
    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.topRight = true; });

    // On A4 the limit is 583.28 points, so the card is 4.72 over: shown as 5 pt, and as 1.7 mm
    // from 1.67. Letter is 612 points wide, and the same margin of 12 leaves 600, so 588 fits.
    struct Case
    {
        wxPaperSize paper;
        std::vector<wxString> rows;
    } cases[] = {
        // 12 + 288 + 288 = 588 against the printable 595.28 - 12.
        {wxPAPER_A4, {"Card: right edge: 1.7 mm (5 pt) beyond the printable area"}},
        {wxPAPER_LETTER, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.paper));
        setup.SetPaperId(c.paper);
        CheckLabelDialog* dialog = Check();
        ASSERT_NE(dialog, nullptr);
        const std::vector<wxString> rows = Rows(dialog);
        EXPECT_EQ(rows, c.rows) << (rows.empty() ? std::string() : rows.front().utf8_string());
        // A click on the row goes to no entry, and the list stays.
        if (!rows.empty())
        {
            // This finding is about the card as a whole, so there is no field to go to, and the
            // click must leave the same dialog open.
            wxCommandEvent click(wxEVT_LISTBOX, dialog->GetList()->GetId());
            click.SetEventObject(dialog->GetList());
            click.SetInt(0);
            dialog->GetList()->GetEventHandler()->ProcessEvent(click);
            EXPECT_EQ(ShownCheck(frame), dialog);
        }
    }
    setup = before;
    RestoreLastPrinter(lastPrinter);
}

TEST_F(CheckLabelTest, TheCardViewOutlinesTheListedEntries)
{
    Frame()->ShowCardView(true);
    CardView* view = Frame()->GetCardView();
    ASSERT_TRUE(WaitFor([&] { return view->IsShown() && view->GetShownLabel() == doc; }));
    // A window just shown may not have its final size yet, and the bitmap is only worth examining
    // once the canvas has room.
    ASSERT_TRUE(WaitFor([&] { return view->GetCanvas()->GetSize().y > 200; }));
    // Looks for a single clearly red pixel. Black and grey text never counts, as its red, green
    // and blue are about equal, but anything red on the label itself would.
    auto outlined = [&] {
        Pump(100);
        view->Sync();
        const wxImage card = view->GetCardBitmap().ConvertToImage();
        for (int y = 0; y < card.GetHeight(); ++y)
            for (int x = 0; x < card.GetWidth(); ++x)
                if (card.GetRed(x, y) > 180 && card.GetGreen(x, y) < 90 && card.GetBlue(x, y) < 90)
                    return true;
        return false;
    };
    frame->Field(Entry::Title)->SetEntryText("Summer Mix");
    // The search must find nothing first, or finding red after the long entry would prove nothing.
    EXPECT_FALSE(outlined()) << "nothing to outline";
    frame->Field(Entry::FrontRight(4))->SetEntryText("Another long title that runs off the edge of the card");
    EXPECT_TRUE(outlined());
    const auto& findings = view->GetFindings();
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                            [](const LabelFinding& f) { return f.entry == Entry::FrontRight(4); }),
              1);
    Frame()->ShowCardView(false);
}

TEST_F(CheckLabelTest, TheCardViewDrawsFittedEntriesAsPrintingDoes)
{
    Frame()->ShowCardView(true);
    CardView* view = Frame()->GetCardView();
    ASSERT_TRUE(WaitFor([&] { return view->IsShown() && view->GetShownLabel() == doc; }));
    ASSERT_TRUE(WaitFor([&] { return view->GetCanvas()->GetSize().y > 200; }));
    frame->Field(Entry::FrontRight(4))->SetEntryText("Another long title that runs off the edge of the card");
    // Dark pixels right of the card's edge, beside the card (the footer under it aside).
    auto pastTheEdge = [&] {
        Pump(100);
        view->Sync();
        const wxImage sheet = view->GetCardBitmap().ConvertToImage();
        const LayoutRect card = view->GetLayout().card;
        // The bitmap shows the card with 9 points around it, hence the 18. With a card of 288
        // points and a bitmap 612 pixels wide the scale is 2: the card's right edge is at pixel
        // 594 and the search starts at 596.
        const double scale = double(sheet.GetWidth()) / (card.width + 18);
        int dark = 0;
        // Only the rows level with the card are searched. Red outlines don't count as dark, since
        // their red value is too high.
        for (int y = int(9 * scale); y < int((9 + card.height) * scale); ++y)
            for (int x = int((card.width + 9) * scale) + 2; x < sheet.GetWidth(); ++x)
                dark += sheet.GetRed(x, y) < 128 && sheet.GetGreen(x, y) < 128;
        return dark;
    };
    // Text must be found past the edge first; this shows that the search works and gives the later
    // zero its meaning.
    EXPECT_GT(pastTheEdge(), 0) << "as printed without the option";
    LabelSetup::Layout(doc, [](LayoutOptions& o) { o.fitEntries = true; });
    EXPECT_EQ(pastTheEdge(), 0);
    Frame()->ShowCardView(false);
}

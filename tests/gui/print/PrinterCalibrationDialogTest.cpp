// The Printer calibration dialog through its menu command: the printer it offers,
// values worked out from typed measurements, OK, Reset and nonsense input.

#include "tests/gui/EditorFixture.h"
#include "tests/gui/GuiTest.h"
#include "tests/gui/PrintOutput.h"

#include "editor/LabelMenus.h"
#include "print/PrinterCalibrationDialog.h"
#include "print/CalibrationPrintout.h"
#include "print/PrinterCalibration.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cups/cups.h>
#include <set>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <functional>
#include <wx/stattext.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <vector>

namespace
{
// Stands in for the user when a menu command opens the calibration dialog. The test hook calls
// OnInvoked() instead of running the dialog modally, and m_answer becomes the result of
// ShowModal(). No OK or Cancel button is pressed, so m_action has to do everything the user would
// do before closing.
class DriveCalibration : public wxExpectModalBase<PrinterCalibrationDialog, DriveCalibration>
{
public:
    using Action = std::function<void(PrinterCalibrationDialog&)>;
    DriveCalibration(int answer, Action action) : m_answer(answer), m_action(std::move(action)) {}

protected:
    int OnInvoked(PrinterCalibrationDialog* dialog) const override
    {
        m_action(*dialog);
        return m_answer;
    }

private:
    int m_answer;
    Action m_action;
};

wxConfigBase& Config()
{
    return *wxGetApp().GetConfig();
}

// Handlers run before this returns, so the caller can check their effect on the next line. The
// event starts at the button and, being a command event, climbs to the dialog if the button does
// not handle it.
void Click(wxWindow* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Expected distances as the dialog shows them: "(should be 26.4)".
double Expected(PrinterCalibrationDialog& d, int i)
{
    // Counts down through the matching labels in child order: with i = 2 the first two are passed
    // over and the third is taken. After that i is negative, so no later label can match. Indexes
    // 0 and 1 are the ruler lengths across and down, 2 and 3 the cross's distances from the left
    // and the top.
    wxStaticText* label = nullptr;
    for (wxWindow* child : d.GetChildren())
        if (auto* text = wxDynamicCast(child, wxStaticText); text && text->GetLabel().StartsWith("(should be "))
            if (!i--)
                label = text;
    double value = 0;
    EXPECT_NE(label, nullptr);
    // "(should be 26.4)" becomes "be 26.4)", then "26.4)", then "26.4". ToCDouble() expects a
    // decimal point whatever the locale.
    if (label)
        label->GetLabel().AfterFirst(' ').AfterFirst(' ').BeforeFirst(')').ToCDouble(&value);
    return value;
}

// The texts go in the same order as in Expected(): ruler across, ruler down, cross from the left,
// cross from the top. ChangeValue() sends no text event, so nothing is worked out until WorkOut()
// is called.
void Type(PrinterCalibrationDialog& d, const std::array<wxString, 4>& texts)
{
    for (int i = 0; i < 4; ++i)
        d.GetMeasurement(i)->ChangeValue(texts[i]);
}

const char* const Printer = "Calibration test printer";

// The calibration page's cross is centred at the printable corner (points from
// the paper's) plus its place; nothing else is drawn within its arms' reach.
void ExpectCross(const wxString& pdf, double cornerX, double cornerY)
{
    const printtest::Raster page = printtest::Rasterize(pdf, 288);
    ASSERT_TRUE(page.IsOk());
    // Points per millimetre, about 2.835. The corner comes in points but the cross's place and
    // arms are in millimetres, so only the latter are multiplied.
    const double mm = 72 / 25.4;
    const double x0 = cornerX + CalibrationPage::CrossX * mm, y0 = cornerY + CalibrationPage::CrossY * mm;
    // One millimetre more than an arm, so that a cross slightly out of place is still measured
    // whole and fails on its centre, not on a clipped width.
    const double reach = (CalibrationPage::CrossArm + 1) * mm;
    // Starts as an inside-out box that the first dark pixel replaces on all four sides. If none is
    // found, right stays -1, which the check below reports as a missing cross.
    int left = page.width, right = -1, top = page.height, bottom = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (std::abs(x / page.pixelsPerPoint - x0) < reach && std::abs(y / page.pixelsPerPoint - y0) < reach &&
                page.At(x, y).Red() < 200)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no cross";
    // A pixel covers the span from x to x + 1, hence the added 1: a box over pixels 10 to 19 has
    // its centre at 15, not 14.5.
    EXPECT_NEAR((left + right + 1) / 2.0 / page.pixelsPerPoint, x0, 0.5);
    EXPECT_NEAR((top + bottom + 1) / 2.0 / page.pixelsPerPoint, y0, 0.5);
    EXPECT_NEAR((right + 1 - left) / page.pixelsPerPoint, 2 * CalibrationPage::CrossArm * mm, 0.75);
}
} // namespace

class PrinterCalibrationDialogTest : public testing::Test
{
protected:
    // The dialog opens on the printer last printed to, so making the test printer the last one
    // chooses it without touching the printer list. The previous name is kept for TearDown().
    void SetUp() override
    {
        m_lastPrinter = CalibrationStore::LastPrinter(Config());
        CalibrationStore::SetLastPrinter(Config(), Printer);
    }
    void TearDown() override
    {
        // Saving an identity calibration removes the printer's entry, so the next test starts with
        // nothing stored.
        CalibrationStore::Save(Config(), Printer, PrinterCalibration{});
        // The key is spelled out here, so it has to match the one CalibrationStore reads;
        // otherwise the test printer would remain the last one.
        Config().Write(wxString(CalibrationStore::Group) + "/LastPrinter", m_lastPrinter);
        guitest::CloseAllLabels();
    }

    wxString m_lastPrinter;
};

TEST_F(PrinterCalibrationDialogTest, MeasurementsGiveTheValuesAndOkStoresThemForThePrinter)
{
    // Enabled with no label open: the main frame's own menu.
    wxMenuItem* item = guitest::Frame()->GetMenuBar()->FindItem(Cmd::PrinterCalibration);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabled());

    double crossX = 0, crossY = 0;
    // The lambda runs while Command() is still opening the dialog. What it reads is carried out
    // through crossX and crossY, as the dialog should not be used after this statement.
    wxTEST_DIALOG(guitest::Command(guitest::Frame(), Cmd::PrinterCalibration),
                  DriveCalibration(wxID_OK, [&](PrinterCalibrationDialog& d) {
                      // The printer printed to last, though the print system may not list it.
                      EXPECT_EQ(d.GetPrinter(), Printer);
                      EXPECT_TRUE(d.GetCalibration().IsIdentity());
                      EXPECT_EQ(Expected(d, 0), 100.0);
                      EXPECT_EQ(Expected(d, 1), 100.0);
                      crossX = Expected(d, 2);
                      crossY = Expected(d, 3);
                      // 2 % small across, 1 % large down; the cross 2 mm right and 1 mm up
                      // of where a printer with that scale would put it.
                      const double cornerX = crossX - CalibrationPage::CrossX;
                      // The printable corner stays where it is when the printer scales; only the
                      // distance from it to the cross shrinks or grows. So the corner is split off
                      // first and just the rest is multiplied by 0.98 or 1.01.
                      const double cornerY = crossY - CalibrationPage::CrossY;
                      // The second ruler is typed with a decimal comma, which has to be read as
                      // 101.
                      Type(d, {"98", "101,0",
                               wxString::FromCDouble(cornerX + 0.98 * CalibrationPage::CrossX + 2),
                               wxString::FromCDouble(cornerY + 1.01 * CalibrationPage::CrossY - 1)});
                      EXPECT_TRUE(d.WorkOut());
                  }));
    // The printable corner lies inside the paper's edge, so the distance from the edge must exceed
    // the cross's place on the page. This also fails if the lambda never ran and left the zeros.
    EXPECT_GT(crossX, CalibrationPage::CrossX);
    EXPECT_GT(crossY, CalibrationPage::CrossY);
    // The offset is itself printed at the wrong scale, so moving the cross back 2 mm on a printer
    // that shrinks to 0.98 takes -2 / 0.98, about -2.04 mm.
    const PrinterCalibration stored = CalibrationStore::Load(Config(), Printer);
    // The expected distances are shown to a tenth; the offsets follow them.
    EXPECT_NEAR(stored.offsetX, -2.0 / 0.98, 0.11);
    EXPECT_NEAR(stored.offsetY, 1.0 / 1.01, 0.11);
    // A ruler of 98 mm instead of 100 needs 100 / 0.98 = 102.04 %, and one of 101 mm needs 99.01
    // %; to a tenth these are 102.0 and 99.0.
    EXPECT_NEAR(stored.scaleX, 102.0, 1e-9);
    EXPECT_NEAR(stored.scaleY, 99.0, 1e-9);

    // Reopened from a label's menu: the stored values; Reset and Cancel keep them.
    LabelDocument* doc = guitest::NewLabel();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(guitest::EditorOf(doc)->GetMenuBar()->IsEnabled(Cmd::PrinterCalibration));
    wxTEST_DIALOG(guitest::Command(guitest::EditorOf(doc), Cmd::PrinterCalibration),
                  DriveCalibration(wxID_CANCEL, [&](PrinterCalibrationDialog& d) {
                      EXPECT_EQ(d.GetCalibration().offsetX, stored.offsetX);
                      Click(d.FindWindow(PrinterCalibrationDialog::ID_RESET));
                      EXPECT_TRUE(d.GetCalibration().IsIdentity());
                  }));
    EXPECT_NEAR(CalibrationStore::Load(Config(), Printer).scaleX, 102.0, 1e-9);

    // Reset and OK: nothing stored, today's output.
    wxTEST_DIALOG(guitest::Command(guitest::Frame(), Cmd::PrinterCalibration),
                  DriveCalibration(wxID_OK, [&](PrinterCalibrationDialog& d) {
                      Click(d.FindWindow(PrinterCalibrationDialog::ID_RESET));
                  }));
    // An identity calibration is kept as no entry at all, not as an entry of default values.
    EXPECT_FALSE(Config().HasGroup(wxString(CalibrationStore::Group) + "/Printers/" + PrinterConfigKey(Printer)));
}

TEST_F(PrinterCalibrationDialogTest, NonsenseMeasurementsAreRefusedWithAMessage)
{
    // Each row spoils one of four otherwise ordinary measurements. The last two rows are valid
    // positive numbers, refused only because they lie too far from what is expected.
    struct Case
    {
        const char* name;
        std::array<wxString, 4> typed;
    } cases[] = {
        {"empty", {"", "100", "30", "150"}},
        {"not a number", {"ten", "100", "30", "150"}},
        {"ruler 0 mm", {"0", "100", "30", "150"}},
        {"negative ruler", {"100", "-100", "30", "150"}},
        {"negative cross", {"100", "100", "-30", "150"}},
        {"ruler far too short", {"50", "100", "30", "150"}},
        {"cross far away", {"100", "100", "90", "150"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The expectations are met in order: the calibration dialog first, then the message box
        // that WorkOut() opens while the lambda is still running. A refusal without a message
        // fails the test too.
        wxTEST_DIALOG(guitest::Command(guitest::Frame(), Cmd::PrinterCalibration),
                      DriveCalibration(wxID_OK,
                                       [&](PrinterCalibrationDialog& d) {
                                           // Values other than the defaults, so that a refused
                                           // WorkOut() that cleared or changed the fields would be
                                           // noticed.
                                           d.SetCalibration({1.0, 1.0, 101, 101});
                                           Type(d, c.typed);
                                           EXPECT_FALSE(d.WorkOut());
                                           // The values typed before stay.
                                           EXPECT_EQ(d.GetCalibration().offsetX, 1.0);
                                           EXPECT_EQ(d.GetCalibration().scaleY, 101);
                                       }),
                      wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(CalibrationStore::Load(Config(), Printer).scaleY, 101);
    }
}

TEST_F(PrinterCalibrationDialogTest, PrintsTheCalibrationPageOnTheChosenPrinterWithItsDistances)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, "Margins", nullptr);
    if (!dest)
    {
        if (const char* require = std::getenv("QB_REQUIRE_CUPS"); require && std::string(require) == "1")
            FAIL() << "no CUPS queue \"Margins\" (.ci/start-cups.sh sets it up, as root)";
        GTEST_SKIP() << "no CUPS queue \"Margins\"";
    }
    cupsFreeDests(1, dest);
    const wxString folder = wxGetenv("QB_CUPS_PDF_DIR") ? wxString(wxGetenv("QB_CUPS_PDF_DIR"))
                                                        : wxString("/var/spool/cups-pdf/Margins");
    const printtest::QueueJobs before("Margins");
    CalibrationStore::SetLastPrinter(Config(), "Margins");
    // Printed uncalibrated, whatever the printer's calibration is.
    CalibrationStore::Save(Config(), "Margins", {4, 4, 95, 95});
    {
        // Not run modally: wx's GTK printer runs its job through a modal dialog
        // of its own, which the test hook would take for one to answer.
        PrinterCalibrationDialog d(guitest::Frame(), Config());
        EXPECT_EQ(d.GetPrinter(), "Margins");
        // The queue's printable area starts 18 pt (6.35 mm) across and 36 pt down.
        EXPECT_NEAR(Expected(d, 2), 6.35 + CalibrationPage::CrossX, 0.051);
        EXPECT_NEAR(Expected(d, 3), 12.7 + CalibrationPage::CrossY, 0.051);
        Click(d.FindWindow(PrinterCalibrationDialog::ID_PRINT_PAGE));
    }
    CalibrationStore::Save(Config(), "Margins", PrinterCalibration{});

    guitest::TempDir dir;
    const wxString pdf = dir.File("calibration.pdf");
    std::string why;
    ASSERT_TRUE(before.TakeNew(folder, pdf, &why)) << why;

    // The queue's PDF (through Ghostscript) has its text as Type 3 shapes: only
    // the cross is checked there, uncalibrated, at the printable corner plus its place.
    ExpectCross(pdf, 18, 36);

    // GTK's export keeps the text: the annotations give the same distances.
    CalibrationPrintout page;
    const wxString exported = dir.File("exported.pdf");
    std::string error;
    ASSERT_TRUE(printtest::ExportPdf(page, exported, 300, &error)) << error;
    std::vector<wxString> words;
    for (const auto& word : printtest::Words(exported))
        words.push_back(word.text);
    auto has = [&](const wxString& text) { return std::find(words.begin(), words.end(), text) != words.end(); };
    const double mm = 72 / 25.4;
    EXPECT_TRUE(has("100.0")) << "the rulers' length";
    EXPECT_TRUE(has(wxString::Format("%.1f", 18 / mm + CalibrationPage::CrossX))) << "the cross from the left";
    EXPECT_TRUE(has(wxString::Format("%.1f", 18 / mm + CalibrationPage::CrossY))) << "the cross from the top";
    ExpectCross(exported, 18, 18);
}

namespace
{
// The dialog's offset and scale fields, in their order on screen.
std::vector<wxSpinCtrlDouble*> ValueFields(wxWindow& dialog)
{
    // Children come in the order they were created: horizontal offset, vertical offset, horizontal
    // scale, vertical scale. The field numbers in the test below depend on that order.
    std::vector<wxSpinCtrlDouble*> fields;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* field = wxDynamicCast(child, wxSpinCtrlDouble))
            fields.push_back(field);
    return fields;
}

// Whether the dialog shows a text that contains `message`.
bool Shows(wxWindow& dialog, const wxString& message)
{
    // Looks at direct children only and skips hidden texts, so a message that is still set but no
    // longer shown does not count.
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = wxDynamicCast(child, wxStaticText); text && text->IsShown())
            if (text->GetLabel().Find(message) != wxNOT_FOUND)
                return true;
    return false;
}

// Types `text` over a field's whole content as a user does, then leaves the field
// with Tab (where GTK reads what was typed).
void TypeAndLeave(wxSpinCtrlDouble* field, const wxString& text)
{
    field->SetFocus();
    // Focus may arrive only after some events are handled, and simulated keys go to whatever has
    // it. A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() == field; })) << "the field has the focus";
    // Selects the whole content, so the first key replaces it. Empty text gives no key to type,
    // which is why Delete is pressed in that case.
    field->SetSelection(-1, -1);
    wxUIActionSimulator sim;
    if (text.empty())
        sim.Char(WXK_DELETE);
    else
        sim.Text(text.utf8_str());
    // The result is not checked: if the text never appears, the caller's comparison of the field's
    // text fails instead.
    guitest::WaitFor([&] { return field->GetTextValue() == text; }, 2000);
    sim.Char(WXK_TAB);
    EXPECT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() != field; })) << "the field is left";
    guitest::Pump(50);
}
} // namespace

TEST_F(PrinterCalibrationDialogTest, WrongValuesAreNamedKeptAsTypedAndNotStored)
{
    struct Case
    {
        const char* name;
        int field;
        const char* typed;
        const char* says;
        const char* corrected;
    } cases[] = {
        {"letters", 0, "abc", "Horizontal offset: \"abc\" is not a number", "2.5"},
        {"beyond the largest", 3, "120", "Vertical scale: 120 % is beyond the limits", "105"},
        {"beyond the smallest", 1, "-20", "Vertical offset: -20 mm is beyond the limits", "-3"},
        {"empty", 2, "", "Horizontal scale: the field is empty", "99"},
    };
    const PrinterCalibration before{1.0, 1.0, 101, 101};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Saved before the dialog is built, so each case starts from the same four values whatever
        // the previous one stored.
        CalibrationStore::Save(Config(), Printer, before);
        PrinterCalibrationDialog d(guitest::Frame(), Config());
        d.Show();
        ASSERT_TRUE(guitest::WaitFor([&] { return d.IsShownOnScreen(); }));
        const std::vector<wxSpinCtrlDouble*> fields = ValueFields(d);
        ASSERT_EQ(fields.size(), 4u);
        wxSpinCtrlDouble* field = fields[c.field];

        TypeAndLeave(field, c.typed);
        EXPECT_EQ(field->GetTextValue(), c.typed) << "what was typed stays to be corrected";
        EXPECT_TRUE(Shows(d, c.says));
        // wxDialog calls this when OK is pressed and stays open if it returns false.
        EXPECT_FALSE(d.TransferDataFromWindow()) << "OK is refused";
        EXPECT_EQ(wxWindow::FindFocus(), field) << "OK leads to the wrong field";
        // Called in spite of the refusal: it must leave all four stored values alone, not just the
        // one with the wrong text.
        d.Store();
        const PrinterCalibration kept = CalibrationStore::Load(Config(), Printer);
        EXPECT_EQ(kept.offsetX, before.offsetX);
        EXPECT_EQ(kept.offsetY, before.offsetY);
        EXPECT_EQ(kept.scaleX, before.scaleX);
        EXPECT_EQ(kept.scaleY, before.scaleY);

        // Put right: the message goes and OK keeps the value.
        TypeAndLeave(field, c.corrected);
        EXPECT_FALSE(Shows(d, "beyond the limits") || Shows(d, "not a number") || Shows(d, "empty"));
        EXPECT_TRUE(d.TransferDataFromWindow());
        d.Store();
        const PrinterCalibration stored = CalibrationStore::Load(Config(), Printer);
        // In the same order as ValueFields(), so c.field picks the stored value that belongs to
        // the edited field.
        const double values[] = {stored.offsetX, stored.offsetY, stored.scaleX, stored.scaleY};
        double corrected = 0;
        ASSERT_TRUE(wxString(c.corrected).ToCDouble(&corrected));
        EXPECT_EQ(values[c.field], corrected);
        d.Hide();
    }

    // Reset replaces a wrong text too, though the field's value stays the same.
    PrinterCalibrationDialog d(guitest::Frame(), Config());
    d.Show();
    ASSERT_TRUE(guitest::WaitFor([&] { return d.IsShownOnScreen(); }));
    wxSpinCtrlDouble* field = ValueFields(d).at(0);
    TypeAndLeave(field, "x");
    // Without the message being there first, its absence after Reset would prove nothing.
    ASSERT_TRUE(Shows(d, "not a number"));
    Click(d.FindWindow(PrinterCalibrationDialog::ID_RESET));
    EXPECT_EQ(field->GetTextValue(), "0.0");
    EXPECT_FALSE(Shows(d, "not a number"));
    EXPECT_TRUE(d.TransferDataFromWindow());
}

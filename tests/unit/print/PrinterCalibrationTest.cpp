/*
 * Tests the path from ruler readings on a printed calibration page to a corrected mapping and its
 * storage. CalibrateAxis turns one axis's measurements into an offset in millimetres and a scale
 * in per cent, or refuses; Calibrate applies both axes to a PageMapping; CalibrationStore keeps
 * the values in a wxFileConfig, in a group with the printer's escaped name. The store tests work
 * on one temporary file per test and reopen it to stand for a new session, so a config object has
 * to be destroyed before its file is read again.
 */
#include "print/PrinterCalibration.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <memory>
#include <string>
#include <set>
#include <limits>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

namespace
{
constexpr double Corner = 6.35; // a quarter inch of unprintable paper
constexpr double Cross = 30.0;  // the cross's distance from the printable corner
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// What a printer that scales by k about the printable corner and then shifts by d
// (mm) makes of the calibration page.
AxisMeasurement Printed(double k, double d)
{
    // In order: the ruler's true and measured length, the cross's true and measured distance from
    // the paper's edge, and the printable corner. For k = 1.02 and d = -1.5 the ruler measures
    // 102, and the cross, due at 36.35, is found at 6.35 + 30.6 - 1.5 = 35.45.
    return {100, 100 * k, Corner + Cross, Corner + k * Cross + d, Corner};
}

struct MeasureCase
{
    const char* name;
    AxisMeasurement measured;
    bool accepted;
    // Compared only for accepted cases; refused ones carry zeros as filler.
    double offset, scale;
};

// The expected scale is 100 x 100 / measured ruler and the expected offset is -d / k, both rounded
// to a tenth. With k = 1.02 and d = -1.5 that is 98.04, so 98, and 1.47, so 1.5. The offset's sign
// opposes the error: printing 2 mm too far needs -2. Results beyond 15 mm either way or outside 90
// to 110 per cent are refused, not clamped.
const MeasureCase measureCases[] = {
    {"exact printer", Printed(1, 0), true, 0, 100},
    {"prints 2 mm too far", Printed(1, 2), true, -2, 100},
    {"prints 3 mm short of the mark", Printed(1, -3), true, 3, 100},
    {"prints 2 per cent small", Printed(0.98, 0), true, 0, 102},
    {"prints large and shifted", Printed(1.02, -1.5), true, 1.5, 98},
    {"scale just inside 110 per cent", {100, 91, Corner + Cross, Corner + 0.91 * Cross, Corner}, true, 0, 109.9},
    {"scale just inside 90 per cent", {100, 111, Corner + Cross, Corner + 1.11 * Cross, Corner}, true, 0, 90.1},
    {"offset at plus 15 mm", Printed(1, -15), true, 15, 100},
    {"offset at minus 15 mm", Printed(1, 15), true, -15, 100},
    {"needs more than 110 per cent", Printed(0.9, 0), false, 0, 0},
    {"needs less than 90 per cent", Printed(1.12, 0), false, 0, 0},
    {"needs more than 15 mm", Printed(1, -15.2), false, 0, 0},
    {"needs less than -15 mm", Printed(1, 15.2), false, 0, 0},
    {"ruler measured 0 mm", {100, 0, Corner + Cross, Corner + Cross, Corner}, false, 0, 0},
    {"ruler measured negative", {100, -100, Corner + Cross, Corner + Cross, Corner}, false, 0, 0},
    {"cross measured negative", {100, 100, Corner + Cross, -36, Corner}, false, 0, 0},
    {"cross measured 0 mm: far beyond any offset", {100, 100, Corner + Cross, 0, Corner}, false, 0, 0},
    {"not a number", {100, NaN, Corner + Cross, Corner + Cross, Corner}, false, 0, 0},
    {"infinite", {100, 100, Corner + Cross, std::numeric_limits<double>::infinity(), Corner}, false, 0, 0},
};

class CalibrateAxisTest : public testing::TestWithParam<MeasureCase>
{
};

TEST_P(CalibrateAxisTest, WorksOutOffsetAndScaleOrRefuses)
{
    const MeasureCase& c = GetParam();
    wxString error;
    const std::optional<AxisCalibration> result = CalibrateAxis(c.measured, &error);
    // Has to be fatal: the lines below dereference the result, which is empty after a refusal. The
    // message shows the reason given when a case is refused unexpectedly.
    ASSERT_EQ(result.has_value(), c.accepted) << error;
    if (!c.accepted)
    {
        // The error text and the result exclude each other: a refusal must give a reason, and a
        // success must leave the string empty.
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_TRUE(error.empty());
    EXPECT_NEAR(result->offset, c.offset, 1e-9);
    EXPECT_NEAR(result->scale, c.scale, 1e-9);
}

// The unnamed namespace gives this helper internal linkage, so a function of the same name in
// another test file does not clash with it.
std::string Identifier(const char* text)
{
    std::string name;
    for (const char* s = text; *s; ++s)
        name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Measurements, CalibrateAxisTest, testing::ValuesIn(measureCases),
                         [](const testing::TestParamInfo<MeasureCase>& p) { return Identifier(p.param.name); });

// Printed with the worked-out calibration, every mark lands where it should.
TEST(CalibrateAxis, CalibratedPrinterHitsTheMarks)
{
    // These errors stay inside the accepted limits: the worst offset is -9 / 0.92, about -9.8 mm,
    // and the scales run from 94.3 to 108.7 per cent.
    for (double k : {0.92, 0.97, 1.0, 1.013, 1.06})
        for (double d : {-8.0, -0.7, 0.0, 2.3, 9.0})
        {
            SCOPED_TRACE(testing::Message() << "k=" << k << " d=" << d);
            // The error pointer is optional; a caller that needs no reason passes null.
            const std::optional<AxisCalibration> c = CalibrateAxis(Printed(k, d), nullptr);
            ASSERT_TRUE(c.has_value());
            for (double x : {0.0, 30.0, 100.0, 250.0})
            {
                // The calibration is applied first and the printer's own error after it, so the
                // offset is stretched by k as well. That is why it has to be -d / k and not plain
                // -d. Here x is the distance from the printable corner.
                const double landed = k * (c->offset + c->scale / 100 * x) + d;
                // Rounded to a tenth of a millimetre and a tenth of a per cent.
                EXPECT_NEAR(landed, x, 0.06 + x * 0.001);
            }
        }
}

TEST(Calibrate, ScalesAboutThePrintableCornerThenShiftsInDevicePixels)
{
    // 300 dpi, printable corner at 75, 150 pixels.
    const PageMapping base{300 / 72.0, 300 / 72.0, 75, 150};
    struct Case
    {
        const char* name;
        PrinterCalibration calibration;
        double scaleX, scaleY;
        // The offset is converted with the uncalibrated scale: 15 mm at 300 dpi is 177 pixels even
        // beside a scale of 90 per cent. In the same way 3 mm is 35.4 pixels, so 35, and -2 mm is
        // -23.6, so -24.
        int originX, originY;
    } cases[] = {
        {"identity", {}, 300 / 72.0, 300 / 72.0, 75, 150},
        {"offset +3.0 / -2.0 mm", {3.0, -2.0, 100, 100}, 300 / 72.0, 300 / 72.0, 75 + 35, 150 - 24},
        {"98 per cent", {0, 0, 98, 98}, 0.98 * 300 / 72.0, 0.98 * 300 / 72.0, 75, 150},
        {"both, unequal axes", {-15, 15, 90, 110}, 0.9 * 300 / 72.0, 1.1 * 300 / 72.0, 75 - 177, 150 + 177},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PageMapping m = Calibrate(base, c.calibration);
        EXPECT_NEAR(m.scaleX, c.scaleX, 1e-12);
        EXPECT_NEAR(m.scaleY, c.scaleY, 1e-12);
        EXPECT_EQ(m.deviceOriginX, c.originX);
        EXPECT_EQ(m.deviceOriginY, c.originY);
    }
    // In a preview at a quarter of 72 dpi the offset shrinks with the zoom.
    const PageMapping preview = Calibrate({0.25, 0.25, 4, 9}, {25.4, -25.4, 100, 100});
    // 25.4 mm is 72 points, and at 0.25 pixels a point that makes 18 pixels.
    EXPECT_EQ(preview.deviceOriginX, 4 + 18);
    EXPECT_EQ(preview.deviceOriginY, 9 - 18);
}

// A printer of 600 x 1200 dpi: each axis's offset and scale go by that axis's own
// resolution, which equal resolutions would not show.
TEST(Calibrate, UnequalResolutionsKeepEachAxisToItself)
{
    PageGeometry page;
    page.ppiX = 600;
    page.ppiY = 1200;
    page.pageWidth = 4960;
    page.pageHeight = 14032;
    page.printable = {18, 36};
    const PageMapping base = MapPointsToPrintableArea(page);
    // Later expectations add to these origins, so a wrong base ends the test here instead of
    // failing every line after it.
    ASSERT_EQ(base.deviceOriginX, 150);
    ASSERT_EQ(base.deviceOriginY, 600);

    const PageMapping m = Calibrate(base, {3.0, -2.0, 98, 102});
    EXPECT_NEAR(m.scaleX, 0.98 * 600 / 72.0, 1e-12);
    EXPECT_NEAR(m.scaleY, 1.02 * 1200 / 72.0, 1e-12);
    // 3 x 600 / 25.4 is 70.9 pixels, and 2 x 1200 / 25.4 is 94.5, just below the half, so 94.
    EXPECT_EQ(m.deviceOriginX, 150 + 71);  // 3 mm at 600 dpi
    EXPECT_EQ(m.deviceOriginY, 600 - 94);  // 2 mm up at 1200 dpi

    // An offset on one axis stays on that axis.
    const PageMapping across = Calibrate(base, {3.0, 0, 100, 100});
    EXPECT_EQ(across.deviceOriginX, 150 + 71);
    EXPECT_EQ(across.deviceOriginY, 600);
    const PageMapping down = Calibrate(base, {0, 3.0, 100, 100});
    EXPECT_EQ(down.deviceOriginX, 150);
    EXPECT_EQ(down.deviceOriginY, 600 + 142);
}

TEST(PrinterCalibration, ValidOnlyWithinTheLimits)
{
    EXPECT_TRUE(PrinterCalibration{}.IsValid());
    // The limits themselves are valid. The extra parentheses are needed because the preprocessor
    // would otherwise split the macro's argument at the commas inside the braces.
    EXPECT_TRUE((PrinterCalibration{-15, 15, 90, 110}.IsValid()));
    EXPECT_FALSE((PrinterCalibration{15.1, 0, 100, 100}.IsValid()));
    EXPECT_FALSE((PrinterCalibration{0, 0, 89.9, 100}.IsValid()));
    EXPECT_FALSE((PrinterCalibration{0, 0, 100, NaN}.IsValid()));
    EXPECT_TRUE(PrinterCalibration{}.IsIdentity());
    EXPECT_FALSE((PrinterCalibration{0, 0.1, 100, 100}.IsIdentity()));
}

TEST(PrinterConfigKey, EscapesEveryNameIntoOneDistinctGroup)
{
    // Chosen to collide or to break a config path. "a/b" beside "a%2Fb", and "a b" beside "a%20b",
    // stay apart only if the percent sign is escaped too; "/" separates groups in a wxConfig path,
    // and "." and ".." move within it.
    const wxString names[] = {wxString("Margins"), "HP LaserJet 4", "a/b", "a%2Fb", "a=b", "[x]", "..", ".",
                              "", L"caf\u00e9", "Kyocera_FS-1020.local", "a b", "a%20b"};
    std::set<wxString> keys;
    for (const wxString& name : names)
    {
        SCOPED_TRACE(name.utf8_string());
        const wxString key = PrinterConfigKey(name);
        EXPECT_FALSE(key.empty());
        // insert reports false when an earlier name already gave this key, which would make two
        // printers share one calibration.
        EXPECT_TRUE(keys.insert(key).second) << key;
        for (wxUniChar ch : key)
            EXPECT_TRUE(wxIsalnum(ch) || wxString("-_.%").Find(ch) != wxNOT_FOUND) << key;
        // A dot is among the allowed characters, so the loop above would let these two path
        // components through.
        EXPECT_NE(key, ".");
        EXPECT_NE(key, "..");
    }
    EXPECT_EQ(PrinterConfigKey("Margins"), "Margins");
    EXPECT_EQ(PrinterConfigKey("a/b"), "a%2Fb");
    // Other characters are escaped byte by byte in UTF-8, where this accented letter takes two
    // bytes.
    EXPECT_EQ(PrinterConfigKey(L"caf\u00e9"), "caf%C3%A9");
}

// Gives each test an empty config file of its own and removes it afterwards. Every Open makes a
// new wxFileConfig on that file, and its changes reach the disk at the latest when it is
// destroyed.
class CalibrationStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_path = wxFileName::CreateTempFileName("qbcal");
        ASSERT_FALSE(m_path.empty());
    }
    void TearDown() override { wxRemoveFile(m_path); }

    std::unique_ptr<wxFileConfig> Open() const
    {
        // With the local file as the only source, no system-wide settings can mix into the
        // results.
        return std::make_unique<wxFileConfig>("Cassette", "Corvantis", m_path, wxEmptyString,
                                              wxCONFIG_USE_LOCAL_FILE, wxConvUTF8);
    }

    wxString m_path;
};

TEST_F(CalibrationStoreTest, KeepsEachPrintersValuesAcrossSessions)
{
    {
        // The inner scope ends this session: destroying the config writes the file that the second
        // Open reads.
        auto config = Open();
        EXPECT_TRUE(CalibrationStore::Load(*config, "Margins").IsIdentity());
        CalibrationStore::Save(*config, "Margins", {3.0, -2.0, 98, 98});
        CalibrationStore::Save(*config, "Office/2nd floor", {-1.5, 0.4, 101.2, 99.9});
        CalibrationStore::SetLastPrinter(*config, "Office/2nd floor");
    }
    auto config = Open();
    const PrinterCalibration margins = CalibrationStore::Load(*config, "Margins");
    EXPECT_EQ(margins.offsetX, 3.0);
    EXPECT_EQ(margins.offsetY, -2.0);
    EXPECT_EQ(margins.scaleX, 98);
    EXPECT_EQ(margins.scaleY, 98);
    const PrinterCalibration office = CalibrationStore::Load(*config, "Office/2nd floor");
    // Exact comparison is meant: a value such as 101.2 must come back from its text form as the
    // same double.
    EXPECT_EQ(office.offsetX, -1.5);
    EXPECT_EQ(office.scaleX, 101.2);
    // With an unescaped slash, "Office" would be the parent group of "Office/2nd floor". It has to
    // read as a printer never calibrated, which Load reports as the identity.
    EXPECT_TRUE(CalibrationStore::Load(*config, "Office").IsIdentity());
    EXPECT_TRUE(CalibrationStore::Load(*config, "Print to File").IsIdentity());
    EXPECT_EQ(CalibrationStore::LastPrinter(*config), "Office/2nd floor");
    // The group of its own.
    EXPECT_TRUE(config->HasGroup("/PrinterCalibration/Printers/Office%2F2nd%20floor"));
}

TEST_F(CalibrationStoreTest, ResetLeavesNothingStored)
{
    auto config = Open();
    CalibrationStore::Save(*config, "Margins", {3.0, -2.0, 98, 98});
    // Saving the identity is how a calibration is reset: it deletes the printer's group instead of
    // storing neutral numbers.
    CalibrationStore::Save(*config, "Margins", PrinterCalibration{});
    EXPECT_FALSE(config->HasGroup("/PrinterCalibration/Printers/Margins"));
    EXPECT_TRUE(CalibrationStore::Load(*config, "Margins").IsIdentity());
}

// The file as written: reset calibrations leave no empty headings behind, and
// nothing else goes with them.
TEST_F(CalibrationStoreTest, ResetRemovesTheGroupsItEmpties)
{
    auto fileText = [this] {
        wxFFile file(m_path, "r");
        wxString text;
        // An ASSERT cannot be used here, as it returns without a value and this lambda returns a
        // string.
        EXPECT_TRUE(file.IsOpened() && file.ReadAll(&text));
        return text;
    };
    {
        auto config = Open();
        // An entry from outside the calibration, there to show that clearing up empty groups does
        // not reach it.
        config->Write("/history/file1", "/labels/a.lbl");
        CalibrationStore::Save(*config, "Margins", {3.0, -2.0, 98, 98});
        CalibrationStore::Save(*config, "Office", {1.0, 1.0, 99, 99});
        CalibrationStore::Save(*config, "Margins", PrinterCalibration{});
    }
    wxString text = fileText();
    EXPECT_EQ(text.Find("[PrinterCalibration/Printers/Margins]"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("[PrinterCalibration/Printers/Office]"), wxNOT_FOUND) << text;

    {
        auto config = Open();
        // Stored directly in the PrinterCalibration group, so that heading must survive when the
        // last printer's group goes.
        CalibrationStore::SetLastPrinter(*config, "Office");
        CalibrationStore::Save(*config, "Office", PrinterCalibration{});
    }
    text = fileText();
    // Without the closing bracket the search covers the Printers heading as well as that of any
    // printer below it.
    EXPECT_EQ(text.Find("[PrinterCalibration/Printers"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("[PrinterCalibration]"), wxNOT_FOUND) << text; // keeps the last printer
    EXPECT_NE(text.Find("LastPrinter=Office"), wxNOT_FOUND) << text;

    {
        auto config = Open();
        // The false tells wxConfig not to delete the group even if this was its last entry, so
        // removing the emptied groups is left to Save.
        config->DeleteEntry("/PrinterCalibration/LastPrinter", false);
        CalibrationStore::Save(*config, "Margins", {3.0, -2.0, 98, 98});
        CalibrationStore::Save(*config, "Margins", PrinterCalibration{});
    }
    text = fileText();
    EXPECT_EQ(text.Find("PrinterCalibration"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("file1=/labels/a.lbl"), wxNOT_FOUND) << text;
}

TEST_F(CalibrationStoreTest, HandEditedNonsenseIsIgnored)
{
    struct Case
    {
        const char* name;
        const char* scaleX;
    } cases[] = {{"out of range", "250"}, {"not a number", "big"}, {"empty", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto config = Open();
        // A full, valid set goes in first, so the overwritten ScaleX is the only fault. One bad
        // value discards all four: the good offsets of 3.0 and -2.0 are not used either.
        CalibrationStore::Save(*config, "Margins", {3.0, -2.0, 98, 98});
        config->Write("/PrinterCalibration/Printers/Margins/ScaleX", wxString(c.scaleX));
        EXPECT_TRUE(CalibrationStore::Load(*config, "Margins").IsIdentity());
    }
    auto config = Open();
    config->DeleteEntry("/PrinterCalibration/Printers/Margins/ScaleX");
    EXPECT_TRUE(CalibrationStore::Load(*config, "Margins").IsIdentity()); // incomplete
}
// Numbers in C and C++ formatting follow this locale while it lasts.
class ScopedNumericLocale
{
public:
    // With a null name setlocale only asks for the current setting. The answer is copied into a
    // string because a later setlocale call may overwrite the buffer it points to.
    explicit ScopedNumericLocale(const char* name) : m_previous(std::setlocale(LC_NUMERIC, nullptr))
    {
        // A locale that is not installed gives null and leaves the setting unchanged, so tests
        // have to check IsSet before relying on it.
        m_set = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // The locale belongs to the whole process; without this, later tests would run under the one
    // set here.
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    bool IsSet() const { return m_set; }

private:
    std::string m_previous;
    bool m_set = false;
};

// A German desktop writes 1,5 for one and a half; the file must not depend on it.
TEST_F(CalibrationStoreTest, NumbersIgnoreTheLocale)
{
    auto fileText = [this] {
        wxFFile file(m_path, "r");
        wxString text;
        EXPECT_TRUE(file.IsOpened() && file.ReadAll(&text));
        return text;
    };
    {
        ScopedNumericLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.IsSet()) << "locale de_DE.UTF-8 is missing (.ci/install-deps.sh --tests makes it)";
        ASSERT_EQ(wxString::Format("%g", 1.5), "1,5"); // the locale is in force
        {
            // Closed before the German locale ends, so both Save and the writing of the file
            // happen under it.
            auto config = Open();
            CalibrationStore::Save(*config, "Margins", {-1.5, 0.4, 101.2, 99.9});
        }
        const wxString text = fileText();
        // The line end in the search pins the whole number: -1.50000001 would not match.
        EXPECT_NE(text.Find("OffsetX=-1.5\n"), wxNOT_FOUND) << text;
        EXPECT_NE(text.Find("OffsetY=0.4\n"), wxNOT_FOUND) << text;
        EXPECT_NE(text.Find("ScaleX=101.2\n"), wxNOT_FOUND) << text;
        EXPECT_NE(text.Find("ScaleY=99.9\n"), wxNOT_FOUND) << text;

        auto config = Open();
        // Reading under the German locale must take the point as the decimal sign and not stop at
        // it.
        const PrinterCalibration read = CalibrationStore::Load(*config, "Margins");
        EXPECT_EQ(read.offsetX, -1.5);
        EXPECT_EQ(read.offsetY, 0.4);
        EXPECT_EQ(read.scaleX, 101.2);
        EXPECT_EQ(read.scaleY, 99.9);
    }
    // Read back in the C locale, as in a session that sets none.
    auto config = Open();
    const PrinterCalibration read = CalibrationStore::Load(*config, "Margins");
    EXPECT_EQ(read.offsetX, -1.5);
    EXPECT_EQ(read.scaleX, 101.2);
}

// What older versions left in the file under either locale, and hand edits.
TEST_F(CalibrationStoreTest, ReadsNumbersWrittenWithAPointOrAComma)
{
    struct Case
    {
        const char* name;
        // The locale in force while the value is read. Point and comma are each tried under both,
        // since the result may depend on the text alone.
        const char* locale;
        const char* offsetX;
        bool accepted;
        double value;
    } cases[] = {
        {"point, C locale", "C", "-1.5", true, -1.5},
        {"point, German locale", "de_DE.UTF-8", "-1.5", true, -1.5},
        {"comma, C locale", "C", "-1,5", true, -1.5},
        {"comma, German locale", "de_DE.UTF-8", "-1,5", true, -1.5},
        {"whole number", "C", "2", true, 2},
        {"two commas", "C", "1,2,5", false, 0},
        {"comma and point", "de_DE.UTF-8", "1.000,5", false, 0},
        {"trailing text", "C", "1.5mm", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the config, so it is destroyed after it and stays in force for all the
        // config does in this pass.
        ScopedNumericLocale locale(c.locale);
        ASSERT_TRUE(locale.IsSet()) << c.locale << " is missing (.ci/install-deps.sh --tests makes it)";
        auto config = Open();
        // Written as raw text, past Save, to control the exact spelling. The other three entries
        // are needed because an incomplete set reads as the identity.
        config->Write("/PrinterCalibration/Printers/Margins/OffsetX", wxString(c.offsetX));
        config->Write("/PrinterCalibration/Printers/Margins/OffsetY", wxString("0"));
        config->Write("/PrinterCalibration/Printers/Margins/ScaleX", wxString("98"));
        config->Write("/PrinterCalibration/Printers/Margins/ScaleY", wxString("100"));
        const PrinterCalibration read = CalibrationStore::Load(*config, "Margins");
        if (c.accepted)
        {
            EXPECT_EQ(read.offsetX, c.value);
            // 98 differs from the identity's 100, so this shows that the stored set was really
            // taken.
            EXPECT_EQ(read.scaleX, 98);
        }
        else
            EXPECT_TRUE(read.IsIdentity());
    }
}
} // namespace

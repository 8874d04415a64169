/*
 * Checks how points on a card become device pixels counted from the paper's corner. A table of
 * page geometries goes through MapPointsToPrintableArea, where the scale is resolution over 72
 * times the preview's zoom, and the origin is the printable margin put through that same scale and
 * rounded to whole pixels. A single test then follows one card corner back to points on paper, and
 * the last checks how PrintableCorner chooses between the page setup's margins and the printer's.
 */
#include "print/PageMapping.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{
struct MappingCase
{
    const char* name;
    // In order: resolution across and down, page size and context size in pixels, then the
    // printable margins in points. Context over page is the zoom: 298 / 595 turns an 18 pt margin
    // at 72 dpi into 9.02 pixels, expected as 9.
    PageGeometry page;
    PageMapping expected;
};

// A4 is 2480 x 3508 pixels at 300 dpi, 595 x 842 at the preview's 72 dpi.
const MappingCase mappingCases[] = {
    {"printer context at the paper's corner, margins 18 and 36 pt",
     {300, 300, 2480, 3508, 2480, 3508, {18, 36}},
     {300 / 72.0, 300 / 72.0, 75, 150}},
    {"printer context at the printable area's corner",
     {300, 300, 2480, 3508, 2480, 3508, {0, 0}},
     {300 / 72.0, 300 / 72.0, 0, 0}},
    {"1200 dpi, margins 18 pt",
     {1200, 1200, 9921, 14031, 9921, 14031, {18, 18}},
     {1200 / 72.0, 1200 / 72.0, 300, 300}},
    {"unequal resolutions across and down",
     {600, 300, 4960, 3508, 4960, 3508, {18, 36}},
     {600 / 72.0, 300 / 72.0, 150, 150}},
    {"preview at half size",
     {72, 72, 595, 842, 298, 421, {18, 36}},
     {298.0 / 595, 421.0 / 842, 9, 18}},
    {"preview at double size",
     {72, 72, 595, 842, 1190, 1684, {18, 36}},
     {2, 2, 36, 72}},
    {"preview page at the printer's resolution, shown small",
     {1200, 1200, 9917, 14017, 496, 701, {18, 36}},
     {1200 / 72.0 * 496 / 9917, 1200 / 72.0 * 701 / 14017, 15, 30}},
    {"context size unknown: taken as the page's",
     {300, 300, 2480, 3508, 0, 0, {18, 36}},
     {300 / 72.0, 300 / 72.0, 75, 150}},
    {"page size unknown: no zoom",
     {300, 300, 0, 0, 2480, 3508, {18, 36}},
     {300 / 72.0, 300 / 72.0, 75, 150}},
    {"a fraction of a pixel rounds to the nearest",
     {96, 96, 794, 1123, 794, 1123, {17.8, 18.3}},
     {96 / 72.0, 96 / 72.0, 24, 24}},
};

// GoogleTest wants letters, digits and underscores in a parameter name, so "18 pt" becomes
// "18_pt". Names must also be unique, so two cases may not differ in punctuation alone.
std::string Identifier(const char* text)
{
    std::string name;
    for (const char* s = text; *s; ++s)
        name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
    return name;
}

class PageMappingTest : public testing::TestWithParam<MappingCase>
{
};

TEST_P(PageMappingTest, PutsPointZeroAtThePrintableCorner)
{
    const MappingCase& c = GetParam();
    const PageMapping m = MapPointsToPrintableArea(c.page);
    // Scales are quotients and get a tolerance; the origins are whole pixels and must match
    // exactly.
    EXPECT_NEAR(m.scaleX, c.expected.scaleX, 1e-9);
    EXPECT_NEAR(m.scaleY, c.expected.scaleY, 1e-9);
    EXPECT_EQ(m.deviceOriginX, c.expected.deviceOriginX);
    EXPECT_EQ(m.deviceOriginY, c.expected.deviceOriginY);
}

INSTANTIATE_TEST_SUITE_P(Routes, PageMappingTest, testing::ValuesIn(mappingCases),
                         [](const testing::TestParamInfo<MappingCase>& p) { return Identifier(p.param.name); });

// A top-left card's corner (0, 72 points) on a 300 dpi page with margins of 18 and
// 36 points lands 18 and 36 + 72 points from the paper's corner.
TEST(PageMapping, CardCornerLandsAtPrintableCornerPlusItsPosition)
{
    const PageMapping m = MapPointsToPrintableArea({300, 300, 2480, 3508, 2480, 3508, {18, 36}});
    const double pixelsPerPoint = 300 / 72.0;
    EXPECT_NEAR((m.deviceOriginX + 0 * m.scaleX) / pixelsPerPoint, 18.0, 0.5 / pixelsPerPoint);
    // 150 + 72 x 300 / 72 is 450 pixels, or 108 points. Half a pixel, 0.12 points here, allows for
    // the origin's rounding.
    EXPECT_NEAR((m.deviceOriginY + 72 * m.scaleY) / pixelsPerPoint, 108.0, 0.5 / pixelsPerPoint);
}

TEST(PageMapping, PrintableCornerIsThePrintersWheneverItIsKnown)
{
    struct Case
    {
        const char* name;
        PageMargins pageSetup;
        // Empty means the printer's margins are unknown and the page setup stands in; {0, 0} is a
        // real answer and wins. Negative sides become 0 without falling back: {0, -3} gives a top
        // of 0, not the page setup's 10.
        std::optional<PageMargins> printer;
        PageMargins expected;
    } cases[] = {
        {"printer's margins deeper than GTK's page", {18, 18}, PageMargins{18, 36}, {18, 36}},
        // A narrow-margin laser printer under GTK's default quarter inch: its own corner.
        {"printer reaches nearer the edge than GTK's default", {18, 18}, PageMargins{12, 24}, {12, 24}},
        {"Letter on the same kind of printer", {18, 18}, PageMargins{14, 20}, {14, 20}},
        {"no printer margins known: GTK's page setup", {18, 18}, std::nullopt, {18, 18}},
        {"borderless printer", {18, 18}, PageMargins{0, 0}, {0, 0}},
        {"a negative margin is no margin", {-5, 10}, PageMargins{0, -3}, {0, 0}},
        {"negative page setup without a printer", {-5, 10}, std::nullopt, {0, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const PageMargins corner = PrintableCorner(c.pageSetup, c.printer);
        EXPECT_EQ(corner.left, c.expected.left);
        EXPECT_EQ(corner.top, c.expected.top);
    }
}
} // namespace

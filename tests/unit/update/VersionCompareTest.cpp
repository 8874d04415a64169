/*
 * Checks how two version texts are ordered, which texts count as versions at all, and when an
 * update is offered. Tables of pairs go through Compare in both directions, so an answer that
 * depends on the argument order shows up. Compare gives no value as soon as one side is
 * unreadable. IsNewer still has to decide then, and it treats an unreadable installed version
 * differently from an unreadable latest one.
 */
#include "update/VersionCompare.h"

#include <gtest/gtest.h>

namespace
{
// The table of equal versions uses this type too, and there the two names carry no order.
struct Ordered
{
    const char* older;
    const char* newer;
};

// Pairs in which the second version is the newer one, whatever plain text order says.
const Ordered orderedPairs[] = {
    {"4.1.0", "4.1.1"},   {"4.9.0", "4.10.0"}, {"4.1.9", "4.1.10"}, {"4.1", "4.1.0.1"},
    {"3.99.99", "4.0"},   {"4", "4.0.0.1"},    {"0.9", "1"},        {"9", "10"},
    {"4.1.0", "5"},       {"1.2.3", "1.10"},   {"007.1", "7.2"},    {"99999999999999999999", "100000000000000000000"},
};

// As text 4.9.0 comes after 4.10.0, but as numbers 9 is below 10. The pair with 20 and 21 digits
// exceeds 64 bits, so parts must not be squeezed into a machine integer.
TEST(VersionCompare, OrdersPartsAsNumbers)
{
    for (const auto& pair : orderedPairs)
    {
        SCOPED_TRACE(std::string(pair.older) + " < " + pair.newer);
        EXPECT_EQ(VersionCompare::Compare(pair.older, pair.newer), -1);
        EXPECT_EQ(VersionCompare::Compare(pair.newer, pair.older), 1);
        EXPECT_TRUE(VersionCompare::IsNewer(pair.older, pair.newer));
        EXPECT_FALSE(VersionCompare::IsNewer(pair.newer, pair.older));
    }
}

// A missing part counts as zero, so 4 equals 4.0.0.0.
TEST(VersionCompare, MissingPartsAndLeadingZerosCountAsEqual)
{
    const Ordered equalPairs[] = {
        {"4.1", "4.1.0"}, {"4", "4.0.0.0"}, {"4.01.0", "4.1"}, {"04.1.00", "4.1"}, {"4.10.0", "4.10.0"}, {"0", "0.0"},
    };
    for (const auto& pair : equalPairs)
    {
        SCOPED_TRACE(std::string(pair.older) + " == " + pair.newer);
        EXPECT_EQ(VersionCompare::Compare(pair.older, pair.newer), 0);
        EXPECT_EQ(VersionCompare::Compare(pair.newer, pair.older), 0);
        EXPECT_FALSE(VersionCompare::IsNewer(pair.older, pair.newer));
        EXPECT_FALSE(VersionCompare::IsNewer(pair.newer, pair.older));
    }
}

TEST(VersionCompare, AnythingButDotSeparatedDigitsIsNoVersion)
{
    const char* invalid[] = {"",     " ",     "4.1.0 ", " 4.1.0", "4..1", "4.1.",  ".4.1",  "v4.1.0", "4.1.0-beta",
                             "4.1b", "4,1,0", "-4.1",   "+4",     "4. 1", "soon", "<html>", "\xd9\xa4.1"};
    for (const char* text : invalid)
    {
        const wxString version = wxString::FromUTF8(text);
        SCOPED_TRACE(text);
        EXPECT_FALSE(VersionCompare::IsValid(version));
        EXPECT_FALSE(VersionCompare::Compare(version, "4.1.0").has_value());
        EXPECT_FALSE(VersionCompare::Compare("4.1.0", version).has_value());
        // A list naming no readable version never offers an update.
        EXPECT_FALSE(VersionCompare::IsNewer("4.1.0", version));
        // Even the lowest installed version gets no offer.
        EXPECT_FALSE(VersionCompare::IsNewer("0", version));
    }
    for (const char* valid : {"4", "4.1.0", "0", "10.20.30.40"})
        EXPECT_TRUE(VersionCompare::IsValid(valid)) << valid;
}

TEST(VersionCompare, AValidLatestVersionIsNewerThanAnUnreadableInstalledOne)
{
    // A program whose own version could not be read still hears of releases.
    EXPECT_TRUE(VersionCompare::IsNewer("", "4.1.0"));
    // Compare has no value for this pair, so IsNewer must handle it separately.
    EXPECT_TRUE(VersionCompare::IsNewer("unknown", "0.1"));
    EXPECT_FALSE(VersionCompare::IsNewer("", ""));
}
} // namespace

// What a screen reader hears of the editor: read from the desktop's accessibility
// tree of the real program, from outside, as a screen reader reads it.

#include "tests/gui/GuiTest.h"

#include "label/LabelRecord.h"
#include "print/CardHitTest.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using namespace guitest;

TEST(AccessibleNames, EachEntryFieldSaysWhichEntryItIs)
{
    TempDir home;
    const std::string done = home.File("read").utf8_string();
    ScenarioLaunch launch;
    launch.wrapper = {"dbus-run-session", "--", "/usr/bin/python3", QB_TEST_DATA "/../support/accessible_entries.py", done};
    std::string out;
    ASSERT_EQ(RunScenario("accessible-names", home.Path(), {"QB_DONE=" + done}, &out, launch), 0) << out;

    std::vector<std::string> heard;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("entry: ", 0) == 0)
            heard.push_back(line.substr(7));
    ASSERT_EQ(heard.size(), size_t(Entry::Count)) << out;
    for (const char* name : {"Title", "Details", "Front, left list, row 3", "Front, right list, row 18",
                             "Back, left list, row 1", "Back, right list, row 5"})
        EXPECT_EQ(std::count(heard.begin(), heard.end(), name), 1) << name << "\n" << out;

    // Every entry once, by the name the Card View shows for it.
    std::vector<std::string> expected;
    for (int e = 0; e < Entry::Count; ++e)
        expected.push_back(CardHitName({e, CardPart::Row}).utf8_string());
    std::sort(heard.begin(), heard.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
}

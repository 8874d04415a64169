/*
 * Holds the reader of the update list to the framework's own behaviour. The first test passes the
 * same bytes to VersionList and to wxFileConfig and expects the same value, so the framework
 * supplies the expected results. The second test fixes the decoding before that step, with and
 * without a byte order mark.
 */
#include "update/VersionList.h"

#include <cstring>
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

// The list is read as the framework's configuration parser reads its root group.
TEST(VersionList, ReadsTheRootGroupAsTheConfigurationParserDoes)
{
    const char* const lists[] = {
        "quillx=4.2.0",
        "  quillx  =  4.2.0  \n",
        "quillx=\t4.2.0\t",
        "; comment\n# comment\n\n   \nquillx=4.2.0\n",
        "quillx=\"4.2.0\"\n",
        "quillx=\"4.2\".0\n",
        "quillx=\"4.2.0\n",
        "quillx=4\\t2\\n0\\\\\\\"\\x\n",
        "quillx=4.2.0\\",
        "quil\\lx=4.2.0\n",
        "quillx\\=x=4.2.0\nquillx=1\n",
        "quillx=a=b\n",
        "Quillx=4.2.0\nquillx=1.0\n",
        "quillx=4.1\nquillx=4.2\n",
        "quillx=4.2.0\r\nlabelx=1\r\n",
        "labelx=1\rquillx=4.2.0\r",
        "quillx=4.2.0\n[group]\nquillx=9\n",
        "[group]\nquillx=9\n",
        "quillx 4.2.0\nquillx\n",
        "quillx=\n",
        "quillx=4.2.0\n[a/b/c]\nquillx=9\n",
    };
    // Some of these lists are malformed, and the parser's log messages about them would only
    // clutter the output.
    wxLogNull quiet;
    for (const char* list : lists)
    {
        SCOPED_TRACE(list);
        wxString text;
        ASSERT_TRUE(VersionList::Decode(list, &text));
        wxMemoryInputStream stream(list, std::strlen(list));
        wxFileConfig framework(stream, wxConvUTF8);
        // wxFileConfig expands environment variables in values by default, which would make the
        // result depend on the machine.
        framework.SetExpandEnvVars(false);
        // An absent key reads as empty on both sides, as with the list that has quillx only inside
        // a group.
        EXPECT_EQ(VersionList::RootValue(text, "quillx"), framework.Read("quillx", wxString()));
    }
}

TEST(VersionList, DecodesAsTheAutomaticConversionDoes)
{
    const struct
    {
        const char* what;
        // The UTF-16 cases contain zero bytes and so give their length. The digit 1 is written as
        // \x31 because \0 followed by 1 would be read as one octal escape.
        std::string bytes;
        bool decodes;
        const wchar_t* text;
    } cases[] = {
        {"nothing", "", true, L""},
        {"UTF-8", "caf\xC3\xA9", true, L"caf\u00E9"},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", true, L""},
        {"UTF-16 mark alone", "\xFF\xFE", true, L""},
        {"UTF-8 mark", "\xEF\xBB\xBFk=1", true, L"k=1"},
        {"no mark, not UTF-8: ISO 8859-1", "caf\xE9", true, L"caf\u00E9"},
        {"UTF-16 LE", std::string("\xFF\xFEk\0=\0\x31\0", 8), true, L"k=1"},
        {"UTF-16 BE", std::string("\xFE\xFF\0k\0=\0\x31", 8), true, L"k=1"},
        {"UTF-16 LE cut in a character", std::string("\xFF\xFEk\0=", 5), false, L""},
        {"UTF-16 LE with a lone surrogate", std::string("\xFF\xFE\x00\xD8k\0", 6), false, L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Shows that a successful decoding replaces the old text, even with an empty one.
        wxString text = "left over";
        EXPECT_EQ(VersionList::Decode(c.bytes, &text), c.decodes);
        if (c.decodes)
        {
            EXPECT_EQ(text, wxString(c.text));
        }
    }
}

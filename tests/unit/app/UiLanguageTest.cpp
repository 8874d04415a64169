// Which catalogue the environment picks, as gettext would.

#include "app/UiLanguage.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace
{
struct Case
{
    std::map<std::string, std::string> env;
    std::string expected;
};

std::string Choose(const std::map<std::string, std::string>& env)
{
    const std::set<std::string> catalogues = {"de", "fr", "es", "ja", "pt_BR"};
    return ChooseCatalogLanguage(
        [&](const char* name) -> const char* {
            const auto found = env.find(name);
            return found == env.end() ? nullptr : found->second.c_str();
        },
        [&](const std::string& language) { return catalogues.count(language) > 0; });
}
} // namespace

TEST(UiLanguage, TheEnvironmentPicksTheCatalogue)
{
    const Case cases[] = {
        {{}, ""},
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "C.UTF-8"}}, ""},
        {{{"LANG", "POSIX"}}, ""},
        {{{"LANG", "de_DE.UTF-8"}}, "de"},
        {{{"LANG", "de_AT.UTF-8@euro"}}, "de"},
        {{{"LANG", "pt_BR.UTF-8"}}, "pt_BR"},
        {{{"LANG", "pt_PT.UTF-8"}}, ""},         // no catalogue for Portugal, none for "pt"
        {{{"LANG", "en_GB.UTF-8"}}, ""},         // the texts are English already
        {{{"LANG", "nl_NL.UTF-8"}}, ""},         // no Dutch catalogue
        {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
        // Only the first one set counts: gettext never falls back from LC_MESSAGES to LANG.
        {{{"LC_MESSAGES", "nl_NL.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, ""},
        {{{"LC_MESSAGES", "xx"}, {"LANG", "de"}}, ""},
        {{{"LC_ALL", "xx"}, {"LC_MESSAGES", "de_DE.UTF-8"}}, ""},
        {{{"LC_ALL", "es_ES.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "es"},
        {{{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, "ja"}, // set but empty counts as unset
        {{{"LANGUAGE", "ja"}, {"LANG", "de_DE.UTF-8"}}, "ja"},
        {{{"LANGUAGE", "nl:fr:de"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
        {{{"LANGUAGE", "nl::sv"}, {"LANG", "de_DE.UTF-8"}}, "de"}, // falls back to the locale
        {{{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, ""},     // English asked for first
        {{{"LANGUAGE", "de"}, {"LANG", "C"}}, "de"},
        {{{"LANGUAGE", "en"}, {"LC_ALL", "de_DE.UTF-8"}}, ""},
    };
    for (const Case& c : cases)
    {
        std::string env;
        for (const auto& [name, value] : c.env)
            env += name + "=" + value + " ";
        EXPECT_EQ(Choose(c.env), c.expected) << env;
    }
}

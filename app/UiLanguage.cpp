/*
 * Picks the language of the program's texts from environment variables and sets up wxWidgets
 * translations to match. ChooseCatalogLanguage only decides: the environment and the catalogue
 * test are both handed to it as functions. UseTranslations supplies a test that looks for files in
 * the locale folders, such as those from ProgramLocaleDirs, and installs the outcome.
 */
#include "app/UiLanguage.h"

#include <vector>

namespace
{
// "de_DE.UTF-8@euro" -> "de_DE"
std::string WithoutCodeset(const std::string& locale)
{
    // With neither mark in the name, npos makes substr keep all of it.
    return locale.substr(0, locale.find_first_of(".@"));
}

bool IsSourceLanguage(const std::string& name)
{
    // The underscore keeps out other codes that begin the same way, such as "enm".
    return name == "C" || name == "POSIX" || name == "en" || name.rfind("en_", 0) == 0;
}

// Empty parts are kept: "de::fr" gives "de", "" and "fr", and the caller skips the empty one.
std::vector<std::string> Split(const std::string& list, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t end = list.find(separator, start);
        parts.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}
} // namespace

std::string ChooseCatalogLanguage(const EnvironmentLookup& getenv,
                                  const std::function<bool(const std::string& language)>& hasCatalog)
{
    std::vector<std::string> asked;
    if (const char* languages = getenv("LANGUAGE"))
        for (const std::string& language : Split(languages, ':'))
            if (!language.empty())
                asked.push_back(language);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = getenv(name);
        // An empty value counts as unset. The first variable with a value ends the search even if
        // it has no catalogue: LC_ALL=fr hides LANG=de.
        if (value && *value)
        {
            asked.push_back(value);
            break;
        }
    }

    for (const std::string& locale : asked)
    {
        const std::string name = WithoutCodeset(locale);
        // This comes before the catalogue test, so "en:de" ends in English and "de" is not tried.
        if (IsSourceLanguage(name))
            return "";
        if (hasCatalog(name))
            return name;
        // Without an underscore this is the whole name again, and the check below saves asking
        // twice.
        const std::string language = name.substr(0, name.find('_'));
        if (language != name && hasCatalog(language))
            return language;
    }
    return "";
}

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

wxArrayString ProgramLocaleDirs()
{
    // A folder name the locale cannot spell comes back empty: then there is nothing to look in.
    const wxString folder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    wxArrayString dirs;
    if (folder.empty())
        return dirs;
    dirs.Add(folder + "/locale");
    wxFileName prefix = wxFileName::DirName(folder);
    // A program in the root folder has no parent to look under; /opt/x/bin gives
    // /opt/x/share/locale.
    if (prefix.GetDirCount() > 0)
    {
        prefix.RemoveLastDir();
        dirs.Add(prefix.GetPath() + "/share/locale");
    }
    return dirs;
}

bool UseEnvironmentLocale()
{
    return wxUILocale::UseDefault();
}

wxString UseTranslations(const EnvironmentLookup& getenv, const wxArrayString& localeDirs)
{
    const std::string language = ChooseCatalogLanguage(getenv, [&](const std::string& candidate) {
        for (const wxString& dir : localeDirs)
            if (wxFileName::FileExists(dir + "/" + candidate + "/LC_MESSAGES/" + CatalogDomain + ".mo"))
                return true;
        return false;
    });

    auto* translations = new wxTranslations;
    // English is the texts themselves: no catalogue is looked for, whatever the framework's
    // own guess from the environment would be.
    translations->SetLanguage(language.empty() ? wxString("en") : wxString(language));
    // The framework owns the object from here on and deletes the one set before.
    wxTranslations::Set(translations);
    if (language.empty())
        return wxString();
    static wxArrayString known; // the framework keeps every folder it is given
    for (const wxString& dir : localeDirs)
        if (known.Index(dir) == wxNOT_FOUND)
        {
            known.Add(dir);
            wxFileTranslationsLoader::AddCatalogLookupPathPrefix(dir);
        }
    translations->AddStdCatalog();
    translations->AddCatalog(CatalogDomain);
    return language;
}

#pragma once

#include <functional>
#include <string>

// Which language the program's texts are shown in, from the user's environment as gettext reads it:
// each language of LANGUAGE (a colon-separated list) in turn, then the first of LC_ALL, LC_MESSAGES
// and LANG that is set. A locale name is tried whole without its code set and modifier
// ("pt_BR.UTF-8@euro" as "pt_BR"), then by its language alone ("pt").
//
// Answers the first language that `hasCatalog` accepts, or "" for the program's own English:
// when a C, POSIX or English locale comes first, or no language asked for has a catalogue.
using EnvironmentLookup = std::function<const char*(const char* name)>;
std::string ChooseCatalogLanguage(const EnvironmentLookup& getenv,
                                  const std::function<bool(const std::string& language)>& hasCatalog);

#include <wx/arrstr.h>
#include <wx/string.h>

// The program's message catalogue domain: <dir>/<language>/LC_MESSAGES/quillbox.mo.
constexpr const char* CatalogDomain = "quillbox";

// The folders the catalogues are looked for in: "locale" beside the executable (the build
// folder) and share/locale of the prefix it is installed under.
wxArrayString ProgramLocaleDirs();

// Sets the C library's locale from the environment, as every GTK program does: GTK's own
// texts (the file chooser, stock buttons), number formats shown to the user and the input
// method follow it. Files and settings are written without it (C numbers). False where the
// environment names a locale that is not installed: then everything stays as in "C".
bool UseEnvironmentLocale();

// Sets up the framework's translations for the language the environment asks for, from the
// catalogues in `localeDirs` (the framework's own catalogue too, where one is installed).
// Answers the language taken, "" for English: then every text shows as the program writes it.
wxString UseTranslations(const EnvironmentLookup& getenv, const wxArrayString& localeDirs);

// The program in German, French, Spanish and Japanese: the catalogues load from where the
// program runs, menus and dialogs show them, accelerators stay apart within each menu,
// translated texts fit their dialogs, and label files are the same bytes in every language.

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"

#include "app/About.h"
#include "app/RecoverLabelsDialog.h"
#include "app/UiLanguage.h"
#include "editor/FontStyleDialog.h"
#include "editor/LabelMenus.h"
#include "pictures/labelOptions.h"
#include "print/PrintSheetDialog.h"
#include "print/PrinterCalibrationDialog.h"
#include "lookup/AlbumLookupDialog.h"
#include "lookup/LookupClient.h"
#include "tracks/TrackImportDialog.h"
#include "update/UpdateChecker.h"
#include "update/Updateavailable.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fileconf.h>
#include <wx/hyperlink.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

using namespace guitest;

namespace
{
// English is not listed here. Tests that cover it insert "" at the front of a copy, which
// InLanguage turns into no LANGUAGE setting at all, and failure messages then print "en" for it.
const std::vector<std::string> Languages = {"de", "fr", "es", "ja"};

// Sets the program's texts up as at start-up with LANGUAGE set to `language` ("" for none),
// and back to English at the end of the scope.
class InLanguage
{
public:
    explicit InLanguage(std::string language) : m_language(std::move(language))
    {
        // The lambda stands in for the environment. It answers LANGUAGE alone and reports every
        // other variable as unset, so the locale settings of the machine running the tests cannot
        // decide the language. The pointer it returns points into m_language, which the
        // initializer list has filled before this call.
        taken = UseTranslations(
            [this](const char* name) -> const char* {
                return std::string(name) == "LANGUAGE" && !m_language.empty() ? m_language.c_str() : nullptr;
            },
            ProgramLocaleDirs());
    }
    ~InLanguage()
    {
        UseTranslations([](const char*) -> const char* { return nullptr; }, ProgramLocaleDirs());
    }

    // What UseTranslations returned for this language. The first test expects it to equal the
    // requested language, and "" for English.
    wxString taken;

private:
    std::string m_language;
};

// The access letter of a menu text ("&Datei" -> 'd', "ファイル(&F)" -> 'f'), 0 for none.
wxUniChar Mnemonic(const wxString& label)
{
    // Menu texts carry their accelerator after a tab, so "&New\tCtrl+N" is searched as "&New"
    // only.
    const wxString text = label.BeforeFirst('\t');
    // The bound i + 1 < size keeps text[i + 1] in range. An empty text never enters the loop, and
    // a lone '&' at the very end marks nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&')
        {
            // Lower case makes "&F" and "&f" count as the same letter, as they are for the
            // keyboard.
            if (text[i + 1] != '&')
                return wxString(text[i + 1]).Lower()[0];
            // "&&" is a literal ampersand, so both characters are passed over. Without this step
            // the second '&' of "A && B" would be read as a marker and the space after it returned
            // as the access letter.
            ++i;
        }
    return 0;
}

// Every menu text without an access letter, and every access letter used twice in one
// menu (or among the menu titles).
std::vector<std::string> AccessLetterFaults(wxMenuBar* bar)
{
    // Gathers the faults of the whole bar instead of stopping at the first, so one run shows
    // everything a translator has to change.
    std::vector<std::string> found;
    const auto check = [&](const std::vector<wxString>& labels, const wxString& where) {
        std::map<wxUniChar, wxString> seen;
        for (const wxString& label : labels)
        {
            const wxUniChar letter = Mnemonic(label);
            // A text without a letter is reported and kept out of the map. Otherwise all such
            // texts would also clash with each other under the key 0.
            if (!letter)
            {
                found.push_back((where + ": \"" + label + "\" has no access letter").utf8_string());
                continue;
            }
            // emplace leaves an existing entry alone, so `at` is then the earlier label with this
            // letter. Three items sharing 'n' give two faults, each naming the first item.
            const auto [at, fresh] = seen.emplace(letter, label);
            if (!fresh)
                found.push_back((where + ": \"" + at->second + "\" and \"" + label + "\"").utf8_string());
        }
    };
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    {
        // The titles are gathered along the way and checked as a group of their own after the
        // loop, because a title competes only with other titles. Items are compared within their
        // own menu; the contents of submenus are not visited.
        titles.push_back(bar->GetMenuLabel(i));
        std::vector<wxString> items;
        for (const wxMenuItem* item : bar->GetMenu(i)->GetMenuItems())
            if (!item->IsSeparator())
                items.push_back(item->GetItemLabel());
        check(items, bar->GetMenuLabel(i));
    }
    check(titles, "menu bar");
    return found;
}

// Each text-bearing control of `dialog` gets at least its best size and lies inside the
// dialog's client area, so no text is cut off.
void ExpectTextsFit(wxWindow* dialog, const std::string& what)
{
    const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
    // A std::function, because the lambda has to call itself by name to descend into nested
    // panels.
    std::function<void(wxWindow*)> visit = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren())
        {
            // Skipping here leaves out the whole subtree: hidden controls have no visible text to
            // cut off, and a top-level child has a client area of its own.
            if (child->IsTopLevel() || !child->IsShown())
                continue;
            // wxDynamicCast also accepts derived classes. Other controls, such as entry fields and
            // lists, are not measured, but their children are still visited.
            const bool text = wxDynamicCast(child, wxStaticText) || wxDynamicCast(child, wxButton) ||
                              wxDynamicCast(child, wxCheckBox) || wxDynamicCast(child, wxRadioButton) ||
                              wxDynamicCast(child, wxHyperlinkCtrl);
            if (text)
            {
                const wxSize best = child->GetBestSize();
                const wxSize size = child->GetSize();
                // A control may sit inside a panel, where its own position is relative to that
                // panel. Going through screen coordinates gives the position relative to the
                // dialog, which `client` is measured in.
                const wxRect rect(dialog->ScreenToClient(child->GetScreenPosition()), size);
                const std::string name = what + ": \"" + child->GetLabel().utf8_string() + "\"";
                EXPECT_GE(size.x, best.x) << name;
                EXPECT_GE(size.y, best.y) << name;
                EXPECT_TRUE(client.Contains(rect))
                    << name << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                    << " outside " << client.width << "x" << client.height;
            }
            visit(child);
        }
    };
    visit(dialog);
}

// Builds each of the program's dialogs as its command does, without showing it modally.
std::vector<std::pair<std::string, std::function<wxDialog*()>>> Dialogs(wxConfigBase& config,
                                                                        const std::vector<SheetLabel>& sheet)
{
    // Each name is also the English caption: the test looks up its translation and compares it
    // with the dialog's title, so it must match the source text exactly. The entries are
    // factories, so the texts are looked up when a dialog is built, in the language set at that
    // time. Those that capture `config` and `sheet` hold references, so both must outlive the
    // list.
    return {
        {"About", [] { return new About(Frame()); }},
        {"Options",
         [] {
             auto* dialog = new labelOptions;
             dialog->Create(Frame(), 10075, _("Options"), wxDefaultPosition, wxSize(450, 450),
                            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
             return dialog;
         }},
        {"Update available", [] { return new Updateavailable(Frame()); }},
        {"Printer calibration", [&config] { return new PrinterCalibrationDialog(Frame(), config); }},
        {"Font", [] { return new FontStyleDialog(Frame(), FieldStyle()); }},
        {"Import Track List",
         [] {
             auto* dialog = new TrackImportDialog;
             dialog->SetTracks({{"Song", "Band", "Album", 1, 1, 225000, ""}});
             dialog->SetAlbumArt("\xFF\xD8\xFF\xE0 album art", true);
             dialog->Create(Frame(), wxID_ANY, _("Import Track List"));
             return dialog;
         }},
        {"Look Up Album",
         [] {
             // Static, so that the client outlasts this lambda and the dialog built with it. It is
             // made on the first call and shared by the dialogs of all languages.
             static LookupClient client("Quillbox", 1);
             return new AlbumLookupDialog(Frame(), client, "http://127.0.0.1:9", "http://127.0.0.1:9", "/nowhere",
                                          FrontRows());
         }},
        {"Print Sheet", [&sheet] { return new PrintSheetDialog(Frame(), sheet, 0, wxPrintData(), nullptr); }},
        {"Recover Labels",
         [] {
             // Two differing entries, one with just a title and one readable, changed on disk and
             // with a file name and time, so the dialog is measured with both.
             FoundSnapshot damaged, changed;
             damaged.info.title = "Mixtape";
             changed.readable = changed.changedOnDisk = true;
             changed.info.file = "/home/someone/Tapes/Road Trip.lbl";
             changed.info.changedMs = 1797292800000;
             return new RecoverLabelsDialog(Frame(), {damaged, changed});
         }},
    };
}
} // namespace

TEST(Translations, EachLanguageLoadsAndTheMenusSpeakIt)
{
    // Indexes 0 to 4 are compared with the menu titles and index 5 with the first item of menu 0.
    const std::map<std::string, std::vector<const char*>> expected = {
        // menu titles, then the first item of the File menu
        {"", {"&File", "&Edit", "F&ormat", "O&ptions", "&Help", "&New"}},
        {"de", {"&Datei", "&Bearbeiten", "F&ormat", "O&ptionen", "&Hilfe", "&Neu"}},
        {"fr", {"&Fichier", "É&dition", "F&ormat", "O&ptions", "&Aide", "&Nouveau"}},
        {"es", {"&Archivo", "&Editar", "F&ormato", "O&pciones", "A&yuda", "&Nuevo"}},
        {"ja", {"ファイル(&F)", "編集(&E)", "書式(&O)", "オプション(&P)", "ヘルプ(&H)", "新規(&N)"}},
    };
    for (const auto& [language, texts] : expected)
    {
        // Declared before the bar, so the bar is built in this language and is gone again before
        // English is restored.
        InLanguage in(language);
        EXPECT_EQ(in.taken, language);
        std::unique_ptr<wxMenuBar> bar(BuildLabelMenuBar(MenuBarKind::Editor, nullptr, nullptr));
        // An assertion rather than an expectation, because the loop below asks for the labels of
        // menus 0 to 4.
        ASSERT_EQ(bar->GetMenuCount(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(bar->GetMenuLabel(i), wxString::FromUTF8(texts[i])) << language;
        EXPECT_EQ(bar->GetMenu(0)->FindItemByPosition(0)->GetItemLabel(), wxString::FromUTF8(texts[5])) << language;
        // A help text of the menu table.
        const wxString help = LabelMenuHelp(bar.get(), wxID_NEW);
        // Compares two truth values: the help must be the English text when no language is set,
        // and must differ from it in every other language.
        EXPECT_EQ(help == "New Project", language.empty()) << language << ": " << help;
    }
}

TEST(Translations, EveryMenuItemHasAnAccessLetterOfItsOwnWithinItsMenu)
{
    std::vector<std::string> languages = Languages;
    languages.insert(languages.begin(), "");
    for (const std::string& language : languages)
    {
        InLanguage in(language);
        for (const MenuBarKind kind : {MenuBarKind::MainFrame, MenuBarKind::Editor})
        {
            std::unique_ptr<wxMenuBar> bar(BuildLabelMenuBar(kind, nullptr, nullptr));
            for (const std::string& fault : AccessLetterFaults(bar.get()))
                ADD_FAILURE() << (language.empty() ? "en" : language) << ": " << fault;
        }
    }
}

// The update check's failures and the label reader's message speak every language; in
// English they read as they always have.
TEST(Translations, MessagesOnceLeftInEnglishAreTranslated)
{
    // Maps each combined message to the language that produced it, so that a repeated one can be
    // detected.
    std::map<std::string, std::string> seen;
    std::vector<std::string> languages = Languages;
    languages.insert(languages.begin(), "");
    for (const std::string& language : languages)
    {
        InLanguage in(language);
        UpdateChecker checker("4.1.0");
        // The ftp scheme makes the check fail on the address itself, which yields the failure
        // message this test wants to read.
        EXPECT_FALSE(checker.CheckForUpdate(wxURL("ftp://updates.example/versions.txt"), "quillx"));
        const wxString message = checker.GetFailureMessage() + "|" + _("This is not a correct Cassette Label.") +
                                 "|" + _("Version: ");
        if (language.empty())
            EXPECT_EQ(message, "The update check failed: the address of the version list is not a valid http or "
                               "https address.|This is not a correct Cassette Label.|Version: ");
        else
            EXPECT_EQ(message.find("The update check failed"), wxString::npos) << language << ": " << message;
        // The insertion fails if an earlier language gave the same text, for instance when all
        // three parts stayed in English.
        EXPECT_TRUE(seen.emplace(message.utf8_string(), language).second) << language << ": " << message;
    }
}

TEST(Translations, EveryDialogFitsItsTextsInEveryLanguage)
{
    TempDir dir;
    // Settings go to this one file in the temporary directory, not to the user's own. The config
    // is declared after `dir`, so it is destroyed, and writes out what is pending, while the
    // directory still exists.
    wxFileConfig config("", "", dir.File("config.ini"), "", wxCONFIG_USE_LOCAL_FILE);
    // Print Sheet offers the one card and names the full-sheet label it leaves out.
    LabelDocument* card = NewLabel();
    LabelDocument* poster = NewLabel();
    ASSERT_TRUE(card && poster);
    LabelSetup::Layout(poster, [&](LayoutOptions& l) { l.fullSheet = true; });
    // The sheet refers to the two open documents, so they are closed only after the last dialog
    // has been destroyed.
    const std::vector<SheetLabel> sheet{{"Mixtape", card, nullptr}, {"Poster", poster, nullptr}};
    std::vector<std::string> languages = Languages;
    languages.insert(languages.begin(), "");
    for (const std::string& language : languages)
    {
        InLanguage in(language);
        for (const auto& [name, make] : Dialogs(config, sheet))
        {
            wxDialog* dialog = make();
            dialog->Show();
            // The window manager gives the dialog its size a moment after it shows.
            WaitFor([&] {
                // Measuring too early would compare the texts with a provisional size, so this
                // waits until the client area covers the minimum the sizer asks for.
                const wxSize need = dialog->GetSizer()->CalcMin(), have = dialog->GetClientSize();
                return dialog->IsShownOnScreen() && have.x >= need.x && have.y >= need.y;
            });
            Pump(30);
            EXPECT_EQ(dialog->GetTitle(), wxGetTranslation(name)) << language << ": the caption";
            ExpectTextsFit(dialog, (language.empty() ? "en" : language) + " " + name);
            // Destroying a top-level window is deferred to the event loop. The short pump
            // afterwards lets it happen before the next dialog is built.
            dialog->Destroy();
            Pump(10);
        }
    }
    CloseAllLabels();
}

TEST(Translations, TheRealProgramStartsInTheLanguageOfItsEnvironment)
{
    TempDir home;
    const struct
    {
        // Variables set to nothing count as unset, which also overrides values inherited from the
        // test machine. The cases follow the order of precedence: LANGUAGE decides first, then
        // LC_MESSAGES is used when LANGUAGE and LC_ALL are empty, then the C locale gives English.
        // The last case names a language without a catalogue, which falls back to English.
        std::vector<std::string> env;
        const char* fileMenu;
    } cases[] = {
        {{"LANGUAGE=de", "LC_ALL=", "LANG=de_DE.UTF-8"}, "menu: &Datei"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=ja_JP.UTF-8"}, "menu: ファイル(&F)"},
        {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C"}, "menu: &File"},
        {{"LANGUAGE=nl", "LC_ALL=", "LC_MESSAGES=", "LANG=nl_NL.UTF-8"}, "menu: &File"},
    };
    for (const auto& c : cases)
    {
        std::string out;
        ASSERT_EQ(RunScenario("menus", home.Path(), c.env, &out), 0) << out;
        EXPECT_NE(out.find(c.fileMenu), std::string::npos) << c.env[0] << "\n" << out;
    }
}

// The toolkit speaks the environment's language too (GTK's own texts and the framework's
// stock buttons), shown numbers take its decimal comma, and a label saved there is the
// same bytes as in the C locale.
TEST(Translations, TheToolkitSpeaksTheLanguageOfTheEnvironmentAndFilesDoNot)
{
    TempDir home;
    const std::vector<std::string> english = {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LC_NUMERIC=", "LANG=C",
                                              "QB_SAVE_AS=" + home.File("c.lbl").utf8_string()};
    // Differs from the English run in language and in target file, so both saved labels remain for
    // the comparison at the end.
    const std::vector<std::string> german = {"LANGUAGE=de", "LC_ALL=", "LC_MESSAGES=", "LC_NUMERIC=",
                                             "LANG=de_DE.UTF-8", "QB_SAVE_AS=" + home.File("de.lbl").utf8_string()};
    std::string out;
    ASSERT_EQ(RunScenario("toolkit-texts", home.Path(), english, &out), 0) << out;
    // Each expected line includes its line break, so "saved: 1" cannot match a longer number. The
    // access letter is marked with "_" in GTK's texts and "&" in the framework's.
    for (const char* line : {"gtk cancel: _Cancel\n", "stock cancel: &Cancel\n", "save question no: _No\n",
                             "shown number: 99.5\n", "saved: 1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    ASSERT_EQ(RunScenario("toolkit-texts", home.Path(), german, &out), 0) << out;
    // The numeric line shows that the German number format really is in force. Without it, equal
    // files would say nothing about the decimal comma.
    for (const char* line : {"numeric: de_DE.UTF-8\n", "gtk cancel: _Abbrechen\n", "stock cancel: &Abbrechen\n",
                             "save question no: _Nein\n", "shown number: 99,5\n", "saved: 1\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
    const std::string c = ReadFile(home.File("c.lbl"));
    // The comma here belongs to the label's text and must survive as typed, while the point size
    // below is a number written by the program.
    EXPECT_NE(c.find("Summer 1,5"), std::string::npos) << c;
    EXPECT_NE(c.find("ptsize=\"11\""), std::string::npos) << c;
    EXPECT_EQ(ReadFile(home.File("de.lbl")), c);
}

TEST(Translations, ALabelIsTheSameBytesInEveryLanguage)
{
    TempDir dir;
    std::vector<std::string> languages = Languages;
    // English has to come first: its bytes are the reference that each later pass compares with.
    languages.insert(languages.begin(), "");
    std::string english;
    for (const std::string& language : languages)
    {
        InLanguage in(language);
        LabelDocument* doc = NewLabel();
        ASSERT_NE(doc, nullptr);
        MDIChild* frame = EditorOf(doc);
        EntryField* field = frame->Field(Entry::FrontLeft(0));
        FocusField(field);
        wxUIActionSimulator sim;
        sim.Text("Side A 3:45");
        // Simulated keys reach the field through the event loop. The formatting commands must wait
        // until the whole text has arrived, or the languages could differ by timing alone.
        WaitFor([&] { return field->GetValue() == "Side A 3:45"; });
        Command(frame, wxID_BOLD);
        Command(frame, wxID_JUSTIFY_RIGHT);
        Command(frame, Cmd::TopRight);
        const wxString path = dir.File("label-" + (language.empty() ? std::string("en") : language) + ".lbl");
        // Saving opens a file dialog, which is answered with a path of this language's own, so no
        // pass overwrites another's file.
        wxTEST_DIALOG(Command(frame, wxID_SAVEAS), AnswerFileDialog(path));
        Pump(30);
        CloseAllLabels();
        const std::string bytes = ReadFile(path);
        // Stops on an empty read, since two files that were both missing or empty would otherwise
        // compare as equal.
        ASSERT_FALSE(bytes.empty()) << language;
        if (language.empty())
            english = bytes;
        else
            EXPECT_EQ(bytes, english) << language;
    }
}

// The application shell: start-up, the main frame's menus, toolbar and status bar,
// the colour table, Remove, the splash and the recent-file list across runs.

#include "tests/gui/EditorFixture.h"

#include "label/LabelFile.h"
#include "label/SafeFile.h"

#include <algorithm>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <sstream>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/splash.h>
#include <wx/stockitem.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/toolbar.h>
#include <wx/print.h>
#include <wx/uiaction.h>

using namespace guitest;

namespace
{
// One expected menu item. Rows of the same menu must stand in the order the menu shows them,
// because the test walks each menu with a cursor of its own. For a separator the test reads
// nothing but the menu index and the null label, so the other fields of such a row are fillers.
struct MenuRow
{
    // Index into the menu bar, 0 for File to 4 for Help. It also indexes the arrays of five in the
    // test, so a sixth menu means enlarging those as well.
    int menu;
    // The full label with its & mnemonic and, after a tab, the shortcut text, because the
    // comparison uses GetItemLabel, which returns both.
    const char* label; // nullptr: separator
    int id;
    const char* help;
    // Whether the item carries a bitmap. The picture itself is not compared.
    bool picture;
    wxItemKind kind;
    bool enabled; // at start, with no label open
};

// The main frame's menu bar as the user sees it with no label open.
const MenuRow mainMenuRows[] = {
    {0, "&New", wxID_NEW, "New Project", true, wxITEM_NORMAL, true},
    {0, "&Open...", wxID_OPEN, "Open existing label design", true, wxITEM_NORMAL, true},
    {0, "&Save\tCtrl+S", wxID_SAVE, "Save Label", true, wxITEM_NORMAL, false},
    {0, "Save &As...", wxID_SAVEAS, "Save Label as new name", true, wxITEM_NORMAL, false},
    {0, "Close A&ll", wxID_CLOSE_ALL, "Close All Labels", false, wxITEM_NORMAL, false},
    {0, "&Remove...", wxID_REMOVE, "Delete existing label design", true, wxITEM_NORMAL, true},
    {0, "&Print...", wxID_PRINT, "Print the selected label", true, wxITEM_NORMAL, false},
    {0, "Print Pre&view...", wxID_PREVIEW, "Print-preview the current file.", true, wxITEM_NORMAL, false},
    {0, "&Export as PDF...", 10090, "Save the label's page as a PDF file", false, wxITEM_NORMAL, false},
    {0, "Export &for Print Shop...", 10112,
     "Save the card with bleed, crop and fold marks as a PDF for a print shop", false, wxITEM_NORMAL, false},
    {0, "Export as I&mage...", 10113, "Save the card as a PNG picture", false, wxITEM_NORMAL, false},
    {0, "Print S&heet...", 10093, "Print or export up to four open labels on one sheet", false, wxITEM_NORMAL,
     false},
    {0, "&Import Track List...", 10092,
     "Fill the front track lists from a playlist, a CUE sheet, a text file or audio files", false, wxITEM_NORMAL,
     false},
    // Looking an album up needs no label: the fill makes one when none is open.
    {0, "Look &Up Album...", 10140, "Fill the label from an album found on MusicBrainz, with its cover", false,
     wxITEM_NORMAL, true},
    {0, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {0, "E&xit...", wxID_EXIT, "Leave program", true, wxITEM_NORMAL, true},
    {1, "Cu&t", wxID_CUT, "Remove entry to the clipboard", true, wxITEM_NORMAL, false},
    {1, "&Copy", wxID_COPY, "Copy entry to the clipboard", true, wxITEM_NORMAL, false},
    {1, "&Paste", wxID_PASTE, "Paste clipboard to entry", true, wxITEM_NORMAL, false},
    {1, "&Move up", wxID_UP, "Delete entry and move following entries up", true, wxITEM_NORMAL, false},
    {1, "Move &Down", wxID_DOWN, "Move all entries down", true, wxITEM_NORMAL, false},
    {1, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {1, "&Undo\tCtrl+Z", wxID_UNDO, "Undo the last change", false, wxITEM_NORMAL, false},
    {1, "&Redo\tCtrl+Shift+Z", wxID_REDO, "Redo the last change undone", false, wxITEM_NORMAL, false},
    {2, "&Font", 10076, "", true, wxITEM_NORMAL, false},
    {2, "&Bold", wxID_BOLD, "", true, wxITEM_NORMAL, false},
    {2, "&Italic", wxID_ITALIC, "", true, wxITEM_NORMAL, false},
    {2, "&Underline", wxID_UNDERLINE, "", true, wxITEM_NORMAL, false},
    {2, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {2, "Align &Left", wxID_JUSTIFY_LEFT, "", true, wxITEM_NORMAL, false},
    {2, "Align &Centre", wxID_JUSTIFY_CENTER, "", true, wxITEM_NORMAL, false},
    {2, "Align &Right", wxID_JUSTIFY_RIGHT, "", true, wxITEM_NORMAL, false},
    {2, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {2, "Fit Long &Entries", 10130, "Print an entry wider than its box smaller, and cut it if it still does not fit",
     false, wxITEM_NORMAL, false},
    {2, "&Keep Picture Proportions", 10131,
     "Fill each picture's place at the picture's own proportions, cropped instead of stretched", false, wxITEM_NORMAL,
     false},
    {2, "&Print Footer", 10132, "Print the version and credit line under the card", false, wxITEM_NORMAL, false},
    {2, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {2, "&Apply Style to List", 10133, "Give the focused entry's font, colour and alignment to every entry of its list",
     false, wxITEM_NORMAL, false},
    {2, "Apply Style to All &Tracks", 10134,
     "Give the focused entry's font, colour and alignment to all 72 track entries", false, wxITEM_NORMAL, false},
    {3, "&Full Sheet", 10078, "Select full size back of label", false, wxITEM_CHECK, false},
    {3, "&DAT Label", 10083, "Select DAT Label size", false, wxITEM_NORMAL, false},
    {3, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {3, "&Top Left", 10074, "", true, wxITEM_NORMAL, false},
    {3, "Top &Right", 10079, "", true, wxITEM_NORMAL, false},
    {3, "&Bottom Left", 10080, "", true, wxITEM_NORMAL, false},
    {3, "B&ottom Right", 10081, "", true, wxITEM_NORMAL, false},
    {3, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {3, "&Printer calibration...", 10091, "Correct where and how large a printer prints", false, wxITEM_NORMAL, true},
    // A window of its own, usable without a label.
    {3, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {3, "Card &View\tF8", 10120, "Show or hide the live view of the label's card", false, wxITEM_CHECK, true},
    {3, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {3, "&Check Label...", 10135, "List what would spoil the printed card", false, wxITEM_NORMAL, false},
    {4, "&About...", wxID_ABOUT, "", true, wxITEM_NORMAL, true},
    {4, nullptr, 0, "", false, wxITEM_SEPARATOR, true},
    {4, "Check for &updates", 10001, "Check the web for new version of this program.", false, wxITEM_NORMAL, true},
};

// One expected tool, matched by position: row n is compared with the tool at position n,
// separators included. Adding a tool to the toolbar therefore means inserting its row at the same
// place here.
struct ToolRow
{
    int id; // 0: separator
    const char* help;
    // Exact size of the tool's normal bitmap in pixels, so replacing a 16 by 15 picture with a 16
    // by 16 one fails the test until the row is changed too.
    wxSize size;
    bool enabled; // at start
};

// The first row is a separator because the toolbar begins with one. The table has 19 rows, four of
// them separators, and the toolbar has to report the same number of tools.
const ToolRow toolRows[] = {
    {0, "", {}, true},
    {wxID_NEW, "New Label", {16, 15}, true},
    {wxID_OPEN, "Open existing label", {16, 15}, true},
    {wxID_CLOSE, "Close label", {16, 16}, false},
    {wxID_SAVE, "Save label", {16, 15}, false},
    {wxID_SAVEAS, "Save label with new name", {16, 15}, false},
    {wxID_PRINT, "Print the label", {16, 15}, false},
    {wxID_PREVIEW, "Print Preview", {16, 15}, false},
    {0, "", {}, true},
    {wxID_CUT, "Remove entry to clipboard", {16, 15}, false},
    {wxID_COPY, "Copy entry to clipboard", {16, 15}, false},
    {wxID_PASTE, "Paste clipboard to entry", {16, 15}, false},
    {wxID_UP, "Delete entry and move following entries up", {16, 15}, false},
    {wxID_DOWN, "Move all entries down", {16, 15}, false},
    {0, "", {}, true},
    {wxID_PROPERTIES, "Select Background Images", {16, 16}, false},
    {0, "", {}, true},
    {wxID_ABOUT, "About", {16, 15}, true},
    {wxID_EXIT, "Close program", {16, 15}, true},
};
} // namespace

// Checks the frame that the test program already has running. Numeric ids and window names are
// compared literally, so changing one in the program means changing it here.
TEST(MainFrame, WindowsHaveTheirIdentifiersNamesAndSizes)
{
    MainWindow* frame = Frame();
    EXPECT_EQ(frame->GetTitle(), "Quillbox");
    EXPECT_EQ(frame->GetId(), MainWindow::FrameId);
    EXPECT_EQ(frame->GetName(), "frame");
    // The window manager gives it its size a moment after showing it.
    EXPECT_TRUE(WaitFor([&] { return frame->GetSize() == wxSize(800, 600); })) << frame->GetSize().x << "x"
                                                                                << frame->GetSize().y;
    EXPECT_TRUE(frame->GetIcon().IsOk());
    EXPECT_EQ(frame->GetIcon().GetWidth(), 32);

    wxToolBar* toolbar = frame->GetToolBar();
    // Fatal, because the lines below dereference the pointer; the same goes for the status bar.
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetId(), 10086);
    EXPECT_EQ(toolbar->GetName(), "toolbar");

    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetId(), MainWindow::StatusBarId);
    EXPECT_EQ(status->GetName(), "statusBar");
    ASSERT_EQ(status->GetFieldsCount(), 2);
    wxRect first, second;
    status->GetFieldRect(0, first);
    status->GetFieldRect(1, second);
    // The first field takes two thirds of the bar. The cast keeps the fraction: widths of 519 and
    // 260 give 1.996 and pass, where integer division would give 1. With 260 for the second field,
    // a first field of 550 gives 2.12 and fails.
    EXPECT_NEAR(double(first.width) / second.width, 2.0, 0.1);
}

TEST(MainFrame, MenusMatchTheTableWithNothingOpen)
{
    Pump(50);
    // The enabled state of an item is brought up to date by update events, not at the moment the
    // program's state changes. Without this call the comparison with the enabled column could read
    // old values.
    Frame()->DoMenuUpdates(); // as when the user opens the menus
    wxMenuBar* bar = Frame()->GetMenuBar();
    // Fatal, because the loops below fetch menus 0 to 4 by index.
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    const char* titles[] = {"&File", "&Edit", "F&ormat", "O&ptions", "&Help"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

    // The linked item lists are copied into vectors so that they can be indexed and their lengths
    // compared. The menus go on owning the items.
    std::vector<const wxMenuItem*> items[5];
    for (int m = 0; m < 5; ++m)
        for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
            items[m].push_back(item);

    // Next unread item of each menu. The first File row reads items[0][0] and moves next[0] to 1,
    // while next[1] stays 0 until the first Edit row comes.
    size_t next[5] = {};
    for (const MenuRow& row : mainMenuRows)
    {
        SCOPED_TRACE(row.label ? row.label : "separator");
        // A menu with fewer items than the table ends the test here instead of being read past its
        // end.
        ASSERT_LT(next[row.menu], items[row.menu].size());
        const wxMenuItem* item = items[row.menu][next[row.menu]++];
        // Has to come before the label comparison, since a separator's row has a null label and no
        // meaningful id or help.
        if (!row.label)
        {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        EXPECT_EQ(item->GetItemLabel(), row.label);
        EXPECT_EQ(item->GetId(), row.id);
        // The framework gives About its stock help text whatever the item was given.
        EXPECT_EQ(item->GetHelp(), row.id == wxID_ABOUT ? wxGetStockHelpString(wxID_ABOUT) : wxString(row.help));
        EXPECT_EQ(item->GetBitmap().IsOk(), row.picture);
        EXPECT_EQ(item->GetKind(), row.kind);
        EXPECT_EQ(item->IsEnabled(), row.enabled);
        // GetAccel hands over a newly allocated entry, or null when the item has no shortcut. The
        // pointer frees it at the end of each round.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        // Shortcuts that use modifiers, looked up by item id. Card View's plain F8 is handled in
        // its own branch, and an item found in neither place must have no shortcut at all. A new
        // shortcut in the program therefore needs an entry here as well as the text in its label.
        const struct
        {
            int id, flags, key;
        } accels[] = {{wxID_SAVE, wxACCEL_CTRL, 'S'},
                      {wxID_UNDO, wxACCEL_CTRL, 'Z'},
                      {wxID_REDO, wxACCEL_CTRL | wxACCEL_SHIFT, 'Z'}};
        const auto expected =
            std::find_if(std::begin(accels), std::end(accels), [&](const auto& a) { return a.id == row.id; });
        if (expected != std::end(accels))
        {
            // Fatal, since the entry is dereferenced next. For Redo the flags must be exactly Ctrl
            // plus Shift, which is what tells it from Undo on the same key.
            ASSERT_TRUE(accel);
            EXPECT_EQ(accel->GetFlags(), expected->flags);
            EXPECT_EQ(accel->GetKeyCode(), expected->key);
        }
        else if (row.id == 10120)
        {
            ASSERT_TRUE(accel);
            EXPECT_EQ(accel->GetFlags(), wxACCEL_NORMAL);
            EXPECT_EQ(accel->GetKeyCode(), WXK_F8);
        }
        else
            EXPECT_FALSE(accel) << "only Save, Undo, Redo and Card View have accelerators";
    }
    // Nothing else in the menus; the File menu may end in the recent files.
    for (int m = 1; m < 5; ++m)
        EXPECT_EQ(next[m], items[m].size());
}

TEST(MainFrame, ToolbarMatchesTheTableWithNothingOpen)
{
    // Unlike the menu test, this one asks for no explicit refresh, so the enabled flags compared
    // below rest on the events handled here.
    Pump(50);
    wxToolBar* toolbar = Frame()->GetToolBar();
    // Fatal, because the loop fetches a tool for each row and dereferences it. Comparing the
    // counts first also catches extra tools at the end of the toolbar.
    ASSERT_EQ(toolbar->GetToolsCount(), std::size(toolRows));
    for (size_t pos = 0; pos < std::size(toolRows); ++pos)
    {
        const ToolRow& row = toolRows[pos];
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(pos);
        SCOPED_TRACE(pos);
        if (row.id == 0)
        {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), row.id);
        EXPECT_EQ(tool->GetLabel(), "");
        EXPECT_EQ(tool->GetShortHelp(), row.help);
        // The same text serves as the tooltip and as the long help, so one column of the table
        // covers both.
        EXPECT_EQ(tool->GetLongHelp(), row.help);
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL);
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), row.size);
        EXPECT_EQ(tool->IsEnabled(), row.enabled);
    }
}

TEST(MainFrame, NamedColoursReplaceTheBuiltInOnes)
{
    // In wxWidgets' own table GREEN is (0, 255, 0), so getting (0, 128, 0) shows that the entry
    // was replaced. Three spellings of it show that the lookup ignores case. An unknown name
    // yields an invalid colour, which equals none of these.
    const struct
    {
        const char* name;
        wxColour expected;
    } cases[] = {
        {"green", wxColour(0, 128, 0)}, {"GREEN", wxColour(0, 128, 0)}, {"Green", wxColour(0, 128, 0)},
        {"lime", wxColour(0, 255, 0)},  {"maroon", wxColour(128, 0, 0)}, {"navy", wxColour(0, 0, 128)},
        {"purple", wxColour(128, 0, 128)}, {"olive", wxColour(128, 128, 0)}, {"teal", wxColour(0, 128, 128)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxTheColourDatabase->Find(c.name), c.expected) << c.name;
}

TEST(MainFrame, VersionItemsComeFromTheProgramFile)
{
    const VVersionInfo& info = wxGetApp().GetVersionInfo();
    // The expected version is a macro set by the build, so raising the project's version needs no
    // change here.
    EXPECT_EQ(info.GetProductVersion(), QB_PROJECT_VERSION);
    EXPECT_EQ(info.GetInternalName(), "Quillbox");
    EXPECT_EQ(info.GetItemPrefix(), "\\StringFileInfo\\080904e4\\");
    // Checks that the text exists without fixing its wording.
    EXPECT_FALSE(info.GetLegalCopyright().empty());
}

TEST(MainFrame, SplashClosesOnItsOwn)
{
    // A top-level window stays in the list after Destroy until its deferred deletion has run.
    // Skipping windows that are being deleted counts the splash as closed from the moment it is
    // told to go.
    auto splashOpen = [] {
        for (wxWindow* w : wxTopLevelWindows)
            if (wxDynamicCast(w, wxSplashScreen) && !w->IsBeingDeleted())
                return true;
        return false;
    };
    // Passes as soon as no splash is left, so the limit bounds how long it may stay up without
    // slowing the usual run.
    EXPECT_TRUE(WaitFor([&] { return !splashOpen(); }, 8000));
}

namespace
{
// Answers the Remove dialog and checks where it started.
class ExpectRemoveDialog : public wxExpectModalBase<wxFileDialog>
{
public:
    // An empty choice makes the object cancel the dialog; otherwise the choice is the full path to
    // be picked.
    ExpectRemoveDialog(const wxString& expectedDir, const wxString& choice)
        : m_expectedDir(expectedDir), m_choice(choice)
    {
    }

protected:
    // Called in place of showing the dialog to a user; the return value becomes the result of
    // ShowModal. The checks are EXPECTs, so after a mismatch the dialog still gets its answer and
    // the command can finish.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetMessage(), "Delete Label:");
        EXPECT_EQ(dialog->GetDirectory(), m_expectedDir);
        EXPECT_EQ(dialog->GetWildcard(), "Label Files(*.lbl;*.xml)|*.lbl;*.xml|All (*.*)|*.*");
        EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN));
        EXPECT_TRUE(dialog->HasFlag(wxFD_FILE_MUST_EXIST));
        if (m_choice.empty())
            return wxID_CANCEL;
        dialog->SetPath(m_choice);
        // GTK's file chooser takes up a new path only while events are handled. Returning OK
        // before it reports the path could let the command read an older selection.
        WaitFor([&] { return dialog->GetPath() == m_choice; });
        return wxID_OK;
    }

private:
    wxString m_expectedDir;
    wxString m_choice;
};
} // namespace

TEST(MainFrame, RemoveStartsAboveTheWorkingFolderAndDeletesTheChosenFile)
{
    // The dialog is expected to open in the parent of the working folder. With Tapes as the
    // working folder that parent is the temporary directory itself, which also holds the file to
    // be deleted.
    TempDir dir;
    const wxString work = dir.File("Tapes");
    ASSERT_TRUE(wxFileName::Mkdir(work));
    const wxString victim = dir.File("old.lbl");
    WriteFile(victim, "<label/>");
    // The working folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const wxString oldCwd = wxGetCwd();
    wxSetWorkingDirectory(work);

    // First round with an empty choice, which cancels. The file must survive this for the second
    // round to prove that choosing it is what deletes it.
    wxTEST_DIALOG(Command(Frame(), wxID_REMOVE), ExpectRemoveDialog(dir.Path(), wxString()));
    EXPECT_TRUE(wxFileExists(victim)) << "Cancel deletes nothing";

    wxTEST_DIALOG(Command(Frame(), wxID_REMOVE), ExpectRemoveDialog(dir.Path(), victim));
    EXPECT_FALSE(wxFileExists(victim));
    wxSetWorkingDirectory(oldCwd);
}

TEST(Lifecycle, FirstExitWritesNineEmptyRecentFiles)
{
    // Each scenario gets a fresh home folder, so the settings file read below can hold nothing but
    // what this one run wrote.
    TempDir home;
    std::string out;
    ASSERT_EQ(RunScenario("exit", home.Path(), {}, &out), 0) << out;
    // Opened after the program has left, when its settings are on disk. The flag restricts reading
    // to this one file, so no system-wide settings mix in.
    wxFileConfig store(wxString(), wxString(), home.File(".Cassette"), wxString(), wxCONFIG_USE_LOCAL_FILE);
    store.SetPath("/history");
    for (int i = 1; i <= 9; ++i)
    {
        // Read leaves the value alone when the key does not exist. The marker thus tells an entry
        // written as empty, which is wanted, from one that was not written.
        wxString value = "unset";
        EXPECT_TRUE(store.Read(wxString::Format("file%d", i), &value)) << i;
        EXPECT_EQ(value, "") << i;
    }
}

TEST(Lifecycle, RecentFilesKeepTheNineNewestAcrossRuns)
{
    TempDir home;
    std::string files;
    // Ten names plus the special one below make eleven, two more than the list holds, so the two
    // oldest, tapes 1 and 2, must drop out.
    for (int i = 1; i <= 10; ++i)
        files += (home.Path() + wxString::Format("/tape %d.lbl\n", i)).utf8_string();
    // A non-ASCII name survives even with no locale at all.
    const wxString special = home.Path() + wxString::FromUTF8("/Kassette äöü €.lbl");
    files += special.utf8_string();
    std::string out;
    // The three language variables are emptied so that the program cannot learn from its
    // environment that names are UTF-8.
    ASSERT_EQ(RunScenario("recent", home.Path(), {"QB_FILES=" + files, "LANG=", "LC_ALL=", "LANGUAGE="}, &out), 0)
        << out;

    // The conversion is named explicitly, so the result does not depend on the locale of the test
    // process.
    wxFileConfig store(wxString(), wxString(), home.File(".Cassette"), wxString(), wxCONFIG_USE_LOCAL_FILE,
                       wxConvUTF8);
    store.SetPath("/history");
    // The file added last comes first. After it the numbers run downwards: file2 is tape 10 (12 -
    // 2) and file9 is tape 3 (12 - 9).
    EXPECT_EQ(store.Read("file1", ""), special);
    for (int i = 2; i <= 9; ++i)
        EXPECT_EQ(store.Read(wxString::Format("file%d", i), ""), home.Path() + wxString::Format("/tape %d.lbl", 12 - i));

    // The next run lists them in its File menu, newest first.
    ASSERT_EQ(RunScenario("show-recent", home.Path(), {"LANG=", "LC_ALL=", "LANGUAGE="}, &out), 0) << out;
    // The menu puts a numbered mnemonic before each path, so &1 marks the newest entry and &9 the
    // oldest one kept.
    EXPECT_NE(out.find("recent: &1 " + special.utf8_string()), std::string::npos)
        << out;
    EXPECT_NE(out.find("recent: &9 " + (home.Path() + "/tape 3.lbl").utf8_string()), std::string::npos) << out;
    EXPECT_EQ(out.find("tape 2.lbl"), std::string::npos) << out;
}

// A recent file in a folder whose name is not UTF-8 (made elsewhere, in Latin-1): listed,
// opened and written back byte for byte, and the other entries and settings stay.
TEST(Lifecycle, ARecentFileWhoseFolderIsNotUtf8KeepsTheListAndOpens)
{
    TempDir home;
    // Not valid UTF-8: the byte E9 announces a three-byte sequence, but the letter t that follows
    // is no continuation byte. The t also ends the hex escape, as it is not a hex digit.
    const std::string folder = NativeFileName(home.Path()) + "/Kassetten-\xe9t\xe9";
    // Made with the plain system call, so the bytes reach the file system without passing through
    // a string conversion.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string odd = folder + "/tape.lbl";
    LabelRecord record;
    record.text[Entry::Title] = "Summer";
    wxString error;
    // The name is decoded with the file name conversion, the one wxWidgets also uses to turn it
    // back into bytes when the file is opened.
    ASSERT_TRUE(SaveFileAtomically(wxString(odd.c_str(), *wxConvFileName), WriteLabelXml(record, wxString(), "1", "t", &error),
                                   &error))
        << error;
    const std::string first = NativeFileName(home.Path()) + "/first.lbl";
    const std::string third = NativeFileName(home.Path()) + "/third.lbl";
    // The odd path is put second because the scenario opens the second entry. The first and third
    // files are not created and serve only as neighbours in the list. The timeout stands for
    // settings that have nothing to do with the history.
    const std::string config = "[history]\nfile1=" + first + "\nfile2=" + odd + "\nfile3=" + third +
                               "\n[settings]\nUpdateTimeout=7\n";
    WriteFile(home.File(".Cassette"), config);

    std::string out;
    ASSERT_EQ(RunScenario("open-recent", home.Path(), {}, &out), 0) << out;
    EXPECT_NE(out.find("recent: &1 " + first + "\n"), std::string::npos) << out;
    // The scenario prints the path as converted to UTF-8, not as raw bytes, so the expected text
    // goes through the same conversion.
    EXPECT_NE(out.find("recent: &2 " + wxString(odd.c_str(), *wxConvFileName).utf8_string() + "\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("recent: &3 " + third + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("opened: Summer\n"), std::string::npos) << out;

    // Read as raw bytes rather than through wxFileConfig, because a decoding step could hide a
    // change in the name's bytes.
    const std::string written = ReadFile(home.File(".Cassette"));
    EXPECT_NE(written.find("file1=" + odd + "\n"), std::string::npos) << written; // opened last: newest
    // Opening entry 2 moves it to the front, which pushes the former first entry to 2 and leaves
    // the third where it was.
    EXPECT_NE(written.find("file2=" + first + "\n"), std::string::npos) << written;
    EXPECT_NE(written.find("file3=" + third + "\n"), std::string::npos) << written;
    EXPECT_NE(written.find("UpdateTimeout=7\n"), std::string::npos) << written;
}

// Chooses a file in GTK's dialog by the bytes of its name, which the framework cannot
// spell when they are not UTF-8; waits until the dialog has it.
class AnswerWithBytes : public wxExpectModalBase<wxFileDialog, AnswerWithBytes>
{
public:
    // Takes the name as the file system's bytes, not as a wxString.
    explicit AnswerWithBytes(const std::string& name) : m_name(name) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // Under GTK the dialog's native handle is the file chooser widget, which allows going past
        // wxFileDialog's own path methods.
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        gtk_file_chooser_set_filename(chooser, m_name.c_str());
        // The chooser takes the name over with a delay, so it is asked again until it returns the
        // same bytes. Each answer is a fresh copy that has to be freed, and it is null while
        // nothing is selected; g_free accepts null.
        const bool chosen = WaitFor([&] {
            gchar* name = gtk_file_chooser_get_filename(chooser);
            const bool same = name && m_name == name;
            g_free(name);
            return same;
        });
        // Not fatal, so that the dialog is still answered and the failure is reported with the
        // name.
        EXPECT_TRUE(chosen) << "the dialog did not take " << m_name;
        return wxID_OK;
    }

private:
    std::string m_name;
};

// File > Open of such a file opens it.
TEST(MainFrame, OpenTakesAFileWhoseFolderNameIsNotUtf8)
{
    TempDir dir;
    const std::string folder = NativeFileName(dir.Path()) + "/Kassetten-\xe9t\xe9";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/tape.lbl";
    LabelRecord record;
    record.text[Entry::Title] = "Summer";
    wxString error;
    ASSERT_TRUE(SaveFileAtomically(wxString(file.c_str(), *wxConvFileName),
                                   WriteLabelXml(record, wxString(), "1", "t", &error), &error))
        << error;
    wxTEST_DIALOG(Command(Frame(), wxID_OPEN), AnswerWithBytes(file));
    LabelDocument* doc = CurrentLabel();
    ASSERT_NE(doc, nullptr);
    // Converting the document's name back must give the original bytes; otherwise a later save
    // would go to another path.
    EXPECT_EQ(NativeFileName(doc->GetFilename()), file);
    EXPECT_EQ(EditorOf(doc)->Field(Entry::Title)->GetValue(), "Summer");
    // The tests of this program share one main frame, and those for the menus and toolbar expect
    // no label to be open.
    CloseAllLabels();
}

TEST(Lifecycle, MainFrameStartsCentredOnTheScreen)
{
    TempDir home;
    std::string out;
    ASSERT_EQ(RunScenario("placement", home.Path(), {}, &out), 0) << out;
    // The newline in the search text matters: the scenario first prints "main frame shown after",
    // which has the same word in mid-line. If nothing is found, npos + 1 wraps to 0 and the whole
    // output is parsed, which the check on the last word then catches.
    std::istringstream lines(out.substr(out.find("\nframe ") + 1));
    std::string word;
    wxRect frame, area;
    int asked = 0, askedX = 0, askedY = 0;
    lines >> word >> frame.x >> frame.y >> frame.width >> frame.height;
    lines >> word >> area.x >> area.y >> area.width >> area.height;
    lines >> word >> asked >> askedX >> askedY;
    // A number that fails to parse stops all later reads, so word reaches "asked" only when the
    // frame and area lines were read in full.
    ASSERT_EQ(word, "asked") << out;
    // Asking for no position passes, and so does asking for one other than 0, 0.
    EXPECT_FALSE(asked && askedX == 0 && askedY == 0) << "the window manager is asked for the corner";
    // The window manager's frame around it may add a title bar.
    EXPECT_NEAR(frame.x - area.x, area.GetRight() - frame.GetRight(), 16) << out;
    // Compares the gap above with the gap below. In an area 1024 high, a frame 628 high at y 212
    // ends at 839 and leaves 184 below; the difference of 28 is within the limit.
    EXPECT_NEAR(frame.y - area.y, area.GetBottom() - frame.GetBottom(), 48) << out;
}

// Nothing on standard error through a whole session: start, a label opened, the Card
// View shown and focused, and Ctrl+Q pressed there to close the program.
TEST(Lifecycle, StandardErrorStaysEmptyFromStartToCloseAndCtrlQWorksInTheCardView)
{
    TempDir home;
    // A styled label whose picture is left out (a missing picture is rightly reported).
    std::string text = ReadFile(QB_TEST_DATA "/example.lbl");
    const size_t pictures = text.find("<graphics>");
    ASSERT_NE(pictures, std::string::npos);
    // The 11 is the length of the closing tag, so the cut runs from the start of the opening tag
    // to the end of the closing one.
    text.erase(pictures, text.find("</graphics>") + 11 - pictures);
    const wxString label = home.File("tape.lbl");
    WriteFile(label, text);
    ScenarioLaunch launch;
    // Collects the program's standard error in a file of its own, apart from the output the
    // scenario prints.
    launch.errors = home.File("stderr.txt").utf8_string();
    std::string out;
    ASSERT_EQ(RunScenario("card-view-quit", home.Path(), {"QB_OPEN=" + label.utf8_string()}, &out, launch), 0)
        << out << ReadFile(launch.errors);
    // These two lines show that the session really had a label and a focused Card View. Without
    // them an empty error file would prove little.
    EXPECT_NE(out.find("label open: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("card view focused: 1"), std::string::npos) << out;
    // Printed by the scenario's fallback timer after eight seconds. That path then leaves through
    // the menu as usual, so the exit code alone would not reveal that the shortcut had no effect.
    EXPECT_EQ(out.find("still running after Ctrl+Q"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(launch.errors), "");
}

// Nor when labels are opened later, once the program has idled: File > New, a recent
// file and a drop each add a tab to the labels' notebook.
TEST(Lifecycle, StandardErrorStaysEmptyWhenLabelsOpenLater)
{
    TempDir home;
    // The two files come in by different ways: one through the recent-file list, the other through
    // the frame's drop target.
    const wxString recent = home.File("recent.lbl"), dropped = home.File("dropped.lbl");
    WriteFile(recent, "<label><title><left>Recent</left></title></label>");
    WriteFile(dropped, "<label><title><left>Dropped</left></title></label>");
    ScenarioLaunch launch;
    launch.errors = home.File("stderr.txt").utf8_string();
    std::string out;
    ASSERT_EQ(RunScenario("open-later", home.Path(),
                          {"QB_OPEN=" + recent.utf8_string(), "QB_DROP=" + dropped.utf8_string()}, &out, launch),
              0)
        << out << ReadFile(launch.errors);
    // One label each from File > New, the recent file and the drop. The scenario takes a step
    // every 1.5 seconds and counts in the fourth, so a way that opened nothing shows up as a lower
    // number.
    EXPECT_NE(out.find("labels open: 3"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(launch.errors), "");
}

// Print Preview comes up with the keyboard focus, so Escape closes it at once.
TEST(PreviewWindow, TakesTheFocusSoEscapeClosesIt)
{
    // Looks the window up afresh on each call, because a kept pointer would dangle once Escape has
    // closed the preview. A frame already being deleted counts as gone.
    const auto preview = [] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frame = wxDynamicCast(window, wxPreviewFrame); frame && !frame->IsBeingDeleted())
                return frame;
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its result.
        return static_cast<wxPreviewFrame*>(nullptr);
    };
    wxDocument* doc = wxGetApp().GetDocManager()->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(doc, nullptr);
    Pump(100);
    Command(Frame(), wxID_PREVIEW);
    ASSERT_TRUE(WaitFor([&] { return preview() && preview()->IsShownOnScreen(); }));
    Pump(500);
    // The focus may sit on the canvas or a button inside the preview, so the top-level parents are
    // compared. This has to hold before the key is sent, as a simulated key goes to whichever
    // window has the keyboard.
    EXPECT_TRUE(WaitFor([&] { return wxGetTopLevelParent(wxWindow::FindFocus()) == preview(); }));
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return preview() == nullptr; })) << "Escape left the preview open";
    // Closes a preview that Escape did not, so that a failure here does not leave a window in the
    // way of later tests.
    if (wxPreviewFrame* left = preview())
        left->Close(true);
    Pump(100);
    // A modified document would ask whether to save when it is closed, and nobody is there to
    // answer.
    doc->Modify(false);
    wxGetApp().GetDocManager()->CloseDocuments(true);
    Pump(100);
}

// The program on a session bus of its own, called as the desktop calls it: Open opens
// the labels as File > Open does, with the reader's message for a damaged one and a
// message for one that is not on this computer; Activate answers; the desktop entry's
// action "new-label" starts a label, an unknown action is refused.
TEST(DesktopBus, OpenActivateAndActionsFromTheDesktop)
{
    TempDir home;
    // The space in the good name has to survive the quoting of the gdbus command line and the way
    // through the file URI.
    const wxString good = home.File("side a.lbl"), bad = home.File("damaged.lbl");
    WriteFile(good, "<label><title><left>Side A</left></title></label>");
    // Breaks off inside the title element, so it is not well-formed XML and the reader has to
    // reject it.
    WriteFile(bad, "<label><title>");
    ScenarioLaunch launch;
    // dbus-run-session starts a private bus, runs the program on it and ends the bus with it, so
    // the test needs no desktop session and cannot reach a running copy.
    launch.wrapper = {"dbus-run-session", "--"};
    std::string out;
    ASSERT_EQ(RunScenario("desktop-bus", home.Path(),
                          {"QB_GOOD=" + good.utf8_string(), "QB_BAD=" + bad.utf8_string()}, &out, launch),
              0)
        << out;
    EXPECT_NE(out.find("owns its name: 1\n"), std::string::npos) << out;
    // The exit status of gdbus. One call carries all three addresses and still succeeds, since the
    // two that cannot be opened are reported to the user in message boxes, not to the caller.
    EXPECT_NE(out.find("open: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("label: " + good.utf8_string() + "\n"), std::string::npos) << out;
    // A label that could not be read must not stay behind as an open document.
    EXPECT_EQ(out.find("label: " + bad.utf8_string() + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("message: This is not a correct Cassette Label.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("message: Only labels on this computer can be opened:\nsftp://tapes.example/side-b.lbl\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("activate: 0\n"), std::string::npos) << out;
    // The scenario counts documents just before and after the action, so the labels opened earlier
    // do not enter into the 1.
    EXPECT_NE(out.find("new-label: 0, labels added: 1\n"), std::string::npos) << out;
    // Here the call must fail: the scenario prints 1 when gdbus ends with a status other than
    // zero.
    EXPECT_NE(out.find("unknown action refused: 1\n"), std::string::npos) << out;
    // Recent files: the label opened from the bus is there, as after File > Open.
    EXPECT_NE(ReadFile(home.File(".Cassette")).find("file1=" + good.utf8_string()), std::string::npos);
}

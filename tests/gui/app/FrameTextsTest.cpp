// What the frames tell the user: the "*" of a label's tab, menu help in the status bar,
// the Edit items' keys, the recent files, and the frame's tooltip.

#include "tests/gui/EditorFixture.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <utility>
#include <wx/clipbrd.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

using namespace guitest;

namespace
{
// The text GTK shows on the label's tab.
wxString TabText(MDIChild* frame)
{
    // The frame is a page of the GtkNotebook that is its parent's widget, so the tab text is
    // looked up by the page's own handle.
    const char* text =
        gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(frame->GetParent()->GetHandle()), frame->GetHandle());
    // GTK returns null when the page has no text label. That becomes an empty string, which
    // Starred reads as no star.
    return text ? wxString::FromUTF8(text) : wxString();
}

bool Starred(MDIChild* frame)
{
    return TabText(frame).EndsWith("*");
}

class FrameTexts : public EditorTest
{
protected:
    // gtest builds a new fixture object for each test, so no test sees files another one saved
    // here.
    TempDir dir;
};
} // namespace

TEST_F(FrameTexts, TheTabStarFollowsUnsavedChanges)
{
    Pump(30);
    EXPECT_FALSE(Starred(frame)) << TabText(frame);
    EntryField* field = frame->Field(Entry::FrontLeft(0));
    // The simulator sends keys to whatever holds the keyboard focus, so the field must have it
    // before the key is typed.
    FocusField(field);
    wxUIActionSimulator sim;
    sim.Char('a');
    EXPECT_TRUE(WaitFor([&] { return Starred(frame); })) << "typing: " << TabText(frame);

    const wxString path = dir.File("mix.lbl");
    // The Save As dialog is modal and would block the test, so the answer has to be registered
    // before the command runs, which the macro does.
    wxTEST_DIALOG(Command(frame, wxID_SAVEAS), AnswerFileDialog(path));
    EXPECT_TRUE(WaitFor([&] { return !Starred(frame); })) << "after Save As: " << TabText(frame);
    // An empty tab text would also count as unstarred, so the new name is checked too.
    EXPECT_TRUE(TabText(frame).StartsWith("mix")) << TabText(frame);

    // The steps run in order on one field and build on each other: Cut comes before Paste, so
    // there is an entry to put back. Copy is the one step that must leave the label unmodified.
    struct Step
    {
        const char* name;
        int command;
        bool modifies;
    } steps[] = {
        {"Bold", wxID_BOLD, true},          {"Align Right", wxID_JUSTIFY_RIGHT, true},
        {"Copy", wxID_COPY, false},         {"Cut", wxID_CUT, true},
        {"Paste", wxID_PASTE, true},        {"Full Sheet", 10078, true},
        {"Top Left", 10074, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        FocusField(field);
        Command(frame, step.command, step.command == 10078 || step.command == 10074 ? 1 : -1);
        // Copy expects no star, and waiting for a state that already holds would return at once. A
        // fixed pump gives an unwanted star time to show.
        Pump(30);
        EXPECT_EQ(Starred(frame), step.modifies) << TabText(frame);
        // Each step has to begin unstarred, or the star of the step before would pass for its own.
        Command(frame, wxID_SAVE); // saves to its file without asking
        EXPECT_TRUE(WaitFor([&] { return !Starred(frame); })) << "after Save: " << TabText(frame);
    }
}

namespace
{
wxString HelpShownFor(wxMenuBar* bar, int id)
{
    // A missing item yields a text that matches no expected help, so the check fails with a
    // readable message instead of a crash on null.
    wxMenuItem* item = bar->FindItem(id);
    if (!item)
        return "(no item)";
    // As GTK reports the pointer moving onto the item of an open menu.
    gtk_menu_item_select(GTK_MENU_ITEM(item->GetMenuItem()));
    Pump(10);
    // Read while the item is still highlighted, because deselecting it ends the help. The bar is
    // the main frame's even when the menu belongs to an editor.
    const wxString shown = Frame()->GetStatusBar()->GetStatusText(0);
    gtk_menu_item_deselect(GTK_MENU_ITEM(item->GetMenuItem()));
    return shown;
}

struct HelpCase
{
    int id;
    const char* help;
};

// Used both with an editor open and with none. An empty help means that highlighting the item must
// blank the status field.
const HelpCase helpCases[] = {
    {wxID_SAVE, "Save Label"},
    {wxID_CUT, "Remove entry to the clipboard"},
    {wxID_BOLD, ""},
    {10078, "Select full size back of label"},
    {wxID_ABOUT, ""},
    {10001, "Check the web for new version of this program."},
    {wxID_EXIT, "Leave program"},
};
} // namespace

TEST_F(FrameTexts, EditorMenuHelpReachesTheStatusBar)
{
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(HelpShownFor(bar, wxID_CLOSE), "Close document");
    for (const HelpCase& c : helpCases)
    {
        // A known text goes in first, so an item without help passes only if highlighting it
        // really clears the field: for Bold, "before" must become "".
        Frame()->GetStatusBar()->SetStatusText("before", 0);
        EXPECT_EQ(HelpShownFor(bar, c.id), c.help) << c.id;
    }
    // Closing the menu gives the field back.
    Frame()->GetStatusBar()->SetStatusText("", 0);
    Frame()->DoGiveHelp(wxEmptyString, false);
}

TEST(MainFrameTexts, MenuHelpWithNoLabelOpen)
{
    // There is no fixture here, so labels left open by earlier tests must go before the main
    // frame's own menu bar is tested.
    CloseAllLabels();
    wxMenuBar* bar = Frame()->GetMenuBar();
    for (const HelpCase& c : helpCases)
    {
        if (!bar->IsEnabled(c.id))
            continue; // GTK reports no highlight for a disabled item
        Frame()->GetStatusBar()->SetStatusText("before", 0);
        EXPECT_EQ(HelpShownFor(bar, c.id), c.help) << c.id;
    }
    // The main frame outlives the test, so the help state is ended here rather than left to the
    // next one.
    Frame()->DoGiveHelp(wxEmptyString, false);
}

namespace
{
// The key GTK shows beside a menu item (and acts on), as "<Primary>x"; empty for none.
wxString KeyOf(const wxMenuItem* item)
{
    // Keys are appended, so an item with two accelerators gives both names in a row and fails a
    // comparison with one.
    wxString keys;
    GList* closures = gtk_widget_list_accel_closures(item->GetMenuItem());
    for (GList* node = closures; node; node = node->next)
    {
        GtkAccelGroup* group = gtk_accel_group_from_accel_closure(static_cast<GClosure*>(node->data));
        // The search compares closure pointers, passed in as user data because a C callback cannot
        // capture. The key found belongs to the group and is not freed here.
        GtkAccelKey* key = group ? gtk_accel_group_find(
                                       group, [](GtkAccelKey*, GClosure* c, gpointer data) -> gboolean { return c == data; },
                                       node->data)
                                 : nullptr;
        if (key)
        {
            gchar* name = gtk_accelerator_name(key->accel_key, key->accel_mods);
            keys += wxString::FromUTF8(name);
            g_free(name);
        }
    }
    // Only the list is the caller's to free; the closures stay with the widget.
    g_list_free(closures);
    return keys;
}

// The width of the key text GTK draws in the item's shortcut column (0 when it draws none).
int ShownKeyWidth(const wxMenuItem* item)
{
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->GetMenuItem()));
    // The -1 fails both kinds of check made below, equal to 0 and greater than 0, so an unexpected
    // child widget cannot pass as "no key".
    if (!GTK_IS_ACCEL_LABEL(label))
        return -1;
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_width(label, &minimum, &natural); // measures the key text
    return static_cast<int>(gtk_accel_label_get_accel_width(GTK_ACCEL_LABEL(label)));
}
} // namespace

TEST_F(FrameTexts, EditItemsLeaveCtrlXCAndVToTheField)
{
    for (wxMenuBar* bar : {frame->GetMenuBar(), Frame()->GetMenuBar()})
    {
        // The first pair spells out its type because the list's element type cannot be deduced
        // from bare braces.
        for (const auto& [id, text] : {std::pair<int, const char*>{wxID_CUT, "Cu&t"}, {wxID_COPY, "&Copy"},
                                       {wxID_PASTE, "&Paste"}})
        {
            EXPECT_EQ(KeyOf(bar->FindItem(id)), "") << text;
            // Nothing in the shortcut column either, not even GTK's "-/-" for a lost key.
            EXPECT_EQ(ShownKeyWidth(bar->FindItem(id)), 0) << text;
            // The label would include any key after a tab, so equality also shows that none is set
            // in the text.
            EXPECT_EQ(bar->FindItem(id)->GetItemLabel(), text);
        }
        // Save is the counterexample: it shows that both helpers do report a key where one exists.
        EXPECT_EQ(KeyOf(bar->FindItem(wxID_SAVE)), "<Primary>s");
        EXPECT_GT(ShownKeyWidth(bar->FindItem(wxID_SAVE)), 0);
    }

    // In a field the keys work on the selected text through the system clipboard and
    // leave the whole-entry clipboard alone.
    wxGetApp().SetEntryClipboard("entry clipboard");
    EntryField* field = frame->Field(Entry::FrontLeft(2));
    field->SetEntryText("Side A");
    FocusField(field);
    // Selects characters 0 to 4, "Side ". Cutting leaves "A", and pasting at the end then gives
    // "ASide ".
    field->SetSelection(0, 5);
    wxUIActionSimulator sim;
    sim.Char('x', wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return field->GetValue() == "A"; })) << field->GetValue();
    field->SetInsertionPointEnd();
    sim.Char('v', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return field->GetValue() == "ASide "; })) << field->GetValue();
    EXPECT_EQ(wxGetApp().GetEntryClipboard(), "entry clipboard");
}

TEST_F(FrameTexts, RecentFilesShowTheirFullPaths)
{
    // By default wxFileHistory shortens files in the newest file's folder to bare names. Two paths
    // share a folder and one lies elsewhere, so both cases are covered.
    TempDir other;
    const wxString first = dir.File("one.lbl"), second = dir.File("two.lbl"), third = other.File("three.lbl");
    // The newest file goes to the top, so adding third, second, first puts first at number 1.
    wxDocManager* manager = wxGetApp().GetDocManager();
    for (const wxString& path : {third, second, first})
        manager->AddFileToHistory(path);
    for (wxMenu* menu : {frame->GetFileMenu(), Frame()->GetMenuBar()->GetMenu(0)})
    {
        EXPECT_EQ(menu->FindItem(wxID_FILE1)->GetItemLabel(), "&1 " + first);
        EXPECT_EQ(menu->FindItem(wxID_FILE1 + 1)->GetItemLabel(), "&2 " + second);
        EXPECT_EQ(menu->FindItem(wxID_FILE1 + 2)->GetItemLabel(), "&3 " + third);
    }
    // The history belongs to the application and outlives the test. A path occurs in it once at
    // most, so the shift of indexes after a removal hides no further match.
    for (const wxString& path : {first, second, third})
        for (size_t i = 0; i < manager->GetFileHistory()->GetCount(); ++i)
            if (manager->GetFileHistory()->GetHistoryFile(i) == path)
                manager->GetFileHistory()->RemoveFileFromHistory(i);
}

TEST(MainFrameTexts, NoTooltipFloatsOverTheMainFrameOrItsFields)
{
    CloseAllLabels();
    Pump(100);
    EXPECT_EQ(Frame()->GetToolTip(), nullptr);
    // GTK is asked as well, since a widget can have a tooltip that no wxToolTip object stands for.
    EXPECT_FALSE(gtk_widget_get_has_tooltip(Frame()->GetHandle()));

    LabelDocument* doc = NewLabel();
    ASSERT_NE(doc, nullptr);
    Pump(100);
    // Nothing from a field up to the frame offers a tooltip GTK would show over the field.
    for (GtkWidget* w = EditorOf(doc)->Field(Entry::FrontLeft(0))->GetHandle(); w; w = gtk_widget_get_parent(w))
        EXPECT_FALSE(gtk_widget_get_has_tooltip(w)) << G_OBJECT_TYPE_NAME(w);
    CloseAllLabels();
}

TEST_F(FrameTexts, TheOtherStockKeysWork)
{
    // GTK keeps Ctrl+N, Ctrl+O, Ctrl+W and Ctrl+Q on New, Open, Close and Exit.
    EXPECT_EQ(KeyOf(frame->GetMenuBar()->FindItem(wxID_NEW)), "<Primary>n");
    EXPECT_EQ(KeyOf(frame->GetMenuBar()->FindItem(wxID_CLOSE)), "<Primary>w");
    EXPECT_EQ(KeyOf(frame->GetMenuBar()->FindItem(wxID_EXIT)), "<Primary>q");
    wxDocManager* manager = wxGetApp().GetDocManager();
    FocusField(frame->Field(Entry::FrontLeft(0)));
    wxUIActionSimulator sim;
    sim.Char('n', wxMOD_CONTROL);
    // Two documents are the fixture's label and the new one. The rest needs the second, so a
    // failure stops the test here.
    ASSERT_TRUE(WaitFor([&] { return manager->GetDocumentsVector().size() == 2; })) << "Ctrl+N opens a new label";
    MDIChild* second = EditorOf(CurrentLabel());
    // Otherwise Ctrl+W would be sent to the fixture's own label.
    ASSERT_NE(second, frame);
    FocusField(second->Field(Entry::FrontLeft(0)));
    sim.Char('w', wxMOD_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return manager->GetDocumentsVector().size() == 1; })) << "Ctrl+W closes it";
}

TEST_F(FrameTexts, TheMainTitleNamesTheActiveLabel)
{
    // The title may change only once events have run, so it is polled instead of read once.
    const auto titled = [](const wxString& title) {
        return WaitFor([&] { return Frame()->GetTitle() == title; });
    };
    EXPECT_TRUE(titled("Quillbox - [" + doc->GetUserReadableName() + "]")) << Frame()->GetTitle();

    const wxString path = dir.File("Road Trip.lbl");
    wxTEST_DIALOG(Command(frame, wxID_SAVEAS), AnswerFileDialog(path));
    EXPECT_TRUE(titled("Quillbox - [Road Trip.lbl]")) << "after Save As: " << Frame()->GetTitle();

    LabelDocument* second = NewLabel();
    ASSERT_NE(second, doc);
    EXPECT_TRUE(titled("Quillbox - [" + second->GetUserReadableName() + "]")) << Frame()->GetTitle();

    // Going back to the older label shows that the title follows activation, not merely the label
    // opened last.
    frame->Activate();
    EXPECT_TRUE(titled("Quillbox - [Road Trip.lbl]")) << "back on the first: " << Frame()->GetTitle();

    // This closes the fixture's label too, so doc, second and frame must not be used afterwards.
    CloseAllLabels();
    EXPECT_TRUE(titled("Quillbox")) << "no label open: " << Frame()->GetTitle();
}

// The card options and style commands at the end of the Format menu, on the real editor:
// their places and marks, each one undo step; and the hints of the empty fields.

#include "tests/gui/EditorFixture.h"

#include "editor/LabelMenus.h"
#include "label/LabelFile.h"
#include "label/LabelHistory.h"
#include "print/CardHitTest.h"

#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

using namespace guitest;

namespace
{
// Gives a check item's command as a click does: the mark toggles first.
void Toggle(MDIChild* frame, int id)
{
    wxMenuBar* bar = frame->GetMenuBar();
    // The new mark is worked out once and goes to both the item and the command, so a handler sees
    // the same value in either place. An unchecked item gives true.
    const bool mark = !bar->IsChecked(id);
    bar->Check(id, mark);
    Command(frame, id, mark);
}

// FindMenu's result goes straight into GetMenu, so the bar must have a menu titled Format.
wxMenu* FormatMenu(wxMenuBar* bar)
{
    return bar->GetMenu(bar->FindMenu("Format"));
}

// Separators become 0, so one comparison of two vectors checks the items, their order and their
// grouping.
std::vector<int> ItemIds(wxMenu* menu)
{
    std::vector<int> ids;
    for (const wxMenuItem* item : menu->GetMenuItems())
        ids.push_back(item->IsSeparator() ? 0 : item->GetId());
    return ids;
}

// The tests recognise a styled field by comparing it with this style, so it must differ from the
// style each entry has by default.
FieldStyle Distinct()
{
    FieldStyle style;
    style.face = "Liberation Serif";
    style.pointSize = 11;
    style.weight = wxFONTWEIGHT_BOLD;
    style.colour = wxColour(0, 0, 128);
    style.align = wxTEXT_ALIGNMENT_RIGHT;
    return style;
}
} // namespace

TEST_F(EditorTest, FormatMenuEndsWithTheCardOptionsAndTheStyleCommands)
{
    // The zeros stand for the separators, as ItemIds gives them. The whole menu is compared, so an
    // item added, moved or removed in either frame's Format menu needs a change here.
    const std::vector<int> expected = {Cmd::Font,
                                       wxID_BOLD,
                                       wxID_ITALIC,
                                       wxID_UNDERLINE,
                                       0,
                                       wxID_JUSTIFY_LEFT,
                                       wxID_JUSTIFY_CENTER,
                                       wxID_JUSTIFY_RIGHT,
                                       0,
                                       Cmd::FitEntries,
                                       Cmd::CropPictures,
                                       Cmd::PrintFooter,
                                       0,
                                       Cmd::ApplyStyleToList,
                                       Cmd::ApplyStyleToTracks};
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(ItemIds(FormatMenu(bar)), expected);
    for (int id : {Cmd::FitEntries, Cmd::CropPictures, Cmd::PrintFooter})
        EXPECT_TRUE(bar->FindItem(id)->IsCheckable()) << id;
    EXPECT_FALSE(bar->IsChecked(Cmd::FitEntries));
    EXPECT_FALSE(bar->IsChecked(Cmd::CropPictures));
    EXPECT_TRUE(bar->IsChecked(Cmd::PrintFooter)) << "the footer prints unless the label leaves it off";
    EXPECT_EQ(bar->FindItem(Cmd::FitEntries)->GetItemLabelText(), "Fit Long Entries");
    EXPECT_EQ(bar->FindItem(Cmd::CropPictures)->GetItemLabelText(), "Keep Picture Proportions");
    EXPECT_EQ(bar->FindItem(Cmd::PrintFooter)->GetItemLabelText(), "Print Footer");
    EXPECT_EQ(bar->FindItem(Cmd::ApplyStyleToList)->GetItemLabelText(), "Apply Style to List");
    EXPECT_EQ(bar->FindItem(Cmd::ApplyStyleToTracks)->GetItemLabelText(), "Apply Style to All Tracks");

    // The main frame's Format menu has them too, disabled as the rest of it.
    CloseAllLabels();
    // The bar used above belonged to a label's frame, and the labels are closed now, so the rest
    // works on the main frame's own bar.
    wxMenuBar* main = Frame()->GetMenuBar();
    EXPECT_EQ(ItemIds(FormatMenu(main)), expected);
    for (int id : {Cmd::FitEntries, Cmd::ApplyStyleToTracks})
        EXPECT_FALSE(main->IsEnabled(id)) << id;
}

TEST_F(EditorTest, EachCardOptionIsOneUndoStepAndFollowsTheLabel)
{
    // The member pointer lets one loop read three different options. The name is both the trace
    // text and the end of the expected Undo label.
    const struct
    {
        int id;
        const char* name;
        bool LayoutOptions::*member;
    } options[] = {{Cmd::FitEntries, "Fit Long Entries", &LayoutOptions::fitEntries},
                   {Cmd::CropPictures, "Keep Picture Proportions", &LayoutOptions::cropPictures},
                   {Cmd::PrintFooter, "Print Footer", &LayoutOptions::footer}};
    wxMenuBar* bar = frame->GetMenuBar();
    for (const auto& o : options)
    {
        SCOPED_TRACE(o.name);
        // The starting value is read, not assumed, because the options start differently: the
        // footer goes from true to false and back, the other two from false to true and back.
        const bool before = doc->GetLayout().*o.member;
        Toggle(frame, o.id);
        EXPECT_EQ(doc->GetLayout().*o.member, !before);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_UNDO)->GetItemLabelText(), wxString("Undo ") + o.name);
        Command(frame, wxID_UNDO);
        EXPECT_EQ(doc->GetLayout().*o.member, before);
        EXPECT_EQ(bar->IsChecked(o.id), before) << "the mark follows the undo";
        // Undo has to bring back the unmodified state too. Without it the next option's IsModified
        // check would pass before its command did anything.
        EXPECT_FALSE(doc->IsModified());
    }

    // A label file's options show as the marks when it opens.
    TempDir dir;
    LabelRecord record;
    // These two values are the opposite of a new label's, so their marks can only come from the
    // file. The picture option keeps its default as the contrast.
    record.layout.fitEntries = true;
    record.layout.footer = false;
    const wxString path = dir.File("options.lbl");
    WriteFile(path, WriteLabelXml(record, dir.Path(), "4", "notice", nullptr));
    auto* opened = wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(path, wxDOC_SILENT), LabelDocument);
    // The cast gives null both when no document was made and when it is of another class, and the
    // lines below need a real one.
    ASSERT_NE(opened, nullptr);
    Pump(30);
    wxMenuBar* openedBar = EditorOf(opened)->GetMenuBar();
    EXPECT_TRUE(openedBar->IsChecked(Cmd::FitEntries));
    EXPECT_FALSE(openedBar->IsChecked(Cmd::CropPictures));
    EXPECT_FALSE(openedBar->IsChecked(Cmd::PrintFooter));
}

TEST_F(EditorTest, ApplyStyleGivesTheFocusedStyleToItsListOrAllTracksInOneUndoStep)
{
    const FieldStyle style = Distinct();
    const int source = Entry::FrontRight(3);
    frame->Field(source)->SetFieldStyle(style);
    // Row 7 lies in the list that gets the style, so its text shows that the command changes the
    // style and leaves the entry's words alone.
    frame->Field(Entry::FrontRight(7))->SetEntryText("kept text");
    // The styles are returned by value, so a snapshot stays as it was while the fields change, and
    // two snapshots compare with one ==.
    auto styles = [&] {
        std::array<FieldStyle, Entry::Count> s;
        for (int e = 0; e < Entry::Count; ++e)
            s[e] = frame->Field(e)->GetFieldStyle();
        return s;
    };
    // Taken after the source got its style: undo must bring back the other entries but leave the
    // source styled.
    const auto before = styles();

    // The focus is the command's only input: it decides which style is copied and which list
    // receives it.
    FocusField(frame->Field(source));
    Command(frame, Cmd::ApplyStyleToList);
    for (int e = 0; e < Entry::Count; ++e)
    {
        // The test takes the first and last row as bounds, which needs the entry numbers of one
        // list to follow each other without a gap.
        const bool inList = e >= Entry::FrontRight(0) && e <= Entry::FrontRight(Entry::Rows - 1);
        EXPECT_EQ(frame->Field(e)->GetFieldStyle() == style, inList || e == source) << "entry " << e;
    }
    EXPECT_EQ(frame->Field(Entry::FrontRight(7))->GetValue(), "kept text");
    EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_UNDO)->GetItemLabelText(), "Undo Apply Style to List");
    Command(frame, wxID_UNDO);
    EXPECT_TRUE(styles() == before) << "one undo takes the whole list back";
    // One row far from the source stands for the whole list after redo. The undo that follows puts
    // the fields back to the snapshot before the second command.
    Command(frame, wxID_REDO);
    EXPECT_EQ(frame->Field(Entry::FrontRight(17))->GetFieldStyle(), style);
    Command(frame, wxID_UNDO);

    FocusField(frame->Field(source));
    Command(frame, Cmd::ApplyStyleToTracks);
    // Equality is expected exactly for the entries outside the header, so a track left out and a
    // header entry wrongly styled both fail.
    for (int e = 0; e < Entry::Count; ++e)
        EXPECT_EQ(frame->Field(e)->GetFieldStyle() == style, !Entry::IsHeader(e)) << "entry " << e;
    EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_UNDO)->GetItemLabelText(), "Undo Apply Style to All Tracks");
    Command(frame, wxID_UNDO);
    EXPECT_TRUE(styles() == before);

    // The title's list is the header: the details take its style.
    FieldStyle title = frame->Field(Entry::Title)->GetFieldStyle();
    // Only the weight changes, so the title keeps the rest of its own style and the details must
    // match all of it.
    title.weight = wxFONTWEIGHT_BOLD;
    frame->Field(Entry::Title)->SetFieldStyle(title);
    FocusField(frame->Field(Entry::Title));
    Command(frame, Cmd::ApplyStyleToList);
    EXPECT_EQ(frame->Field(Entry::Details)->GetFieldStyle(), title);
    // The first track row still has its style from the start, so the command stayed within the
    // header.
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetFieldStyle(), before[Entry::FrontLeft(0)]);
}

TEST_F(EditorTest, ApplyStyleDoesNothingWithoutAFocusedEntry)
{
    // A field with a style worth copying: if a command fell back on this entry, the next row of
    // its list would change. Setting the style directly must add no undo step, or the last check
    // fails.
    frame->Field(Entry::FrontLeft(0))->SetFieldStyle(Distinct());
    Frame()->GetToolBar()->SetFocus();
    Pump(20);
    // No focus at all passes here as well, since a cast of null gives null. What matters is that
    // no entry has it.
    ASSERT_EQ(dynamic_cast<EntryField*>(wxWindow::FindFocus()), nullptr);
    for (int id : {Cmd::ApplyStyleToList, Cmd::ApplyStyleToTracks})
        Command(frame, id);
    EXPECT_EQ(frame->Field(Entry::FrontLeft(1))->GetFieldStyle(), FieldStyle::Track());
    EXPECT_FALSE(doc->GetHistory()->CanUndo());
}

TEST_F(EditorTest, EmptyFieldsShowWhatTheyAreAsHintsThatAreNeverText)
{
    for (int e = 0; e < Entry::Count; ++e)
    {
        EntryField* field = frame->Field(e);
        const wxString name = CardHitName({e, CardPart::Row});
        EXPECT_EQ(field->GetHint(), name) << e;
        // GetHint answers from the wxWidgets side, so the GTK entry is asked as well for what it
        // really displays. It may return null, which counts as an empty string.
        const char* shown = gtk_entry_get_placeholder_text(GTK_ENTRY(field->GetHandle()));
        EXPECT_EQ(wxString::FromUTF8(shown ? shown : ""), name) << e;
        EXPECT_EQ(field->GetValue(), "") << e;
    }
    // Entry numbers count rows from 0 and the hint counts from 1, so index 2 is named row 3.
    EXPECT_EQ(frame->Field(Entry::FrontLeft(2))->GetHint(), "Front, left list, row 3");

    // Saved, the label holds no text at all.
    TempDir dir;
    const wxString path = dir.File("hints.lbl");
    // Saving through the document directly needs no file dialog, and reading the file back shows
    // what was really written.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const LabelReadResult read = ReadLabelFile(path);
    ASSERT_TRUE(read.ok);
    for (int e = 0; e < Entry::Count; ++e)
        EXPECT_EQ(read.record.text[e], "") << e;
}

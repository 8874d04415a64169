// Label files dropped on the program from a file manager: on the main frame, on the
// fields of an open label and on the Card View.

#include "tests/gui/EditorFixture.h"

#include "app/LabelDropTarget.h"
#include "editor/CardView.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

using namespace guitest;

namespace
{
// Tests that label files dropped on the program open as labels, and that other files are named in
// an error message. Files reach the program in two ways: Drop calls the main frame's drop target
// directly, while DragSource moves the real pointer so that GTK finds the target itself. The tests
// write small label files built from a title and a first track, drop them, then read the outcome
// from the document manager's list, the editor fields and the recent files. They share one main
// frame and document manager, so the fixture closes all labels before and after each test.
std::string LabelWithTitle(const std::string& title, const std::string& firstTrack)
{
    // The texts go into the XML as they are, without escaping, so callers must not pass "&" or
    // "<". The places filled are the ones the tests read back as Entry::Title and
    // Entry::FrontLeft(0).
    return "<?xml version=\"1.0\"?>\n<label><title><left>" + title +
           "</left><right/></title><details><front><left><track>" + firstTrack +
           "</track></left></front></details></label>\n";
}

// Drops the files on the main frame as the drag-and-drop machinery hands them over,
// then lets the program open them.
bool Drop(const std::vector<wxString>& paths)
{
    // Null both when the frame has no drop target and when the target is not one for files.
    auto* target = dynamic_cast<wxFileDropTarget*>(Frame()->GetDropTarget());
    EXPECT_NE(target, nullptr) << "the main frame takes dropped files";
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded above
    // and the function leaves by hand.
    if (!target)
        return false;
    wxArrayString files;
    for (const wxString& p : paths)
        files.push_back(p);
    // The result tells only whether the drop was accepted, not whether a label opened: a picture
    // alone is accepted too.
    const bool accepted = target->OnDropFiles(20, 20, files);
    Pump(100);
    return accepted;
}

// Keeps the document manager's order. The tests rely on it, taking index 0 for the label opened
// first and the back for the newest.
std::vector<LabelDocument*> OpenLabels()
{
    std::vector<LabelDocument*> labels;
    for (wxDocument* d : wxGetApp().GetDocManager()->GetDocumentsVector())
        if (auto* label = wxDynamicCast(d, LabelDocument))
            labels.push_back(label);
    return labels;
}

// Answers a "Load Error" message box after checking that it names every file given.
class ExpectLoadError : public wxExpectModalBase<wxMessageDialog, ExpectLoadError>
{
public:
    explicit ExpectLoadError(std::vector<wxString> names) : m_names(std::move(names)) {}

protected:
    // Runs in place of the message box, and its return value is what the program gets as the
    // answer. Each name needs only to occur somewhere in the text, so callers can pass a bare file
    // name without its folder.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetCaption(), "Load Error");
        EXPECT_TRUE(dialog->GetMessage().Contains("This is not a correct Cassette Label.")) << dialog->GetMessage();
        for (const wxString& name : m_names)
            EXPECT_TRUE(dialog->GetMessage().Contains(name)) << dialog->GetMessage();
        return wxID_OK;
    }

private:
    std::vector<wxString> m_names;
};

// A window of its own that offers a drag as another program would: files as a file
// manager offers them (text/uri-list, and their addresses as text), or plain text only.
// It is dragged with the real pointer (XTest), so GTK's drag and drop takes the whole
// way: finding the window under the pointer, its drop sites' answers, the data's transfer.
class DragSource
{
public:
    // Takes the files to offer, or a text with an empty file list for a plain text drag.
    DragSource(const std::vector<wxString>& paths, const wxString& text) : m_text(text.utf8_str())
    {
        for (const wxString& path : paths)
        {
            gchar* uri = g_filename_to_uri(path.fn_str(), nullptr, nullptr);
            m_uris.emplace_back(uri);
            g_free(uri);
        }
        // Without a text of its own, the source offers the addresses as text too, one to a line.
        // That gives a text field the chance to take an address as typed text, which the field
        // test checks does not happen.
        if (m_text.empty())
            for (const std::string& uri : m_uris)
                m_text += uri + "\r\n";

        m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(m_window), 80, 60);
        GdkRectangle screen{};
        gdk_monitor_get_workarea(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
        // Places the 80 by 60 window near the lower right corner of the work area. In an area of
        // 1280 by 1024 at the origin it goes to (1160, 924), which leaves 40 pixels on each side.
        gtk_window_move(GTK_WINDOW(m_window), screen.x + screen.width - 120, screen.y + screen.height - 100);
        m_area = gtk_event_box_new();
        gtk_container_add(GTK_CONTAINER(m_window), m_area);
        GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
        // A text drag must not offer addresses at all, or the target could take it for files.
        if (!m_uris.empty())
            gtk_target_list_add_uri_targets(targets, UriInfo);
        gtk_target_list_add_text_targets(targets, TextInfo);
        // The drag source is set up with no targets, and the list built above is attached on the
        // next line.
        gtk_drag_source_set(m_area, GDK_BUTTON1_MASK, nullptr, 0, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
        gtk_drag_source_set_target_list(m_area, targets);
        // The widget holds its own reference to the list, so the one made here is given up.
        gtk_target_list_unref(targets);
        // The handler gets a plain pointer to this object. It stays valid because the destructor
        // destroys the window and copying is ruled out.
        g_signal_connect(m_area, "drag-data-get", G_CALLBACK(&DragSource::Give), this);
        gtk_widget_show_all(m_window);
    }
    ~DragSource() { gtk_widget_destroy(m_window); }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // Presses the button on the source, moves to `target` (screen pixels) and lets go there.
    void DragTo(const wxPoint& target)
    {
        // Both are needed before the window's origin is read below; asking for the position of a
        // missing window would fail.
        ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(m_area) && gtk_widget_get_window(m_area); }));
        // The start-up picture is a window of its own over the main frame for a while.
        ASSERT_TRUE(WaitFor(
            [] {
                for (wxWindow* window : wxTopLevelWindows)
                    if (wxDynamicCast(window, wxSplashScreen))
                        return false;
                return true;
            },
            6000));
        Pump(100);
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(m_area), &x, &y);
        // The middle of the 80 by 60 window, so that the press lands on the drag area.
        const wxPoint start(x + 40, y + 30);
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        const auto moveTo = [&](const wxPoint& p) {
            XTestFakeMotionEvent(display, -1, p.x, p.y, CurrentTime);
            // Xlib buffers requests, so without the flush the movement might not reach the server
            // before the events are handled.
            XFlush(display);
            Pump(30);
        };
        moveTo(start);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        Pump(50);
        // A jump in one go would be less like a hand; the small movements first pass GTK's drag
        // threshold and then let it follow the pointer across the windows.
        const int steps = 12;
        // Multiplying before dividing makes the last step land exactly on the target. For a
        // distance of 100, step 1 moves 8 and step 12 moves 100, whereas dividing first would end
        // at 96.
        for (int i = 1; i <= steps; ++i)
            moveTo(start + (target - start) * i / steps);
        // Over the target for a moment, as a hand would be, so the target can answer.
        for (int i = 0; i < 2; ++i)
        {
            // One pixel aside and back, because a movement to the position the pointer already has
            // would produce no motion event.
            moveTo(target + wxPoint(1, 0));
            Pump(100);
            moveTo(target);
            Pump(100);
        }
        // Letting go is the drop itself; the events that follow carry the data transfer.
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        Pump(300);
    }

private:
    // Tags given to the target lists, which GTK passes back to Give to say which form of the data
    // is wanted.
    enum
    {
        UriInfo,
        TextInfo
    };

    // Called by GTK when the target asks for the data. It is static to fit the C callback, and the
    // object arrives as the last argument.
    static void Give(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer self)
    {
        auto* source = static_cast<DragSource*>(self);
        if (info == UriInfo)
        {
            std::vector<gchar*> uris;
            for (std::string& uri : source->m_uris)
                uris.push_back(uri.data());
            // GTK expects the array to end in null. It copies the addresses, so the local vector
            // may go away afterwards.
            uris.push_back(nullptr);
            gtk_selection_data_set_uris(data, uris.data());
        }
        else
            gtk_selection_data_set_text(data, source->m_text.c_str(), -1);
    }

    std::vector<std::string> m_uris;
    std::string m_text;
    GtkWidget* m_window = nullptr;
    // A child of the window, destroyed together with it, so the destructor names only the window.
    GtkWidget* m_area = nullptr;
};

// In screen coordinates, which is what DragTo expects.
wxPoint MiddleOf(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

class LabelDrop : public testing::Test
{
protected:
    void SetUp() override { CloseAllLabels(); }
    void TearDown() override
    {
        // The Card View belongs to the shared main frame, so one left open would still be there in
        // the next test.
        if (Frame()->IsCardViewShown())
            Frame()->ShowCardView(false);
        CloseAllLabels();
    }
    TempDir dir;
};
} // namespace

TEST_F(LabelDrop, TwoDroppedLabelsOpenWithTheirTextsAndJoinTheRecentFiles)
{
    const wxString first = dir.File("first.lbl");
    // The upper-case extension shows that the ending is accepted in either case.
    const wxString second = dir.File("Second.XML");
    WriteFile(first, LabelWithTitle("Road Trip", "Opening song"));
    WriteFile(second, LabelWithTitle("Night Drive", "Closing song"));

    EXPECT_TRUE(Drop({first, second}));
    // The result is not used, because the check of the count below reports a timeout.
    WaitFor([] { return OpenLabels().size() == 2; });

    const std::vector<LabelDocument*> labels = OpenLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->GetFilename(), first);
    EXPECT_EQ(labels[1]->GetFilename(), second);
    const struct
    {
        const char* title;
        const char* track;
    } expected[] = {{"Road Trip", "Opening song"}, {"Night Drive", "Closing song"}};
    for (size_t i = 0; i < labels.size(); ++i)
    {
        MDIChild* editor = EditorOf(labels[i]);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->Field(Entry::Title)->GetValue(), expected[i].title);
        EXPECT_EQ(editor->Field(Entry::FrontLeft(0))->GetValue(), expected[i].track);
        EXPECT_FALSE(labels[i]->IsModified());
    }
    // Newest first, as after File > Open of one and then the other.
    const wxFileHistory* history = wxGetApp().GetDocManager()->GetFileHistory();
    // At least two, not exactly two: earlier tests may have left entries in the shared history.
    ASSERT_GE(history->GetCount(), 2u);
    EXPECT_EQ(history->GetHistoryFile(0), second);
    EXPECT_EQ(history->GetHistoryFile(1), first);

    // Dropping one of them again brings it forward instead of opening it twice.
    EXPECT_TRUE(Drop({first}));
    EXPECT_EQ(OpenLabels().size(), 2u);
    // The label that came forward must be the same document object as before, not a new one for
    // the same file.
    EXPECT_EQ(CurrentLabel(), labels[0]);
}

TEST_F(LabelDrop, ABrokenFileGivesTheReadersMessageAndOpensNothing)
{
    const wxString broken = dir.File("broken.lbl");
    // Well-formed XML with a different root element, so the file is refused for its content and
    // not for its syntax.
    WriteFile(broken, "<?xml version=\"1.0\"?><cassette><title/></cassette>");
    // The text given to Describe only words the failure report; this expectation answers any
    // message box with OK. ExpectLoadError is the one that compares the text.
    wxTEST_DIALOG(Drop({broken}),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("This is not a correct Cassette Label."));
    EXPECT_TRUE(OpenLabels().empty());
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(1), "Load failed.");
    const wxFileHistory* history = wxGetApp().GetDocManager()->GetFileHistory();
    // A file that failed to load must not be offered again among the recent files.
    for (size_t i = 0; i < history->GetCount(); ++i)
        EXPECT_NE(history->GetHistoryFile(i), broken);
}

TEST_F(LabelDrop, FilesThatAreNotLabelsAreNamedInTheReadersMessage)
{
    const wxString picture = dir.File("cover.png");
    const wxString label = dir.File("tape.lbl");
    WriteFile(picture, "not a label");
    WriteFile(label, LabelWithTitle("Only This", "One"));

    wxTEST_DIALOG(EXPECT_TRUE(Drop({picture})), ExpectLoadError({"cover.png"}));
    EXPECT_TRUE(OpenLabels().empty());

    // A mixed drop: the wrong file is reported while the label beside it still opens.
    wxTEST_DIALOG(EXPECT_TRUE(Drop({picture, label})), ExpectLoadError({"cover.png"}));
    WaitFor([] { return OpenLabels().size() == 1; });
    const std::vector<LabelDocument*> labels = OpenLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(EditorOf(labels[0])->Field(Entry::Title)->GetValue(), "Only This");
}

TEST_F(LabelDrop, FilesDraggedOntoAFieldOpenAsLabelsAndTextGoesIn)
{
    const wxString label = dir.File("tape.lbl");
    const wxString picture = dir.File("cover.png");
    WriteFile(label, LabelWithTitle("Dropped In", "First"));
    WriteFile(picture, "not a label");

    LabelDocument* open = NewLabel();
    ASSERT_NE(open, nullptr);
    // The second track row, which a new label leaves empty, so any text found there later must
    // have come from a drop.
    EntryField* field = EditorOf(open)->Field(Entry::FrontLeft(1));
    // The drag aims at screen pixels, so the field must be visible before its middle is worked
    // out.
    ASSERT_TRUE(WaitFor([&] { return field->IsShownOnScreen(); }));

    {
        // Each source lives in a block of its own, so its window is gone before the next one is
        // made.
        DragSource files({label}, wxEmptyString);
        files.DragTo(MiddleOf(field));
    }
    EXPECT_EQ(field->GetValue(), "") << "no address typed into the field: " << field->GetValue();
    EXPECT_FALSE(open->IsModified());
    ASSERT_TRUE(WaitFor([] { return OpenLabels().size() == 2; })) << "the label opens";
    // Index 1 is the dropped label, as the label opened by hand came first.
    EXPECT_EQ(EditorOf(OpenLabels()[1])->Field(Entry::Title)->GetValue(), "Dropped In");

    // Back on the first label: a file that is not a label is named in the reader's message.
    EditorOf(open)->Activate();
    ASSERT_TRUE(WaitFor([&] { return field->IsShownOnScreen(); }));
    {
        DragSource files({picture}, wxEmptyString);
        // The message box appears while DragTo is still handling events, so the whole drag runs
        // inside the macro.
        wxTEST_DIALOG(files.DragTo(MiddleOf(field)), ExpectLoadError({"cover.png"}));
    }
    EXPECT_EQ(OpenLabels().size(), 2u);
    EXPECT_EQ(field->GetValue(), "");

    // Plain text is still text, inserted where it is dropped.
    {
        DragSource text({}, "Side B");
        text.DragTo(MiddleOf(field));
    }
    EXPECT_TRUE(WaitFor([&] { return field->GetValue() == "Side B"; })) << field->GetValue();
    // The opposite of the file drop above: inserted text is a change to the label.
    EXPECT_TRUE(open->IsModified());
    EXPECT_EQ(OpenLabels().size(), 2u);
}

TEST_F(LabelDrop, FilesDraggedAnywhereOnALabelOrTheCardViewOpen)
{
    LabelDocument* open = NewLabel();
    ASSERT_NE(open, nullptr);
    MDIChild* editor = EditorOf(open);
    Frame()->ShowCardView(true);
    const struct
    {
        const char* where;
        // A function rather than a fixed point, because the position is right only after the
        // editor has been activated and, for the first spot, scrolled.
        std::function<wxPoint()> spot;
    } spots[] = {
        {"a field not in use (back rows of a normal label)",
         [&] {
             // Further than the panel reaches, so it stops at the bottom, where the back rows are.
             editor->GetPanel()->Scroll(0, 10000);
             Pump(50);
             // Confirms the case in hand: the drop goes to a disabled field, which takes no input
             // itself.
             EXPECT_FALSE(editor->Field(Entry::BackLeft(8))->IsEnabled());
             return MiddleOf(editor->Field(Entry::BackLeft(8)));
         }},
        {"the panel between the fields", [&] { return editor->GetPanel()->ClientToScreen(wxPoint(1, 1)); }},
        {"the Card View", [] { return MiddleOf(Frame()->GetCardView()->GetCanvas()); }},
    };
    // Starts at 1 for the label opened above. It serves as the number in the file name, tape1 to
    // tape3, and after the increment as the expected count of labels.
    size_t opened = 1;
    for (const auto& spot : spots)
    {
        const wxString label = dir.File(wxString::Format("tape%zu.lbl", opened));
        // The description of the spot doubles as the label's title, so the title check shows that
        // this very file was opened.
        WriteFile(label, LabelWithTitle(spot.where, "First"));
        // The label opened in the previous round has come to the front, so the first editor is
        // brought back before each drag.
        editor->Activate();
        ASSERT_TRUE(WaitFor([&] { return editor->IsShownOnScreen() && CurrentLabel() == open; })) << spot.where;
        {
            DragSource files({label}, wxEmptyString);
            files.DragTo(spot.spot());
        }
        ++opened;
        ASSERT_TRUE(WaitFor([&] { return OpenLabels().size() == opened; })) << spot.where;
        EXPECT_EQ(EditorOf(OpenLabels().back())->Field(Entry::Title)->GetValue(), spot.where);
    }
    // After three drops, two of them on its own editor, the first label must still be unchanged.
    EXPECT_FALSE(open->IsModified());
}

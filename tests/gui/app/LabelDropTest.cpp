// Label files dropped on the main frame from a file manager.

#include "tests/gui/EditorFixture.h"

#include "app/LabelDropTarget.h"

#include <gtest/gtest.h>
#include <wx/dnd.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>

using namespace guitest;

namespace
{
std::string LabelWithTitle(const std::string& title, const std::string& firstTrack)
{
    return "<?xml version=\"1.0\"?>\n<label><title><left>" + title +
           "</left><right/></title><details><front><left><track>" + firstTrack +
           "</track></left></front></details></label>\n";
}

// Drops the files on the main frame as the drag-and-drop machinery hands them over,
// then lets the program open them.
bool Drop(const std::vector<wxString>& paths)
{
    auto* target = dynamic_cast<wxFileDropTarget*>(Frame()->GetDropTarget());
    EXPECT_NE(target, nullptr) << "the main frame takes dropped files";
    if (!target)
        return false;
    wxArrayString files;
    for (const wxString& p : paths)
        files.push_back(p);
    const bool accepted = target->OnDropFiles(20, 20, files);
    Pump(100);
    return accepted;
}

std::vector<LabelDocument*> OpenLabels()
{
    std::vector<LabelDocument*> labels;
    for (wxDocument* d : wxGetApp().GetDocManager()->GetDocumentsVector())
        if (auto* label = wxDynamicCast(d, LabelDocument))
            labels.push_back(label);
    return labels;
}

class LabelDrop : public testing::Test
{
protected:
    void SetUp() override { CloseAllLabels(); }
    void TearDown() override { CloseAllLabels(); }
    TempDir dir;
};
} // namespace

TEST_F(LabelDrop, TwoDroppedLabelsOpenWithTheirTextsAndJoinTheRecentFiles)
{
    const wxString first = dir.File("first.lbl");
    const wxString second = dir.File("Second.XML");
    WriteFile(first, LabelWithTitle("Road Trip", "Opening song"));
    WriteFile(second, LabelWithTitle("Night Drive", "Closing song"));

    EXPECT_TRUE(Drop({first, second}));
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
    ASSERT_GE(history->GetCount(), 2u);
    EXPECT_EQ(history->GetHistoryFile(0), second);
    EXPECT_EQ(history->GetHistoryFile(1), first);

    // Dropping one of them again brings it forward instead of opening it twice.
    EXPECT_TRUE(Drop({first}));
    EXPECT_EQ(OpenLabels().size(), 2u);
    EXPECT_EQ(CurrentLabel(), labels[0]);
}

TEST_F(LabelDrop, ABrokenFileGivesTheReadersMessageAndOpensNothing)
{
    const wxString broken = dir.File("broken.lbl");
    WriteFile(broken, "<?xml version=\"1.0\"?><cassette><title/></cassette>");
    wxTEST_DIALOG(Drop({broken}),
                  wxExpectModal<wxMessageDialog>(wxID_OK).Describe("This is not a correct Cassette Label."));
    EXPECT_TRUE(OpenLabels().empty());
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(1), "Load failed.");
    const wxFileHistory* history = wxGetApp().GetDocManager()->GetFileHistory();
    for (size_t i = 0; i < history->GetCount(); ++i)
        EXPECT_NE(history->GetHistoryFile(i), broken);
}

TEST_F(LabelDrop, FilesThatAreNotLabelsArePassedOver)
{
    const wxString picture = dir.File("cover.png");
    const wxString label = dir.File("tape.lbl");
    WriteFile(picture, "not a label");
    WriteFile(label, LabelWithTitle("Only This", "One"));

    EXPECT_FALSE(Drop({picture})) << "a drop of no label is refused";
    EXPECT_TRUE(OpenLabels().empty());

    EXPECT_TRUE(Drop({picture, label}));
    WaitFor([] { return OpenLabels().size() == 1; });
    const std::vector<LabelDocument*> labels = OpenLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(EditorOf(labels[0])->Field(Entry::Title)->GetValue(), "Only This");
}

// The entry fields' window identifiers (10000 + entry) belong to the fields alone: the
// frames, bars and dialogs of the program take none of them, so a look-up by identifier
// finds the field.

#include "tests/gui/EditorFixture.h"

#include "update/UpdateChecker.h"
#include "update/Updateavailable.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <set>
#include <wx/config.h>
#include <wx/testing.h>

using namespace guitest;

namespace
{
void Collect(wxWindow* window, std::set<wxWindow*>* all)
{
    if (!all->insert(window).second)
        return;
    for (wxWindow* child : window->GetChildren())
        Collect(child, all);
}

// Every window of the program, from the top-level ones down.
std::set<wxWindow*> AllWindows()
{
    std::set<wxWindow*> all;
    for (wxWindow* top : wxTopLevelWindows)
        Collect(top, &all);
    return all;
}

std::string Describe(wxWindow* window)
{
    return std::string(wxString(window->GetClassInfo()->GetClassName()).utf8_string()) + " \"" +
           window->GetName().utf8_string() + "\" " + std::to_string(window->GetId());
}

void ExpectEntryIdsOnlyOnFields(MDIChild* editor)
{
    const std::set<wxWindow*> all = AllWindows();
    EXPECT_GT(all.size(), size_t(Entry::Count));
    for (wxWindow* window : all)
    {
        const int entry = Entry::FromId(window->GetId());
        if (entry >= 0 && entry < Entry::Count)
        {
            EXPECT_EQ(window, editor->Field(entry)) << Describe(window) << " has an entry field's identifier";
        }
    }
    for (int entry = 0; entry < Entry::Count; ++entry)
        EXPECT_EQ(wxWindow::FindWindowById(Entry::Id(entry)), editor->Field(entry)) << "entry " << entry;
}

// Runs the check while "Update available" stands over the main frame.
class WhileUpdateDialogShows : public wxExpectModalBase<Updateavailable, WhileUpdateDialogShows>
{
public:
    explicit WhileUpdateDialogShows(std::function<void()> check) : m_check(std::move(check)) {}

protected:
    int OnInvoked(Updateavailable*) const override
    {
        m_check();
        return wxID_OK;
    }

private:
    std::function<void()> m_check;
};
} // namespace

class WindowIdsTest : public EditorTest
{
};

TEST_F(WindowIdsTest, OnlyEntryFieldsCarryEntryIdentifiers)
{
    ExpectEntryIdsOnlyOnFields(frame);

    testhttp::LoopbackHttpServer server;
    server.Serve("/versions.txt", testhttp::Text("quillx=999.0\n"));
    const wxString key = wxString("/settings/") + UpdateSettings::ListUrlKey;
    wxGetApp().GetConfig()->Write(key, wxString::FromUTF8(server.Url("/versions.txt")));
    bool shown = false;
    wxTEST_DIALOG(Command(Frame(), 10001), WhileUpdateDialogShows([&] {
                      shown = true;
                      ExpectEntryIdsOnlyOnFields(frame);
                  }));
    wxGetApp().GetConfig()->DeleteEntry(key);
    EXPECT_TRUE(shown);
}

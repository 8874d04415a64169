// Recovery snapshots of unsaved labels: written a few seconds after typing, gone with
// Save, with No to the save question and at a normal exit, offered back by "Recover
// Labels" after the program was killed.

#include "tests/gui/EditorFixture.h"

#include "app/RecoverLabelsDialog.h"
#include "app/RecoveryKeeper.h"
#include "editor/EntryField.h"
#include "label/LabelFile.h"
#include "label/LabelHistory.h"
#include "label/RecoveryStore.h"
#include "label/SafeFile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <map>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/time.h>
#include <wx/uiaction.h>

using namespace guitest;

namespace
{
// The keeper's Check takes its time as an argument in this unit, so the tests can hand it moments
// before or after now instead of sleeping.
long long Now()
{
    return wxGetUTCTimeMillis().GetValue();
}

// A folder that does not exist gives an empty list, which the callers read as "nothing left
// behind". wxDir lists in no fixed order, so the names are sorted; two listings of the same folder
// can then be compared with ==.
std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir;
    wxString name;
    if (wxDirExists(folder) && dir.Open(folder))
        for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
            names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The simulator sends real key events, which go to whatever has the keyboard focus, so the field
// is focused first and the caret put at the end to append. The text arrives through the event
// loop, hence the wait. A timeout is not reported here; it shows in the caller's next check of the
// field.
void TypeInto(EntryField* field, const wxString& text)
{
    FocusField(field);
    field->SetInsertionPointEnd();
    wxUIActionSimulator().Text(text.utf8_str());
    WaitFor([&] { return field->GetValue().EndsWith(text); });
}

// A label file with a title and a bold first track.
void WriteLabel(const wxString& path, const wxString& title)
{
    LabelRecord record;
    record.text[Entry::Title] = title;
    record.text[Entry::FrontLeft(0)] = "Intro";
    wxString error;
    // A failed ASSERT leaves this helper but not the test that called it, so the caller carries on
    // without the file.
    ASSERT_TRUE(SaveFileAtomically(path, WriteLabelXml(record, wxString(), "1", "t", &error), &error)) << error;
}

// Sets the time of a file's last change, as a save that long ago left it.
void SetFileTime(const wxString& path, long long secondsAgo)
{
    const struct timespec times[2] = {{time(nullptr) - secondsAgo, 0}, {time(nullptr) - secondsAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, NativeFileName(path).c_str(), times, 0), 0);
}

// Answers a message box and notes what it says, extended message included.
class AnswerMessage : public wxExpectModalBase<wxMessageDialog, AnswerMessage>
{
public:
    AnswerMessage(int answer, wxString* text) : m_answer(answer), m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage() + "\n" + dialog->GetExtendedMessage();
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_text;
};

class RecoveryTest : public EditorTest
{
protected:
    // Borrowed from the running program, which also drives it with its own timer; the tests add
    // their own calls to Check, SnapshotNow and Flush.
    RecoveryKeeper* keeper = wxGetApp().GetRecovery();
};

TEST_F(RecoveryTest, TypingIsSnapshottedWhenQuietAndAtLeastEveryFewSeconds)
{
    ASSERT_NE(keeper, nullptr);
    TypeInto(frame->Field(Entry::Title), "Mixtape");
    // A keystroke only counts the change: nothing is written yet.
    keeper->Check(Now());
    keeper->Flush();
    EXPECT_TRUE(keeper->SnapshotPathOf(doc).empty());
    keeper->Check(doc->GetLastChangeMs() + RecoveryKeeper::QuietMs - 100);
    EXPECT_TRUE(keeper->SnapshotPathOf(doc).empty());
    keeper->Check(doc->GetLastChangeMs() + RecoveryKeeper::QuietMs);
    keeper->Flush();
    const wxString snapshot = keeper->SnapshotPathOf(doc);
    ASSERT_FALSE(snapshot.empty());
    EXPECT_TRUE(snapshot.StartsWith(DefaultRecoveryFolder() + "/")) << snapshot;
    EXPECT_EQ(ReadLabelFile(snapshot).record.text[Entry::Title], "Mixtape");

    // Typing that never pauses is still written once a few seconds have passed since the
    // first change after the last snapshot.
    TypeInto(frame->Field(Entry::Details), "C90");
    keeper->Check(Now() - RecoveryKeeper::MaxPendingMs); // the change is first seen
    TypeInto(frame->Field(Entry::Details), "!");
    keeper->Check(Now() + 100);
    keeper->Flush();
    EXPECT_EQ(ReadLabelFile(snapshot).record.text[Entry::Details], "C90!");

    // And the program's own timer does it a few seconds after the last key.
    TypeInto(frame->Field(Entry::FrontLeft(0)), "Side A");
    const long long typed = Now();
    EXPECT_TRUE(WaitFor(
        [&] {
            keeper->Flush();
            return ReadLabelFile(snapshot).record.text[Entry::FrontLeft(0)] == "Side A";
        },
        8000));
    // Quiet time and one look of the timer make 5 s; a busy machine may add a little.
    EXPECT_LE(Now() - typed, RecoveryKeeper::QuietMs + RecoveryKeeper::PollMs + 1000);
}

// Each part makes a snapshot with SnapshotNow, which needs no quiet time, ends the unsaved state
// in one way, and lets Check notice that there is nothing left to keep.
TEST_F(RecoveryTest, SnapshotGoesWithSaveWithNoToTheSaveQuestionAndWithUndoToSaved)
{
    TempDir dir;
    const wxString path = dir.File("tape.lbl");
    TypeInto(frame->Field(Entry::FrontLeft(0)), "Intro");
    Command(frame, wxID_BOLD);
    TypeInto(frame->Field(Entry::Title), "Cafe");
    keeper->SnapshotNow(doc);
    keeper->Flush();
    // Kept in a variable because SnapshotPathOf turns empty once the snapshot is dropped, and the
    // test still has to look for the file afterwards.
    const wxString snapshot = keeper->SnapshotPathOf(doc);
    const LabelReadResult read = ReadLabelFile(snapshot);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.record.text[Entry::Title], "Cafe");
    EXPECT_EQ(read.record.style[Entry::FrontLeft(0)].weight, wxFONTWEIGHT_BOLD);
    RecoveryInfo info;
    // The sidecar shares the snapshot's name up to the last dot: a snapshot "a-1.lbl" has its
    // details in "a-1.info".
    ASSERT_TRUE(ReadRecoveryInfo(ReadFile(snapshot.BeforeLast('.') + ".info"), info));
    EXPECT_EQ(info.file, ""); // never saved
    EXPECT_EQ(info.title, doc->GetUserReadableName());
    EXPECT_EQ(info.changedMs, doc->GetLastChangeMs());

    wxTEST_DIALOG(Command(frame, wxID_SAVE), AnswerFileDialog(path));
    // Saving only makes the label unmodified; the test expects the file to be gone after the next
    // Check and Flush, not right after the command.
    keeper->Check(Now());
    keeper->Flush();
    EXPECT_FALSE(wxFileExists(snapshot));
    EXPECT_TRUE(keeper->SnapshotPathOf(doc).empty());

    // Typing and undoing it again: as saved, so nothing to keep.
    TypeInto(frame->Field(Entry::Details), "x");
    keeper->SnapshotNow(doc);
    keeper->Flush();
    ASSERT_TRUE(wxFileExists(keeper->SnapshotPathOf(doc)));
    Command(frame, wxID_UNDO);
    // Without this a failing undo would look like a keeper that forgot to remove the snapshot.
    ASSERT_FALSE(doc->IsModified());
    keeper->Check(Now());
    keeper->Flush();
    EXPECT_TRUE(keeper->SnapshotPathOf(doc).empty());

    TypeInto(frame->Field(Entry::Details), "y");
    keeper->SnapshotNow(doc);
    keeper->Flush();
    // Asked for again, since the earlier snapshot was dropped and its path no longer belongs to
    // the label.
    const wxString again = keeper->SnapshotPathOf(doc);
    ASSERT_TRUE(wxFileExists(again));
    RecoveryInfo named;
    ASSERT_TRUE(ReadRecoveryInfo(ReadFile(again.BeforeLast('.') + ".info"), named));
    EXPECT_EQ(named.file, path);
    // The stamp describes the saved file as it was when the snapshot was made. Recovery compares
    // it with the file found later to tell the user that it has changed on disk since.
    EXPECT_EQ(named.fileStamp, StampOfFile(path));
    // Closing ends the document, so from here on the test works with the path in "again" and no
    // longer touches doc.
    wxTEST_DIALOG(Command(frame, wxID_CLOSE), wxExpectModal<wxMessageDialog>(wxID_NO).Describe("save question"));
    keeper->Check(Now());
    keeper->Flush();
    EXPECT_FALSE(wxFileExists(again));
}

TEST_F(RecoveryTest, AFolderThatCannotBeWrittenIsSaidOnceAndEditingGoesOn)
{
    TempDir dir;
    WriteFile(dir.File("state"), "a file where the folder should be");
    RecoveryKeeper blocked(wxGetApp().GetDocManager(), dir.File("state") + "/quillbox/recovery");
    TypeInto(frame->Field(Entry::Title), "Blocked");
    wxStatusBar* status = Frame()->GetStatusBar();
    status->SetStatusText("", 1);
    wxString said;
    wxTEST_DIALOG(
        {
            blocked.Check(Now() + RecoveryKeeper::QuietMs);
            Pump(100);
        },
        AnswerMessage(wxID_OK, &said));
    const wxString message = status->GetStatusText(1);
    EXPECT_TRUE(message.StartsWith("Unsaved labels cannot be kept for recovery: ")) << message;
    EXPECT_TRUE(message.Contains(dir.File("state"))) << message;
    // In full in a message of its own: the status bar cuts it off.
    EXPECT_TRUE(said.StartsWith("Unsaved labels cannot be kept for recovery.\ncannot make the folder " +
                                dir.File("state") + "/quillbox: "))
        << said;
    EXPECT_TRUE(said.EndsWith("only saving keeps your changes.")) << said;
    EXPECT_TRUE(blocked.SnapshotPathOf(doc).empty());

    status->SetStatusText("", 1);
    TypeInto(frame->Field(Entry::Title), " on");
    wxTestingModalHook none; // said once
    blocked.Check(Now() + RecoveryKeeper::QuietMs);
    Pump(100);
    none.CheckUnmetExpectations();
    EXPECT_EQ(status->GetStatusText(1), ""); // said once
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "Blocked on");
    EXPECT_TRUE(doc->IsModified());
}

bool IsOpen(LabelDocument* doc)
{
    const auto docs = wxGetApp().GetDocManager()->GetDocumentsVector();
    return std::find(docs.begin(), docs.end(), doc) != docs.end();
}

// The file can no longer be written (a folder now stands at its name): Close, Yes to save,
// OK to the failure. Closing must not throw the changes away, nor their recovery copy.
TEST_F(RecoveryTest, AFailedSaveOnCloseKeepsTheLabelOpenModifiedAndItsCopy)
{
    TempDir dir;
    const wxString path = dir.File("tape.lbl");
    WriteLabel(path, "As saved");
    auto* label = wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(path, wxDOC_SILENT), LabelDocument);
    ASSERT_NE(label, nullptr);
    MDIChild* editor = EditorOf(label);
    TypeInto(editor->Field(Entry::Title), " and typed");
    keeper->SnapshotNow(label);
    keeper->Flush();
    const wxString copy = keeper->SnapshotPathOf(label);
    ASSERT_TRUE(wxFileExists(copy));
    ASSERT_TRUE(wxRemoveFile(path));
    ASSERT_TRUE(wxMkdir(path));

    for (int answer : {wxID_OK, wxID_CANCEL})
    {
        SCOPED_TRACE(answer);
        wxString text;
        wxTEST_DIALOG(Command(editor, wxID_CLOSE), wxExpectModal<wxMessageDialog>(wxID_YES).Describe("save question"),
                      AnswerMessage(answer, &text));
        Pump(50);
        ASSERT_TRUE(IsOpen(label));
        EXPECT_TRUE(label->IsModified());
        EXPECT_EQ(editor->Field(Entry::Title)->GetValue(), "As saved and typed");
        // Why, in full.
        EXPECT_TRUE(text.StartsWith("Save failed!\n")) << text;
        EXPECT_TRUE(text.Contains(path + "\": not a regular file")) << text;
        keeper->Check(Now());
        keeper->Flush();
        EXPECT_TRUE(wxFileExists(copy));
    }

    // No to the save question lets the changes go, and the copy with them.
    wxTEST_DIALOG(Command(editor, wxID_CLOSE), wxExpectModal<wxMessageDialog>(wxID_NO).Describe("save question"));
    EXPECT_FALSE(IsOpen(label));
    EXPECT_FALSE(wxFileExists(copy));
}

// A close that cannot be refused (the session ends) with the save question answered Cancel:
// the label goes, its copy stays for the next start, with what was typed last.
TEST_F(RecoveryTest, ALabelClosedWithChangesNobodyLetGoKeepsItsCopy)
{
    TypeInto(frame->Field(Entry::Title), "Kept");
    keeper->SnapshotNow(doc);
    keeper->Flush();
    const wxString copy = keeper->SnapshotPathOf(doc);
    ASSERT_TRUE(wxFileExists(copy));
    TypeInto(frame->Field(Entry::Title), " for later");
    wxTEST_DIALOG(wxGetApp().GetDocManager()->CloseDocument(doc, true),
                  wxExpectModal<wxMessageDialog>(wxID_CANCEL).Describe("save question"));
    doc = nullptr;
    keeper->Check(Now());
    keeper->Flush();
    ASSERT_TRUE(wxFileExists(copy));
    EXPECT_EQ(ReadLabelFile(copy).record.text[Entry::Title], "Kept for later");
    wxRemoveFile(copy);
    wxRemoveFile(copy.BeforeLast('.') + ".info");
}

// Outside a close the failure keeps its OK and Cancel; OK ignores it under the label's own
// name, and Save As to a name that cannot be written keeps the label's name.
TEST_F(RecoveryTest, AFailedSaveAsKeepsTheLabelsName)
{
    TempDir dir;
    const wxString fifo = dir.File("pipe.lbl");
    ASSERT_EQ(mkfifo(NativeFileName(fifo).c_str(), 0644), 0);
    const wxString name = doc->GetUserReadableName();
    for (int answer : {wxID_OK, wxID_CANCEL})
    {
        wxString text;
        wxTEST_DIALOG(Command(frame, wxID_SAVEAS), AnswerFileDialog(fifo), AnswerMessage(answer, &text));
        EXPECT_EQ(text, "Save failed!\nClick OK to ignore\nor Cancel and use SaveAs.\nCannot save over \"" + fifo +
                            "\": not a regular file");
        EXPECT_EQ(doc->GetUserReadableName(), name) << doc->GetFilename();
        EXPECT_FALSE(doc->GetDocumentSaved());
        EXPECT_TRUE(frame->GetTitle().StartsWith(name)) << frame->GetTitle();
    }
}

// A file changed by another program since the label read it: Save asks, and Escape
// (Cancel) writes nothing, Save As keeps both, Overwrite replaces it.
TEST_F(RecoveryTest, AFileChangedElsewhereIsNotOverwrittenWithoutAsking)
{
    const struct
    {
        const char* what;
        int answer;
        const char* onDisk;
        bool renamed;
    } cases[] = {
        {"cancel", wxID_CANCEL, "Changed elsewhere", false},
        {"save as", wxID_NO, "Changed elsewhere", true},
        {"overwrite", wxID_YES, "Mine typed", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.File("tape.lbl");
        const wxString other = dir.File("mine.lbl");
        WriteLabel(path, "Mine");
        auto* label = wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(path, wxDOC_SILENT), LabelDocument);
        ASSERT_NE(label, nullptr);
        TypeInto(EditorOf(label)->Field(Entry::Title), " typed");
        WriteLabel(path, "Changed elsewhere"); // another program saves it
        wxString text;
        if (c.renamed)
        {
            wxTEST_DIALOG(Command(EditorOf(label), wxID_SAVE), AnswerMessage(c.answer, &text), AnswerFileDialog(other));
        }
        else
        {
            wxTEST_DIALOG(Command(EditorOf(label), wxID_SAVE), AnswerMessage(c.answer, &text));
        }
        EXPECT_TRUE(text.StartsWith(path + " has changed on disk since")) << text;
        EXPECT_EQ(ReadLabelFile(path).record.text[Entry::Title], c.onDisk);
        EXPECT_EQ(label->IsModified(), c.answer == wxID_CANCEL);
        EXPECT_EQ(label->GetFilename(), c.renamed ? other : path);
        if (c.renamed)
        {
            EXPECT_EQ(ReadLabelFile(other).record.text[Entry::Title], "Mine typed");
        }
        // Saved (or asked) once: the next save does not ask again.
        if (c.answer != wxID_CANCEL)
        {
            TypeInto(EditorOf(label)->Field(Entry::Title), "!");
            wxTestingModalHook hook;
            Command(EditorOf(label), wxID_SAVE);
            hook.CheckUnmetExpectations();
            EXPECT_FALSE(label->IsModified());
        }
        label->Modify(false);
        wxGetApp().GetDocManager()->CloseDocument(label, true);
    }
}

// A second Quillbox opening a label that this one has open says so; what it then saves is
// not overwritten here without asking.
TEST_F(RecoveryTest, ASecondInstanceSaysTheLabelIsOpenHereAndItsSaveIsKept)
{
    TempDir dir, other;
    const wxString path = dir.File("tape.lbl");
    WriteLabel(path, "Mine");
    auto* label = wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(path, wxDOC_SILENT), LabelDocument);
    ASSERT_NE(label, nullptr);
    keeper->Flush();
    const wxString stateHome = DefaultRecoveryFolder().BeforeLast('/').BeforeLast('/');
    std::string out;
    ASSERT_EQ(RunScenario("recovery-elsewhere", other.Path(),
                          {"XDG_STATE_HOME=" + stateHome.utf8_string(), "QB_OPEN=" + path.utf8_string()}, &out),
              0)
        << out;
    EXPECT_NE(out.find("message: tape.lbl is already open in another Quillbox window.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("saved: 1\n"), std::string::npos) << out;
    ASSERT_EQ(ReadLabelFile(path).record.text[Entry::Title], "Mine from B");

    TypeInto(EditorOf(label)->Field(Entry::Title), " from A");
    wxString text;
    wxTEST_DIALOG(Command(EditorOf(label), wxID_SAVE), AnswerMessage(wxID_CANCEL, &text));
    EXPECT_TRUE(text.StartsWith(path + " has changed on disk since")) << text;
    EXPECT_EQ(ReadLabelFile(path).record.text[Entry::Title], "Mine from B");
    EXPECT_TRUE(label->IsModified());
}

// The snapshots of an instance that is gone, written as it wrote them.
struct DeadInstance
{
    explicit DeadInstance(const wxString& folder, const wxString& id = "999999999-1")
    {
        wxString error;
        EXPECT_TRUE(instance.Open(folder, &error, id)) << error;
    }
    ~DeadInstance() { Gone(); }
    void Add(int number, const LabelRecord& record, const RecoveryInfo& info)
    {
        SnapshotWriter writer;
        writer.Write(instance.SnapshotPath(number), WriteLabelXml(record, wxString(), "1", "t", nullptr),
                     instance.InfoPath(number), WriteRecoveryInfo(info));
    }
    void Gone()
    {
        // Killed: the lock file stays, nobody holds it.
        if (!instance.IsOpen())
            return;
        const wxString lock = instance.Folder() + "/" + instance.Id() + ".lock";
        const std::string owner = ReadFile(lock);
        instance.Close();
        WriteFile(lock, owner);
    }
    RecoveryInstance instance;
};

class RecoverDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = wxGetApp().GetRecovery()->Folder();
        original = dir.File("mix.lbl");
        WriteLabel(original, "As saved");
        SetFileTime(original, 3600); // saved an hour ago, typed into since
        LabelRecord record;
        record.text[Entry::Title] = "Typed since";
        record.style[Entry::FrontLeft(0)].weight = wxFONTWEIGHT_BOLD;
        record.text[Entry::FrontLeft(0)] = "Intro";
        dead.Add(1, record, RecoveryInfo{original, "mix.lbl", Now() - 2000, StampOfFile(original)});
        record.text[Entry::Title] = "Never saved";
        dead.Add(2, record, RecoveryInfo{wxString(), "unnamed7", Now() - 1000, FileStamp()});
        WriteFile(dead.instance.SnapshotPath(3), "<?xml version=\"1.0\"?><lab");
        WriteFile(dead.instance.InfoPath(3), WriteRecoveryInfo(RecoveryInfo{wxString(), "broken", Now(), {}}));
    }
    void TearDown() override
    {
        CloseAllLabels();
        for (const FoundSnapshot& s : FindOrphanedSnapshots(folder))
            RemoveSnapshot(s);
        RemoveStaleLocks(folder);
    }
    std::vector<wxString> Left() const
    {
        std::vector<wxString> left;
        for (const wxString& name : FilesIn(folder))
            if (name.StartsWith(dead.instance.Id()))
                left.push_back(name);
        return left;
    }

    TempDir dir;
    wxString folder;
    wxString original;
    // Members are built before SetUp runs, when "folder" is still empty, so the path is asked for
    // directly. The instance also outlives TearDown, being destroyed with the fixture.
    DeadInstance dead{wxGetApp().GetRecovery()->Folder()};
};

class ExpectRecovery : public wxExpectModalBase<RecoverLabelsDialog, ExpectRecovery>
{
public:
    ExpectRecovery(int answer, std::vector<std::vector<wxString>>* rows, std::vector<bool> ticks = {})
        : m_answer(answer), m_rows(rows), m_ticks(std::move(ticks))
    {
    }

protected:
    int OnInvoked(RecoverLabelsDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Recover Labels");
        wxListCtrl* list = nullptr;
        for (wxWindow* child : dialog->GetChildren())
            if (!list)
                list = wxDynamicCast(child, wxListCtrl);
        EXPECT_NE(list, nullptr);
        int width = 0;
        for (int column = 0; list && column < list->GetColumnCount(); ++column)
            width += list->GetColumnWidth(column);
        // Nothing cut: every column fits its texts, the list fits its columns.
        if (list)
        {
            EXPECT_LE(width, list->GetClientSize().x);
        }
        for (size_t row = 0; row < dialog->GetRowCount(); ++row)
        {
            for (int column = 0; list && column < list->GetColumnCount(); ++column)
            {
                const wxString text = dialog->GetRowText(row, static_cast<RecoverLabelsDialog::Column>(column));
                EXPECT_GE(list->GetColumnWidth(column), list->GetTextExtent(text).x + 8) << text;
            }
            m_rows->push_back({dialog->GetRowText(row, RecoverLabelsDialog::NameColumn),
                               dialog->GetRowText(row, RecoverLabelsDialog::FolderColumn),
                               dialog->GetRowText(row, RecoverLabelsDialog::NoteColumn),
                               dialog->IsTicked(row) ? "ticked" : "not ticked"});
            EXPECT_FALSE(dialog->GetRowText(row, RecoverLabelsDialog::TimeColumn).empty());
            if (row < m_ticks.size())
                dialog->Tick(row, m_ticks[row]);
        }
        return m_answer;
    }

private:
    int m_answer;
    std::vector<std::vector<wxString>>* m_rows;
    std::vector<bool> m_ticks;
};

TEST_F(RecoverDialogTest, RecoverOpensTheTickedLabelsModifiedUnderTheirOwnNames)
{
    // Saved elsewhere before the label's last change.
    WriteLabel(original, "Saved elsewhere since");
    SetFileTime(original, 1800);
    dead.Gone();
    std::vector<std::vector<wxString>> rows;
    wxTEST_DIALOG(wxGetApp().GetRecovery()->OfferRecovery(Frame()),
                  ExpectRecovery(RecoverLabelsDialog::Recover, &rows));
    const std::vector<std::vector<wxString>> listed = {
        {"mix.lbl", dir.Path(), "the file has changed on disk since", "ticked"},
        {"unnamed7", "untitled", "", "ticked"},
        {"broken", "untitled", "cannot be read", "ticked"},
    };
    EXPECT_EQ(rows, listed);

    std::vector<LabelDocument*> docs;
    for (wxDocument* d : wxGetApp().GetDocManager()->GetDocumentsVector())
        docs.push_back(wxDynamicCast(d, LabelDocument));
    ASSERT_EQ(docs.size(), 2u);
    LabelDocument* mix = docs[0];
    EXPECT_EQ(mix->GetFilename(), original);
    EXPECT_EQ(mix->GetUserReadableName(), "mix.lbl");
    EXPECT_TRUE(mix->IsModified());
    EXPECT_TRUE(EditorOf(mix)->GetTitle().Contains("*")) << EditorOf(mix)->GetTitle();
    EXPECT_EQ(EditorOf(mix)->Field(Entry::Title)->GetValue(), "Typed since");
    EXPECT_EQ(EditorOf(mix)->Field(Entry::FrontLeft(0))->GetFieldStyle().weight, wxFONTWEIGHT_BOLD);
    EXPECT_EQ(ReadLabelFile(original).record.text[Entry::Title], "Saved elsewhere since"); // untouched
    EXPECT_EQ(docs[1]->GetUserReadableName(), "unnamed7");
    EXPECT_TRUE(docs[1]->GetFilename().empty());
    EXPECT_FALSE(docs[1]->GetDocumentSaved());

    // The damaged one stays to be discarded; the others are now this instance's.
    EXPECT_EQ(Left(), (std::vector<wxString>{dead.instance.Id() + "-3.info", dead.instance.Id() + "-3.lbl",
                                             dead.instance.Id() + ".lock"}));
    EXPECT_FALSE(wxGetApp().GetRecovery()->SnapshotPathOf(mix).empty());

    // Typing and undoing it leaves the label modified: it is not as saved.
    docs[1]->Modify(false);
    wxGetApp().GetDocManager()->CloseDocument(docs[1], true);
    ASSERT_TRUE(WaitFor([&] { return CurrentLabel() == mix; }));
    MDIChild* editor = EditorOf(mix);
    TypeInto(editor->Field(Entry::Details), "z");
    ASSERT_EQ(editor->Field(Entry::Details)->GetValue(), "z");
    Command(editor, wxID_UNDO);
    ASSERT_EQ(editor->Field(Entry::Details)->GetValue(), "");
    EXPECT_TRUE(mix->IsModified());

    // No file dialog: it has its file, which was saved elsewhere since, so Save asks first.
    wxString asked;
    bool saved = false;
    wxTEST_DIALOG(saved = mix->Save(), AnswerMessage(wxID_YES, &asked));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(asked.StartsWith(original + " has changed on disk since")) << asked;
    EXPECT_FALSE(mix->IsModified());
    EXPECT_EQ(ReadLabelFile(original).record.text[Entry::Title], "Typed since");
    EXPECT_EQ(ReadLabelFile(original).record.style[Entry::FrontLeft(0)].weight, wxFONTWEIGHT_BOLD);
}

// A copy older than its file (saved after the copy's last change), or than another
// instance's copy of the same label, is listed as such and not ticked.
TEST_F(RecoverDialogTest, ACopyOlderThanItsFileOrAnotherCopyIsSaidAndNotTicked)
{
    WriteLabel(original, "Saved after the copy");
    const wxString tape = dir.File("tape.lbl");
    WriteLabel(tape, "Tape");
    SetFileTime(tape, 3600);
    LabelRecord record;
    dead.Add(4, record, RecoveryInfo{tape, "tape.lbl", Now() - 500, StampOfFile(tape)});
    DeadInstance other(folder, "999999998-1");
    other.Add(1, record, RecoveryInfo{tape, "tape.lbl", Now() - 300, StampOfFile(tape)});
    other.Gone();
    dead.Gone();
    std::vector<std::vector<wxString>> rows;
    wxTEST_DIALOG(wxGetApp().GetRecovery()->OfferRecovery(Frame()), ExpectRecovery(RecoverLabelsDialog::Later, &rows));
    const std::vector<std::vector<wxString>> listed = {
        {"mix.lbl", dir.Path(), "older than the file, which was saved after it", "not ticked"},
        {"unnamed7", "untitled", "", "ticked"},
        {"tape.lbl", dir.Path(), "a newer copy of this label is listed too", "not ticked"},
        {"tape.lbl", dir.Path(), "", "ticked"},
        {"broken", "untitled", "cannot be read", "ticked"},
    };
    EXPECT_EQ(rows, listed);
    for (const FoundSnapshot& s : FindOrphanedSnapshots(folder))
        if (s.instance == other.instance.Id())
            RemoveSnapshot(s);
}

TEST_F(RecoverDialogTest, DiscardDeletesTheTickedAndLaterKeepsAll)
{
    dead.Gone();
    const std::vector<wxString> all = Left();
    ASSERT_EQ(all.size(), 7u);
    std::vector<std::vector<wxString>> rows;
    wxTEST_DIALOG(wxGetApp().GetRecovery()->OfferRecovery(Frame()), ExpectRecovery(RecoverLabelsDialog::Later, &rows));
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(Left(), all);
    EXPECT_TRUE(wxGetApp().GetDocManager()->GetDocumentsVector().empty());

    rows.clear();
    // Rows 1 and 3 are ticked and row 2 is not, so only the pair numbered 2 survives. The lock
    // file stays as well, since a snapshot still depends on it.
    wxTEST_DIALOG(wxGetApp().GetRecovery()->OfferRecovery(Frame()),
                  ExpectRecovery(RecoverLabelsDialog::Discard, &rows, {true, false, true}));
    EXPECT_EQ(Left(), (std::vector<wxString>{dead.instance.Id() + "-2.info", dead.instance.Id() + "-2.lbl",
                                             dead.instance.Id() + ".lock"}));
    EXPECT_TRUE(wxGetApp().GetDocManager()->GetDocumentsVector().empty());
    // Discard removes the snapshot, not the label file it was made from.
    EXPECT_EQ(ReadLabelFile(original).record.text[Entry::Title], "As saved");

    rows.clear();
    // No ticks are passed, so the one remaining row is discarded by its default tick.
    wxTEST_DIALOG(wxGetApp().GetRecovery()->OfferRecovery(Frame()),
                  ExpectRecovery(RecoverLabelsDialog::Discard, &rows));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_TRUE(Left().empty()); // the lock went with its last snapshot
}

// dead.Gone() is not called, so the lock is still held and all seven files must stay as they are.
TEST_F(RecoverDialogTest, NothingIsOfferedWhileItsInstanceRuns)
{
    wxTestingModalHook hook; // any dialog would be a failure
    wxGetApp().GetRecovery()->OfferRecovery(Frame());
    hook.CheckUnmetExpectations();
    EXPECT_EQ(Left().size(), 7u);
}

// The whole program: typed into, killed, started again.
TEST(RecoveryAfterKill, KilledProgramsLabelIsOfferedBackOnlyOnceItIsGone)
{
    TempDir first, second;
    const std::string state = "XDG_STATE_HOME=" + (first.Path() + "/.local/state").utf8_string();
    const wxString label = first.File("tape.lbl");
    WriteLabel(label, "Road trip");
    const int pid = StartScenario("recovery-type", first.Path(), {"QB_OPEN=" + label.utf8_string()});
    ASSERT_GT(pid, 0);
    std::string out;
    const bool written = WaitFor(
        [&] {
            out = ReadFile(first.File("scenario.log"));
            return out.find("snapshot written: ") != std::string::npos;
        },
        40000);
    if (!written || out.find("snapshot written: 1") == std::string::npos)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << out;
    }
    EXPECT_NE(out.find("typed: Road trip typed\n"), std::string::npos) << out;
    const wxString folder = first.Path() + "/.local/state/quillbox/recovery";
    const std::vector<wxString> files = FilesIn(folder);
    EXPECT_EQ(files.size(), 4u); // the lock, the list of its open labels, a snapshot and its sidecar

    // A second instance beside it is offered nothing and touches nothing.
    ASSERT_EQ(RunScenario("recovery-start", second.Path(), {state}, &out), 0) << out;
    EXPECT_EQ(out.find("dialog:"), std::string::npos) << out;
    EXPECT_EQ(FilesIn(folder), files);

    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadLabelFile(label).record.text[Entry::Title], "Road trip");

    // Later keeps it for the next start...
    ASSERT_EQ(RunScenario("recovery-start", second.Path(), {state, "QB_ANSWER=later"}, &out), 0) << out;
    const std::string row = "row: tape.lbl|" + first.Path().utf8_string() + "||1\n";
    EXPECT_NE(out.find("dialog: Recover Labels\n" + row), std::string::npos) << out;
    // The splash screen of the start does not stand over the question.
    EXPECT_NE(out.find("splash screens shown: 0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("label: "), std::string::npos) << out;
    // Only the list of what the gone instance had open has gone.
    std::vector<wxString> kept = files;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const wxString& name) { return name.EndsWith(".open"); }),
               kept.end());
    EXPECT_EQ(FilesIn(folder), kept);

    // ...which recovers it: typed text and style, modified, saved to the original file.
    ASSERT_EQ(RunScenario("recovery-start", second.Path(), {state, "QB_ANSWER=recover", "QB_SAVE=1"}, &out), 0)
        << out;
    EXPECT_NE(out.find(row), std::string::npos) << out;
    EXPECT_NE(out.find("label: tape.lbl|" + label.utf8_string() + "|modified 1|frame tape.lbl*\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("title entry: Road trip typed\nfirst track bold: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("saved: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("left\n"), std::string::npos) << out;
    const LabelReadResult saved = ReadLabelFile(label);
    EXPECT_EQ(saved.record.text[Entry::Title], "Road trip typed");
    EXPECT_EQ(saved.record.style[Entry::FrontLeft(0)].weight, wxFONTWEIGHT_BOLD);
    // A normal exit leaves nothing behind.
    EXPECT_TRUE(FilesIn(folder).empty()) << FilesIn(folder).size();

    // And once more, left normally with No to the save question: nothing is left either.
    ASSERT_EQ(RunScenario("recovery-type", first.Path(), {"QB_OPEN=" + label.utf8_string(), "QB_EXIT=1"}, &out), 0)
        << out;
    EXPECT_NE(out.find("snapshot written: 1\n"), std::string::npos) << out;
    EXPECT_TRUE(FilesIn(folder).empty()) << FilesIn(folder).size();
    EXPECT_EQ(ReadLabelFile(label).record.text[Entry::Title], "Road trip typed");
}

// Saved and killed at once: the copy from before the save is never offered over it.
TEST(RecoveryAfterKill, AKillRightAfterSaveOffersNoCopyOlderThanTheSave)
{
    TempDir home;
    const wxString label = home.File("tape.lbl");
    WriteLabel(label, "Road trip");
    std::string out;
    EXPECT_EQ(RunScenario("recovery-save-kill", home.Path(), {"QB_OPEN=" + label.utf8_string()}, &out),
              128 + SIGKILL)
        << out;
    EXPECT_NE(out.find("copy: 1\nsaved: 1\n"), std::string::npos) << out;
    EXPECT_EQ(ReadLabelFile(label).record.text[Entry::Title], "Road trip first second");

    // No "Recover Labels" at the next start (the scenario fails on any dialog), nothing changed.
    ASSERT_EQ(RunScenario("recovery-start", home.Path(), {}, &out), 0) << out;
    EXPECT_EQ(out.find("dialog:"), std::string::npos) << out;
    EXPECT_EQ(ReadLabelFile(label).record.text[Entry::Title], "Road trip first second");
}

// Typing that never pauses for 20 s, then a kill: what was typed more than 5 s before is in
// the copy offered at the next start.
TEST(RecoveryAfterKill, AKillAfterTypingWithoutAPauseLosesAtMostFiveSeconds)
{
    TempDir home;
    std::string out;
    EXPECT_EQ(RunScenario("recovery-burst", home.Path(), {}, &out), 128 + SIGKILL) << out;
    std::map<int, long long> typedAt;
    long long killedAt = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        int letter = 0;
        long long at = 0;
        if (std::sscanf(line.c_str(), "typed %d at %lld", &letter, &at) == 2)
            typedAt[letter] = at;
        std::sscanf(line.c_str(), "killed at %lld", &killedAt);
    }
    ASSERT_GT(killedAt, 0) << out;
    ASSERT_GE(typedAt.size(), 150u) << out; // about ten letters a second
    const std::vector<FoundSnapshot> found = FindOrphanedSnapshots(home.Path() + "/.local/state/quillbox/recovery");
    ASSERT_EQ(found.size(), 1u) << out;
    const size_t kept = ReadLabelFile(found[0].labelPath).record.text[Entry::Title].length();
    // Lost: from the first letter the copy lacks to the kill.
    const long long lost = kept >= typedAt.size() ? 0 : killedAt - typedAt[static_cast<int>(kept) + 1];
    EXPECT_LE(lost, 5000) << kept << " of " << typedAt.size() << " letters kept";
}

// File > Exit with a label whose file can no longer be written, Yes to saving, OK to the
// failure: the program stays, with the label, its changes and its copy.
TEST(RecoveryOnExit, AFailedSaveOnExitKeepsTheProgramTheLabelAndItsCopy)
{
    TempDir home;
    const wxString label = home.File("tape.lbl");
    WriteLabel(label, "Road trip");
    std::string out;
    ASSERT_EQ(RunScenario("recovery-exit-failed-save", home.Path(), {"QB_OPEN=" + label.utf8_string(), "QB_EXIT=1"},
                          &out),
              0)
        << out;
    EXPECT_NE(out.find("copy: 1\nafter exit: labels 1 modified 1 copy 1\n"), std::string::npos) << out;
    // Left at last with No: nothing stays behind.
    EXPECT_NE(out.find("left\n"), std::string::npos) << out;
    EXPECT_TRUE(FilesIn(home.Path() + "/.local/state/quillbox/recovery").empty());
}

// The titles of the windows that process pid has on the display, as the window manager
// lists them.
std::vector<std::string> WindowTitlesOf(long pid)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // Returns the number of items read, and 0 with no data when the call fails. A property of
    // another type than asked for also counts 0 items. The caller frees the data with XFree.
    const auto property = [&](Window window, const char* name, Atom type, unsigned char** data) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        *data = nullptr;
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False, type,
                               &actualType, &format, &count, &after, data) != Success)
            return 0ul;
        return count;
    };
    // Windows come and go meanwhile: a window gone before it is asked is no error here.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    std::vector<std::string> titles;
    unsigned char* list = nullptr;
    const unsigned long count =
        property(DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW, &list);
    for (unsigned long i = 0; i < count; ++i)
    {
        // Xlib hands over 32-bit items as an array of long, also where long has 64 bits, so the
        // list is read as Window and the process id below as unsigned long.
        const Window window = reinterpret_cast<Window*>(list)[i];
        unsigned char* owner = nullptr;
        // Comparing the count with 1 comes first because "owner" may be null for a window without
        // this property.
        if (property(window, "_NET_WM_PID", XA_CARDINAL, &owner) == 1 &&
            static_cast<long>(*reinterpret_cast<unsigned long*>(owner)) == pid)
        {
            unsigned char* name = nullptr;
            const unsigned long length =
                property(window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False), &name);
            // The title is built from the byte count Xlib returned, in UTF-8, which lets callers
            // compare it with plain strings.
            if (name)
                titles.emplace_back(reinterpret_cast<char*>(name), length);
            XFree(name);
        }
        XFree(owner);
    }
    XFree(list);
    // Ends the trap set above and drops its errors. The two calls must stay paired, so no return
    // may be put between them.
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    return titles;
}

// The whole title must match, so a main window titled "x - Quillbox" would not count as
// "Quillbox".
bool HasWindow(long pid, const std::string& title)
{
    const std::vector<std::string> titles = WindowTitlesOf(pid);
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// The program as it is installed, under the display: it shows "Recover Labels" for what a
// killed instance left, and nothing while that instance still runs.
TEST(RecoveryAfterKill, TheProgramItselfOffersOnlyWhatAGoneInstanceLeft)
{
    const wxString program = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/../quillbox";
    ASSERT_TRUE(wxFileExists(program)) << "build the quillbox target: " << program;
    TempDir home;
    const wxString folder = home.Path() + "/.local/state/quillbox/recovery";
    DeadInstance other(folder); // running: this process holds its lock
    LabelRecord record;
    record.text[Entry::Title] = "Held";
    other.Add(1, record, RecoveryInfo{wxString(), "unnamed1", Now(), {}});
    // Also valid after other.Gone(), which puts the lock file back under the same name.
    const std::vector<wxString> files = FilesIn(folder);
    ScenarioLaunch launch;
    launch.program = wxFileName(program).GetAbsolutePath().utf8_string();

    // The running case must come first, since Gone cannot be undone.
    for (bool gone : {false, true})
    {
        if (gone)
            other.Gone();
        const int pid = StartScenario("none", home.Path(), {}, launch);
        ASSERT_GT(pid, 0);
        const bool up = WaitFor([&] { return HasWindow(pid, "Quillbox"); }, 20000);
        // The main window is awaited first so that a slow start is not mistaken for "no dialog".
        // When the dialog must not come, the full 3 s are spent watching for it; when it must, up
        // to 20 s are allowed.
        const bool offered = WaitFor([&] { return HasWindow(pid, "Recover Labels"); }, gone ? 20000 : 3000);
        const std::vector<std::string> titles = WindowTitlesOf(pid);
        // Killed and reaped before the checks, so a failing check leaves no program on the
        // display. The titles were read before this because the windows go with the process.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        EXPECT_TRUE(up) << ReadFile(home.File("scenario.log"));
        EXPECT_EQ(offered, gone) << testing::PrintToString(titles);
        // Killed while it asked: nothing was touched.
        EXPECT_EQ(FilesIn(folder), files);
    }
}
} // namespace

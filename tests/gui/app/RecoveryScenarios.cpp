// Whole-program runs for the recovery snapshots: a program that types into a label and
// waits to be killed, and a start of the program that answers "Recover Labels".

#include "tests/gui/EditorFixture.h"

#include "app/RecoverLabelsDialog.h"
#include "app/RecoveryKeeper.h"
#include "editor/EntryField.h"
#include "label/RecoveryStore.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/testing.h>
#include <wx/time.h>

namespace
{
void ExitOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::cerr << "wx assert " << file << ":" << line << " in " << func << ": " << cond << " " << msg << "\n";
    std::exit(70);
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Prints what the dialog lists, ticks as QB_TICKS says ("10": first ticked, second not)
// and answers as QB_ANSWER says.
class AnswerRecovery : public wxExpectModalBase<RecoverLabelsDialog, AnswerRecovery>
{
protected:
    int OnInvoked(RecoverLabelsDialog* dialog) const override
    {
        std::cout << "dialog: " << dialog->GetTitle().utf8_string() << "\n";
        const std::string ticks = Env("QB_TICKS");
        for (size_t row = 0; row < dialog->GetRowCount(); ++row)
        {
            std::cout << "row: " << dialog->GetRowText(row, RecoverLabelsDialog::NameColumn).utf8_string() << "|"
                      << dialog->GetRowText(row, RecoverLabelsDialog::FolderColumn).utf8_string() << "|"
                      << dialog->GetRowText(row, RecoverLabelsDialog::NoteColumn).utf8_string() << "|"
                      << dialog->IsTicked(row) << "\n";
            if (row < ticks.size())
                dialog->Tick(row, ticks[row] == '1');
        }
        int splashes = 0;
        for (wxWindow* window : wxTopLevelWindows)
            splashes += wxDynamicCast(window, wxSplashScreen) && !window->IsBeingDeleted() && window->IsShown();
        std::cout << "splash screens shown: " << splashes << "\n";
        std::cout.flush();
        const std::string answer = Env("QB_ANSWER");
        return answer == "recover" ? RecoverLabelsDialog::Recover
               : answer == "discard" ? RecoverLabelsDialog::Discard
                                     : RecoverLabelsDialog::Later;
    }
};

// Answers a message box with OK, noting its text.
class NoteMessage : public wxExpectModalBase<wxMessageDialog, NoteMessage>
{
public:
    explicit NoteMessage(std::string* text) : m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_text = dialog->GetMessage().utf8_string();
        return wxID_OK;
    }

private:
    std::string* m_text;
};

void PrintLabels()
{
    for (wxDocument* d : wxGetApp().GetDocManager()->GetDocumentsVector())
    {
        auto* doc = wxDynamicCast(d, LabelDocument);
        MDIChild* frame = guitest::EditorOf(doc);
        if (!frame)
            continue;
        std::cout << "label: " << doc->GetUserReadableName().utf8_string() << "|"
                  << doc->GetFilename().utf8_string() << "|modified " << doc->IsModified() << "|frame "
                  << frame->GetTitle().utf8_string() << "\n"
                  << "title entry: " << frame->Field(Entry::Title)->GetValue().utf8_string() << "\n"
                  << "first track bold: "
                  << (frame->Field(Entry::FrontLeft(0))->GetFieldStyle().weight == wxFONTWEIGHT_BOLD) << "\n";
    }
    std::cout.flush();
}

// The label QB_OPEN names, or else a new one; null (and said) when it does not open.
LabelDocument* OpenLabel()
{
    const wxString open = wxString::FromUTF8(Env("QB_OPEN"));
    LabelDocument* doc =
        open.empty() ? guitest::NewLabel()
                     : wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(open, wxDOC_SILENT), LabelDocument);
    if (!guitest::EditorOf(doc))
    {
        std::cout << "no label\n";
        std::cout.flush();
        return nullptr;
    }
    guitest::Pump(100);
    return doc;
}

// Puts text into the title as typing puts it (the keyboard belongs to whichever program
// the window manager focused, and the test's own windows share the display).
void TypeIntoTitle(LabelDocument* doc, const wxString& text)
{
    EntryField* title = guitest::EditorOf(doc)->Field(Entry::Title);
    title->SetInsertionPointEnd();
    title->WriteText(text);
    guitest::WaitFor([&] { return title->GetValue().EndsWith(text); }, 3000);
}

bool CopyWritten(LabelDocument* doc)
{
    RecoveryKeeper* keeper = wxGetApp().GetRecovery();
    keeper->Flush();
    return !keeper->SnapshotPathOf(doc).empty() && wxFileExists(keeper->SnapshotPathOf(doc));
}

long long Now()
{
    return wxGetUTCTimeMillis().GetValue();
}

// QB_OPEN's label typed into, its copy written, typed into again, saved and killed at once,
// before anything else runs.
void SaveAndDie()
{
    LabelDocument* doc = OpenLabel();
    if (!doc)
        return;
    TypeIntoTitle(doc, " first");
    wxGetApp().GetRecovery()->SnapshotNow(doc);
    std::cout << "copy: " << CopyWritten(doc) << "\n";
    TypeIntoTitle(doc, " second");
    guitest::Command(guitest::EditorOf(doc), wxID_SAVE);
    std::cout << "saved: " << !doc->IsModified() << "\n";
    std::cout.flush();
    raise(SIGKILL);
}

// A new label typed into without a pause, a letter every 100 ms for 20 s, then killed.
// Each letter is noted with the time it was typed.
void TypeWithoutPauseAndDie()
{
    LabelDocument* doc = OpenLabel();
    if (!doc)
        return;
    const long long start = Now();
    for (int typed = 0; Now() - start < 20000; ++typed)
    {
        TypeIntoTitle(doc, wxString(wxUniChar('a' + typed % 26)));
        std::cout << "typed " << typed + 1 << " at " << Now() << "\n";
        guitest::Pump(100);
    }
    std::cout << "killed at " << Now() << "\n";
    std::cout.flush();
    raise(SIGKILL);
}

// QB_OPEN's label, which another instance has open: says what the message said, types,
// saves and leaves.
void SaveWhereAnotherHasItOpen(wxTestingModalHook& hook)
{
    std::string message;
    NoteMessage note(&message);
    hook.AddExpectation(note);
    LabelDocument* doc = OpenLabel();
    std::cout << "message: " << message << "\n";
    if (!doc)
    {
        hook.CheckUnmetExpectations();
        return;
    }
    TypeIntoTitle(doc, " from B");
    std::cout << "saved: " << doc->Save() << "\n";
    std::cout.flush();
    hook.CheckUnmetExpectations();
}

// QB_OPEN's label typed into, its copy written; then its file can no longer be written (a
// folder stands at its name) and File > Exit is answered Yes to saving, OK to the failure.
void ExitWithAFailedSave(wxTestingModalHook& hook)
{
    LabelDocument* doc = OpenLabel();
    if (!doc)
        return;
    TypeIntoTitle(doc, " typed");
    wxGetApp().GetRecovery()->SnapshotNow(doc);
    std::cout << "copy: " << CopyWritten(doc) << "\n";
    wxRemoveFile(doc->GetFilename());
    wxMkdir(doc->GetFilename());
    wxExpectModal<wxMessageDialog> yesToSave(wxID_YES);
    wxExpectModal<wxMessageDialog> okToFailure(wxID_OK);
    hook.AddExpectation(yesToSave);
    hook.AddExpectation(okToFailure);
    wxQueueEvent(guitest::Frame(), new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
    guitest::Pump(1000);
    hook.CheckUnmetExpectations();
    // Still here: the program, the label, its changes and its copy.
    wxGetApp().GetRecovery()->Check(Now());
    std::cout << "after exit: labels " << wxGetApp().GetDocManager()->GetDocumentsVector().size() << " modified "
              << doc->IsModified() << " copy " << CopyWritten(doc) << "\n";
    std::cout.flush();
}

// QB_OPEN: the label to open (else a new one); types into its title, makes the first
// track bold, and waits for the snapshot. QB_EXIT set: then leaves through File > Exit,
// answering No to the save question; else waits to be killed.
void TypeAndWait()
{
    LabelDocument* doc = OpenLabel();
    if (!doc)
        return;
    MDIChild* frame = guitest::EditorOf(doc);
    EntryField* title = frame->Field(Entry::Title);
    guitest::FocusField(title);
    title->SetInsertionPointEnd();
    // Into the field as typing puts it (the keyboard belongs to whichever program the
    // window manager focused, and the test's own windows share the display).
    title->WriteText(" typed");
    guitest::FocusField(frame->Field(Entry::FrontLeft(0)));
    guitest::Command(frame, wxID_BOLD);
    guitest::WaitFor([&] { return title->GetValue().EndsWith(" typed"); }, 3000);
    std::cout << "typed: " << title->GetValue().utf8_string() << "\n";
    std::cout.flush();

    RecoveryKeeper* keeper = wxGetApp().GetRecovery();
    const bool written = guitest::WaitFor(
        [&] {
            keeper->Flush();
            return !keeper->SnapshotPathOf(doc).empty() && wxFileExists(keeper->SnapshotPathOf(doc));
        },
        15000);
    std::cout << "snapshot written: " << written << "\n";
    std::cout.flush();
    if (!Env("QB_EXIT").empty())
        return;
    for (;;)
        guitest::Pump(50);
}
} // namespace

// QB_ANSWER: "recover", "discard" or "later" answers the dialog; empty: no dialog may appear.
int RunRecoveryScenario(const std::string& name)
{
    wxApp::SetInstance(new QuillboxApp);
    int argc = 1;
    char arg0[] = "quillbox";
    char* argv[] = {arg0, nullptr};
    if (!wxEntryStart(argc, argv))
        return 2;
    wxSetAssertHandler(ExitOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);

    // The dialog comes once the main frame is up; the hook is in place before that.
    wxTestingModalHook hook(__FILE__, __LINE__, "recovery scenario");
    AnswerRecovery answer;
    wxExpectModal<wxMessageDialog> noToSave(wxID_NO);
    const bool expectDialog = !Env("QB_ANSWER").empty();
    if (expectDialog)
        hook.AddExpectation(answer);
    wxTheApp->CallOnInit();
    while (!guitest::Frame()->IsShownOnScreen())
        wxTheApp->Yield(true);
    guitest::Pump(300);
    hook.CheckUnmetExpectations();
    std::cout << "started\n";

    if (name == "recovery-type")
        TypeAndWait();
    else if (name == "recovery-save-kill")
        SaveAndDie();
    else if (name == "recovery-burst")
        TypeWithoutPauseAndDie();
    else if (name == "recovery-elsewhere")
        SaveWhereAnotherHasItOpen(hook);
    else if (name == "recovery-exit-failed-save")
        ExitWithAFailedSave(hook);
    else if (name == "recovery-start")
    {
        PrintLabels();
        if (!Env("QB_SAVE").empty())
            for (wxDocument* d : wxGetApp().GetDocManager()->GetDocumentsVector())
                std::cout << "saved: " << d->Save() << "\n";
        std::cout.flush();
    }
    else
        return 64;

    if (!Env("QB_EXIT").empty())
        hook.AddExpectation(noToSave);
    wxQueueEvent(guitest::Frame(), new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
    const int code = wxTheApp->OnRun();
    hook.CheckUnmetExpectations();
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::cout << "left\n";
    return code;
}

// Whole-program runs for the recovery snapshots: a program that types into a label and
// waits to be killed, and a start of the program that answers "Recover Labels".

#include "tests/gui/EditorFixture.h"

#include "app/RecoverLabelsDialog.h"
#include "app/RecoveryKeeper.h"
#include "editor/EntryField.h"
#include "label/RecoveryStore.h"

#include <cstdlib>
#include <iostream>
#include <wx/docview.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/testing.h>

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

// QB_OPEN: the label to open (else a new one); types into its title, makes the first
// track bold, and waits for the snapshot. QB_EXIT set: then leaves through File > Exit,
// answering No to the save question; else waits to be killed.
void TypeAndWait()
{
    const wxString open = wxString::FromUTF8(Env("QB_OPEN"));
    LabelDocument* doc =
        open.empty() ? guitest::NewLabel()
                     : wxDynamicCast(wxGetApp().GetDocManager()->CreateDocument(open, wxDOC_SILENT), LabelDocument);
    MDIChild* frame = guitest::EditorOf(doc);
    if (!frame)
    {
        std::cout << "no label\n";
        return;
    }
    guitest::Pump(100);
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

/*
 * Drives the application's windows from tests and runs whole scenarios in child processes. Pump
 * and WaitFor keep events flowing in this process, and the other helpers wait through them instead
 * of blocking. RunScenario builds on StartScenario: it starts the child, pumps until it ends, then
 * reads back the log the child wrote in its home folder.
 */
#include "tests/gui/GuiTest.h"
#include "tests/support/AppHarness.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/mdi.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>
#include <wx/time.h>
#include <wx/utils.h>

extern char** environ;

namespace guitest
{
void Pump(int ms)
{
    harness::PumpEvents(ms);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    const wxLongLong until = wxGetLocalTimeMillis() + timeoutMs;
    while (!done())
    {
        // The condition gets a last look after the deadline, since it may have come true during
        // the final pump.
        if (wxGetLocalTimeMillis() > until)
            return done();
        Pump(10);
    }
    return true;
}

MainWindow* Frame()
{
    return wxStaticCast(wxTheApp->GetTopWindow(), MainWindow);
}

void Command(wxWindow* target, int id, int checked)
{
    // An editor frame's command goes through its menu bar, as a click on the item is
    // dispatched; the main frame's commands come from its toolbar.
    auto* frame = wxDynamicCast(target, wxMDIChildFrame);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    wxMenu* menu = nullptr;
    if (wxMenuItem* item = bar ? bar->FindItem(id, &menu) : nullptr)
    {
        // A checkable item without an explicit state is sent the state it has now; an item that
        // can't be checked gets -1.
        menu->SendEvent(id, item->IsCheckable() ? (checked >= 0 ? checked : item->IsChecked()) : -1);
        return;
    }
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    if (checked >= 0)
        event.SetInt(checked);
    target->ProcessWindowEvent(event);
}

TempDir::TempDir()
{
    char pattern[] = "/tmp/qb-test-XXXXXX";
    const char* dir = mkdtemp(pattern);
    m_path = wxString::FromUTF8(dir ? dir : "/tmp");
}

TempDir::~TempDir()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::File(const wxString& name) const
{
    return wxFileName(m_path, name).GetFullPath();
}

int StartScenario(const std::string& scenario, const wxString& home, const std::vector<std::string>& env,
                  const ScenarioLaunch& launch)
{
    const std::string exe =
        launch.program.empty() ? wxStandardPaths::Get().GetExecutablePath().utf8_string() : launch.program;
    const std::string log = (home + "/scenario.log").utf8_string();

    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
    {
        const std::string var = *e;
        // Inherited XDG_ folders would take precedence over the defaults under the new HOME, so
        // both are dropped.
        if (var.rfind("HOME=", 0) == 0 || var.rfind("XDG_", 0) == 0)
            continue;
        vars.push_back(var);
    }
    vars.push_back("HOME=" + home.utf8_string());
    for (const auto& var : env)
    {
        // The prefix keeps its '=', so QB_FILES=a replaces QB_FILES but would leave a QB_FILES2
        // alone. A bare QB_TOGGLE= just removes that variable.
        const std::string name = var.substr(0, var.find('=') + 1);
        vars.erase(std::remove_if(vars.begin(), vars.end(), [&](const std::string& v) { return v.rfind(name, 0) == 0; }),
                   vars.end());
        if (var.back() != '=')
            vars.push_back(var);
    }
    // These pointers refer into the strings of vars, which must not change from here until the
    // spawn.
    std::vector<char*> envp;
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Order matters: descriptor 1 must already be the log when it is duplicated onto 2. Sharing
    // one open file also keeps output and errors from overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (launch.errors.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, launch.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A wrapper comes first and receives the program and its arguments as its own; with none, exe
    // itself is argv[0].
    std::vector<std::string> args = launch.wrapper;
    args.insert(args.end(), {exe, "--app-scenario", scenario});
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int RunScenario(const std::string& scenario, const wxString& home, const std::vector<std::string>& env,
                std::string* output, const ScenarioLaunch& launch)
{
    const pid_t pid = StartScenario(scenario, home, env, launch);
    if (pid < 0)
        return -1;
    const std::string log = (home + "/scenario.log").utf8_string();
    int status = 0;
    // Keep our own windows alive while the other program runs.
    while (waitpid(pid, &status, WNOHANG) == 0)
        Pump(20);
    if (output)
        *output = ReadFile(wxString::FromUTF8(log));
    // A child ended by a signal reports 128 plus the signal number, as shells do: signal 9 gives
    // 137. An ordinary exit code passes through unchanged.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int AnswerFileDialog::OnInvoked(wxFileDialog* dialog) const
{
    if (m_path.empty())
        return wxID_CANCEL;
    dialog->SetPath(m_path);
    // A timeout marks the test as failed but does not stop it; the dialog is still answered with
    // OK.
    EXPECT_TRUE(WaitFor([&] { return dialog->GetPath() == m_path; }, 3000))
        << "the file dialog did not take " << m_path << " (it has " << dialog->GetPath() << ")";
    return wxID_OK;
}

std::string ReadFile(const wxString& path)
{
    // Binary mode keeps the bytes as they are. A file that can't be opened reads as an empty
    // string.
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.fn_str(), std::ios::binary);
    out << bytes;
}
} // namespace guitest

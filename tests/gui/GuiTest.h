#pragma once

// Helpers shared by the GUI tests, which drive the real QuillboxApp under Xvfb.

#include "app/MainWindow.h"
#include "app/QuillboxApp.h"

#include <functional>
#include <wx/filedlg.h>
#include <wx/testing.h>
#include <string>
#include <vector>
#include <wx/statusbr.h>
#include <wx/string.h>
#include <wx/timer.h>

namespace guitest
{
// Handles pending GUI events and idle processing for about `ms` milliseconds.
void Pump(int ms = 30);

// Pumps events until `done` is true or `timeoutMs` passes; returns `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000);

MainWindow* Frame();

// Sends a command as the user gives it: through an editor frame's menu bar, or as a
// click on a tool of the main frame.
void Command(wxWindow* target, int id, int checked = -1);

// Counts paints of the main frame's status bar while a timer keeps asking for them, to
// see that the windows keep painting while the program waits.
class PaintCounter : public wxTimer
{
public:
    PaintCounter() : m_bar(Frame()->GetStatusBar())
    {
        m_bar->Bind(wxEVT_PAINT, &PaintCounter::OnPaint, this);
        Start(40);
    }
    ~PaintCounter() override
    {
        Stop();
        m_bar->Unbind(wxEVT_PAINT, &PaintCounter::OnPaint, this);
    }
    void Notify() override { m_bar->Refresh(); }
    int Count() const { return m_paints; }

private:
    void OnPaint(wxPaintEvent& event)
    {
        ++m_paints;
        event.Skip();
    }

    wxStatusBar* m_bar;
    int m_paints = 0;
};

// A fresh folder, removed with everything in it at the end of the test.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& Path() const { return m_path; }
    wxString File(const wxString& name) const;

private:
    wxString m_path;
};

// How a scenario's program is started: `program` instead of this test binary (its path
// in the file system's bytes), through `wrapper` (a command that runs its arguments).
struct ScenarioLaunch
{
    std::string program;
    std::vector<std::string> wrapper;
    std::string errors; // a file for the standard error on its own, else it joins the output
};

// Runs this test binary again as a separate program with the real application, in the
// scenario named (see AppScenarios.cpp), with HOME pointed at `home` and extra environment.
// Returns the exit code; the child's output goes to `output`.
int RunScenario(const std::string& scenario, const wxString& home, const std::vector<std::string>& env,
                std::string* output, const ScenarioLaunch& launch = {});

// Answers a file dialog with a path. GTK selects an existing file in an open dialog
// only once it has read the folder, so this waits until the dialog reports the path.
// An empty path answers Cancel.
class AnswerFileDialog : public wxExpectModalBase<wxFileDialog, AnswerFileDialog>
{
public:
    explicit AnswerFileDialog(const wxString& path) : m_path(path) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override;

private:
    wxString m_path;
};

// Starts a scenario as RunScenario does and returns at once: the process id (-1 when it
// did not start). Its output goes to scenario.log in `home`.
int StartScenario(const std::string& scenario, const wxString& home, const std::vector<std::string>& env,
                  const ScenarioLaunch& launch = {});

std::string ReadFile(const wxString& path);
void WriteFile(const wxString& path, const std::string& bytes);
} // namespace guitest

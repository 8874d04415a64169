#pragma once

#include <wx/log.h>
#include <wx/string.h>

// Collects what is logged while it exists (the framework's image errors among them).
class CaptureLog : public wxLog
{
public:
    CaptureLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CaptureLog() override { wxLog::SetActiveTarget(m_previous); }
    wxString text;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { text += message + "\n"; }

private:
    wxLog* m_previous;
};

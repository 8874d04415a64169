#pragma once

#include <wx/string.h>

class VVersionInfo;
class wxConfigBase;

// What every part of the program may ask of the running program, whatever its
// windows: the version information, the configuration store with its settings and
// the main frame's status bar. The application object is the one implementation, so
// the parts below it reach these without knowing it.
class RunningProgram
{
public:
    // The running program, or null where none runs (the display-free tests).
    static RunningProgram* Get() { return s_current; }

    virtual const VVersionInfo& GetVersionInfo() const = 0;
    virtual wxConfigBase* GetConfig() const = 0;
    // A setting from the "/settings" group of the configuration store, or the default
    // when it is not there (settings are read, never written, by the program).
    virtual wxString GetSetting(const wxString& key, const wxString& defaultValue) const = 0;
    virtual void ShowStatusText(const wxString& text, int field) = 0;

protected:
    RunningProgram() { s_current = this; }
    ~RunningProgram()
    {
        if (s_current == this)
            s_current = nullptr;
    }

private:
    static inline RunningProgram* s_current = nullptr;
};

// Writes into a field of the main frame's status bar (0: help texts, 1: progress).
inline void SetMainStatusText(const wxString& text, int field)
{
    if (RunningProgram* program = RunningProgram::Get())
        program->ShowStatusText(text, field);
}

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <wx/arrstr.h>
#include <wx/string.h>

// The desktop's way to open files without a command line: the program owns its
// application id on the session bus and answers org.freedesktop.Application there
// (Activate, Open, ActivateAction), as the desktop entry's DBusActivatable promises.
// The bus starts the program through its service file when none runs; a running one
// gets the files. Without a session bus nothing is exported and nothing is said.
//
// The handlers run on the GUI thread once the call has been answered, so a message
// they show never holds the caller up.
class DesktopActivation
{
public:
    struct Handlers
    {
        // Raise the main frame; `startupId` is the desktop's start-up notification id
        // (empty when none came with the call).
        std::function<void(const wxString& startupId)> activate;
        // Open local files (`paths`); `others` are addresses with no local file behind them.
        std::function<void(const wxArrayString& paths, const wxArrayString& others, const wxString& startupId)> open;
        // The desktop actions of the entry by name (the others are refused).
        std::map<wxString, std::function<void(const wxString& startupId)>> actions;
    };

    DesktopActivation(const wxString& applicationId, Handlers handlers);
    ~DesktopActivation();
    DesktopActivation(const DesktopActivation&) = delete;
    DesktopActivation& operator=(const DesktopActivation&) = delete;

    // Whether the program holds its name on the bus now (another instance may, or no bus).
    bool OwnsName() const;

    struct Bus;

private:
    std::unique_ptr<Bus> m_bus;
};

class wxDocManager;

// The program's own answers, under its application id: Open opens the labels as File >
// Open does and raises the main frame, Activate raises it, the action "new-label" (the
// desktop entry's New Label) starts a new label.
std::unique_ptr<DesktopActivation> ListenToDesktop(wxDocManager* manager);

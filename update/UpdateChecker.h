#pragma once

#include "update/Download.h"

#include <wx/string.h>
#include <functional>
#include <string>
#include <wx/url.h>

// Where the update check looks, as keys of the "/settings" group of the configuration
// store and the values used when a key is not there.
namespace UpdateSettings
{
constexpr const char* ListUrlKey = "UpdateListURL";
constexpr const char* ListUrlDefault = "http://www.corvantis.example/versions.txt";
constexpr const char* DownloadUrlKey = "DownloadURL";
constexpr const char* DownloadUrlDefault = "https://www.corvantis.example/ftppage.html";
// Seconds the whole exchange with the update server may take.
constexpr const char* TimeoutKey = "UpdateTimeout";
constexpr int MaxTimeoutSeconds = 10;

// The configured download page when it is an https address, otherwise the default:
// the page is opened in the user's browser and must not be fetched in the clear.
wxString DownloadAddress(const wxString& configured);

// The configured wait in whole seconds, kept within 1..MaxTimeoutSeconds; the maximum
// when the value is empty or not a number.
int TimeoutSeconds(const wxString& configured);
} // namespace UpdateSettings

// Asks the maker's server for the latest released version and compares it with ours.
class UpdateChecker
{
public:
    // How the last check ended: Answered when the version list was read (whether or not
    // it holds the key), otherwise why it could not be read.
    using Outcome = Download::Outcome;

    // Takes the default product key from the running program's version information.
    explicit UpdateChecker(const wxString& installedVersion);

    // True when the version list at `address` names a version newer than the installed
    // one under `productKey` (the default product key when empty), in its root group.
    // Afterwards GetLatestVersion() holds what was read and GetOutcome() why nothing was.
    // Blocks for at most the time-out, calling the wait handler every few milliseconds.
    bool CheckForUpdate(wxURL address, wxString productKey);

    // Called while the check waits for the server, e.g. to keep windows painting.
    void SetWaitHandler(std::function<void()> handler) { m_whileWaiting = std::move(handler); }

    const wxString& GetInstalledVersion() const { return m_installedVersion; }
    const wxString& GetLatestVersion() const { return m_latestVersion; }
    const wxString& GetDefaultProductKey() const { return m_defaultProductKey; }

    // Bounds the whole exchange with the server; at most MaxTimeoutSeconds is used.
    void SetTimeout(int seconds);
    int GetTimeout() const { return m_timeoutSeconds; }

    Outcome GetOutcome() const { return m_outcome; }
    // The HTTP status of the last answer; 0 when none arrived.
    int GetHttpStatus() const { return m_httpStatus; }
    // One sentence for the user saying why the last check failed; empty when it did not.
    wxString GetFailureMessage() const;

private:
    wxString m_installedVersion;
    wxString m_latestVersion;
    wxString m_defaultProductKey;
    int m_timeoutSeconds = UpdateSettings::MaxTimeoutSeconds;
    Outcome m_outcome = Outcome::Answered;
    int m_httpStatus = 0;
    std::string m_host; // of the last address asked for
    std::string m_answerDefect;
    std::function<void()> m_whileWaiting;
};

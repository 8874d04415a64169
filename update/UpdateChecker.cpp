/*
 * Cleans up the configured update settings and runs the check for a newer version. CheckForUpdate
 * clears what the last check left, tests the address, has Download::Fetch get the list, looks up
 * the product key and compares the versions. Where it stops early, the reason stays in m_outcome,
 * with status, host and defect beside it. GetFailureMessage builds its sentence from these
 * members, so it is called after a check; the time-out and the wait handler are set before one.
 */
#include "update/UpdateChecker.h"

#include "update/Download.h"
#include "update/VersionCompare.h"
#include "update/VersionList.h"
#include "version/vversioninfo.h"

#include <algorithm>
#include <wx/intl.h>

namespace UpdateSettings
{
wxString DownloadAddress(const wxString& configured)
{
    const wxString address = wxString(configured).Trim(true).Trim(false);
    const wxString scheme = "https://";
    if (address.length() > scheme.length() && address.Lower().StartsWith(scheme))
        return address;
    return DownloadUrlDefault;
}

int TimeoutSeconds(const wxString& configured)
{
    long seconds = 0;
    // The whole text has to be a number: "5s" gives the maximum, as an empty value does. Numbers
    // out of range move to the nearest bound, so "0" becomes 1 and "25" becomes 10.
    if (!wxString(configured).Trim(true).Trim(false).ToLong(&seconds))
        return MaxTimeoutSeconds;
    return int(std::clamp<long>(seconds, 1, MaxTimeoutSeconds));
}
} // namespace UpdateSettings

UpdateChecker::UpdateChecker(const wxString& installedVersion)
    : m_installedVersion(installedVersion)
{
    // Read once, for checks that name no product key. If it is empty as well, such a check looks
    // nothing up.
    VVersionInfo info;
    info.LoadFromExecutable(0);
    m_defaultProductKey = info.GetInternalName();
}

void UpdateChecker::SetTimeout(int seconds)
{
    m_timeoutSeconds = std::clamp(seconds, 1, UpdateSettings::MaxTimeoutSeconds);
}

bool UpdateChecker::CheckForUpdate(wxURL address, wxString productKey)
{
    // Clears the previous check's findings first, so an early return cannot leave an old version
    // or status behind.
    m_latestVersion.clear();
    m_outcome = Outcome::Answered;
    m_httpStatus = 0;
    m_host.clear();
    m_answerDefect.clear();

    // Without our own version any list would look newer.
    if (m_installedVersion.empty())
    {
        m_outcome = Outcome::NoInstalledVersion;
        return false;
    }

    unsigned long port = 0;
    const wxString scheme = address.GetScheme().Lower();
    // The framework has no protocol class for https, which libcurl fetches instead.
    const bool parsed = address.GetError() == wxURL_NOERR || address.GetError() == wxURL_NOPROTO;
    // The port is tested only when the address has one. Its whole text must be a number from 1 to
    // 65535, so "0" and "65536" are refused; without a port the scheme's default applies.
    if (!parsed || (scheme != "http" && scheme != "https") || address.GetServer().empty() ||
        (address.HasPort() && (!address.GetPort().ToULong(&port) || port == 0 || port > 65535)))
    {
        m_outcome = Outcome::BadAddress;
        return false;
    }

    // Blocks until the exchange ends. The handler runs inside this call, on the same thread.
    const Download::Result answer =
        Download::Fetch(address.BuildURI().utf8_string(), m_timeoutSeconds, m_whileWaiting);
    // Copied before the outcome is judged, because the failure sentences need the host and the
    // defect.
    m_httpStatus = answer.status;
    m_host = answer.host;
    m_answerDefect = answer.defect;
    m_outcome = answer.outcome;
    if (m_outcome != Outcome::Answered)
        return false;
    // Answered means only that a whole answer came, so a 404 arrives here as well and is sorted
    // out by its status.
    if (m_httpStatus < 200 || m_httpStatus > 299)
    {
        // A redirect without a target ends here too: its body is not the list.
        m_outcome = Outcome::HttpStatus;
        return false;
    }

    wxString list;
    if (!VersionList::Decode(answer.body, &list))
    {
        m_outcome = Outcome::BadAnswer;
        m_answerDefect = wxTRANSLATE("is not text in the encoding its byte-order mark names");
        return false;
    }
    const wxString key = productKey.empty() ? m_defaultProductKey : productKey;
    // Only the root group counts: a key with a path in it would reach into groups.
    if (!key.empty() && !key.Contains("/"))
        m_latestVersion = VersionList::RootValue(list, key).Trim(true).Trim(false);

    // An error page delivered as a normal answer is no version list, even with status 200.
    const bool webPage = wxString::FromUTF8(answer.contentType).Lower().StartsWith("text/html");
    // The content type matters only when no version was found: a list sent as text/html that holds
    // the key is accepted. Comparing the start also matches "text/html; charset=utf-8".
    if (m_latestVersion.empty() && webPage)
    {
        m_outcome = Outcome::WebPage;
        return false;
    }
    // The outcome is still Answered here, which lets a caller tell "nothing newer" from a failed
    // check; both return false.
    return VersionCompare::IsNewer(m_installedVersion, m_latestVersion);
}

wxString UpdateChecker::GetFailureMessage() const
{
    // Whole sentences, so that each language can order its words; the defects come from
    // the download, whose words are marked for translation there (the HTTP library's
    // own stay as it writes them).
    const wxString host = wxString::FromUTF8(m_host);
    // The defect is stored untranslated and looked up here. Text without a catalogue entry comes
    // back unchanged.
    const wxString defect = wxGetTranslation(wxString::FromUTF8(m_answerDefect));
    switch (m_outcome)
    {
    case Outcome::Answered:
        break;
    case Outcome::BadAddress:
        return _("The update check failed: the address of the version list is not a valid http or https address.");
    case Outcome::HostNotFound:
        return _("The update check failed: the update server's name could not be found.");
    case Outcome::Unreachable:
        return _("The update check failed: the update server could not be reached.");
    case Outcome::TimedOut:
        // The number is passed twice, once to choose the plural form and once to fill the
        // sentence. It is the current time-out, so it fits the last check as long as SetTimeout
        // was not called since.
        return wxString::Format(wxPLURAL("The update check failed: the update server did not answer within %d second.",
                                         "The update check failed: the update server did not answer within %d seconds.",
                                         m_timeoutSeconds),
                                m_timeoutSeconds);
    case Outcome::NoAnswer:
        return _("The update check failed: the update server closed the connection without answering.");
    case Outcome::HttpStatus:
        return wxString::Format(_("The update check failed: the update server answered with HTTP status %d."),
                                m_httpStatus);
    case Outcome::WebPage:
        return _("The update check failed: the update server sent a web page instead of the version list.");
    case Outcome::ConnectionLost:
        return _("The update check failed: the connection to the update server broke off.");
    case Outcome::BadAnswer:
        // Without a defect the bracket would read "(it )", so a sentence without one is used.
        if (m_answerDefect.empty())
            return _("The update check failed: the update server's answer was not understood.");
        return wxString::Format(_("The update check failed: the update server's answer was not understood (it %s)."),
                                defect);
    case Outcome::CertificateRefused:
        return wxString::Format(_("The update check failed: the certificate of %s could not be verified."), host);
    case Outcome::SecureConnection:
        return wxString::Format(_("The update check failed: no secure connection to %s could be made."), host);
    case Outcome::TooManyRedirects:
        return _("The update check failed: too many redirects.");
    case Outcome::RedirectRefused:
        // These defects start with "to" or "from" and continue the sentence, as in "redirected
        // from https to an unencrypted http address".
        return wxString::Format(_("The update check failed: the update server redirected %s."), defect);
    case Outcome::OtherError:
        return wxString::Format(_("The update check failed: the exchange with the update server failed (%s)."),
                                defect);
    case Outcome::Cancelled:
        return _("The update check failed: it was cancelled.");
    case Outcome::NoInstalledVersion:
        return _("The update check failed: the version of this program could not be read.");
    }
    // Reached after Answered: an empty text means there is no failure to report.
    return wxString();
}

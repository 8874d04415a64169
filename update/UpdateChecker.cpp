/*
 * Decides whether a newer version is on offer and keeps the reason when that cannot be determined.
 * CheckForUpdate validates the address, has Download fetch the list, translates the outcome into a
 * Failure, then decodes the list and compares the version found under the product key. Each check
 * overwrites the stored status, host, defect and latest version, and GetFailureMessage builds its
 * sentence from them, so it describes the most recent check. The UpdateSettings functions turn raw
 * configuration text into usable values.
 */
#include "update/UpdateChecker.h"

#include "update/Download.h"
#include "update/VersionCompare.h"
#include "update/VersionList.h"
#include "version/vversioninfo.h"

#include <algorithm>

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

// "0" gives 1 and "60" gives 10, while "abc" or an empty text gives 10 because it does not
// convert.
int TimeoutSeconds(const wxString& configured)
{
    long seconds = 0;
    if (!wxString(configured).Trim(true).Trim(false).ToLong(&seconds))
        return MaxTimeoutSeconds;
    return int(std::clamp<long>(seconds, 1, MaxTimeoutSeconds));
}
} // namespace UpdateSettings

UpdateChecker::UpdateChecker(const wxString& installedVersion)
    : m_installedVersion(installedVersion)
{
    // The internal name in the executable's version information serves as the key whenever
    // CheckForUpdate is given an empty one.
    VVersionInfo info;
    info.LoadFromExecutable(0);
    m_defaultProductKey = info.GetInternalName();
}

// Clamps at both ends, so 0 or a negative number still leaves one second and 30 becomes 10.
void UpdateChecker::SetTimeout(int seconds)
{
    m_timeoutSeconds = std::clamp(seconds, 1, UpdateSettings::MaxTimeoutSeconds);
}

// False covers both "nothing newer" and "the check failed"; GetFailure tells them apart.
bool UpdateChecker::CheckForUpdate(wxURL address, wxString productKey)
{
    // Cleared before the first early return, so that the getters cannot show results of an earlier
    // check.
    m_latestVersion.clear();
    m_failure = Failure::None;
    m_httpStatus = 0;
    m_host.clear();
    m_answerDefect.clear();

    // Without our own version any list would look newer.
    if (m_installedVersion.empty())
    {
        m_failure = Failure::NoInstalledVersion;
        return false;
    }

    unsigned long port = 0;
    const wxString scheme = address.GetScheme().Lower();
    // The framework has no protocol class for https, which libcurl fetches instead.
    const bool parsed = address.GetError() == wxURL_NOERR || address.GetError() == wxURL_NOPROTO;
    // A port is optional, but one that is given must lie within 1 to 65535: "70000" ends here as a
    // bad address without any network traffic.
    if (!parsed || (scheme != "http" && scheme != "https") || address.GetServer().empty() ||
        (address.HasPort() && (!address.GetPort().ToULong(&port) || port == 0 || port > 65535)))
    {
        m_failure = Failure::BadAddress;
        return false;
    }

    const Download::Result answer =
        Download::Fetch(address.BuildURI().utf8_string(), m_timeoutSeconds, m_whileWaiting);
    // Copied before the outcome is examined, because the failure messages need the host and the
    // defect.
    m_httpStatus = answer.status;
    m_host = answer.host;
    m_answerDefect = answer.defect;
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new Outcome. Without a case of its own, such an outcome would fall through to the status
    // check as if answered.
    switch (answer.outcome)
    {
    case Download::Outcome::Answered:
        break;
    case Download::Outcome::BadAddress:
        m_failure = Failure::BadAddress;
        return false;
    case Download::Outcome::HostNotFound:
        m_failure = Failure::HostNotFound;
        return false;
    case Download::Outcome::Unreachable:
        m_failure = Failure::Unreachable;
        return false;
    case Download::Outcome::TimedOut:
        m_failure = Failure::TimedOut;
        return false;
    case Download::Outcome::NoAnswer:
        m_failure = Failure::NoAnswer;
        return false;
    case Download::Outcome::ConnectionLost:
        m_failure = Failure::ConnectionLost;
        return false;
    case Download::Outcome::BadAnswer:
        m_failure = Failure::BadAnswer;
        return false;
    case Download::Outcome::CertificateRefused:
        m_failure = Failure::CertificateRefused;
        return false;
    case Download::Outcome::SecureConnection:
        m_failure = Failure::SecureConnection;
        return false;
    case Download::Outcome::TooManyRedirects:
        m_failure = Failure::TooManyRedirects;
        return false;
    case Download::Outcome::RedirectRefused:
        m_failure = Failure::RedirectRefused;
        return false;
    case Download::Outcome::OtherError:
        m_failure = Failure::OtherError;
        return false;
    }
    if (m_httpStatus < 200 || m_httpStatus > 299)
    {
        // A redirect without a target ends here too: its body is not the list.
        m_failure = Failure::HttpStatus;
        return false;
    }

    wxString list;
    // Decoding comes before the web page test, so an HTML page that cannot be decoded is reported
    // as BadAnswer, not WebPage.
    if (!VersionList::Decode(answer.body, &list))
    {
        m_failure = Failure::BadAnswer;
        m_answerDefect = "is not text in the encoding its byte-order mark names";
        return false;
    }
    // A key that is empty or holds a slash is not looked up and leaves the latest version empty,
    // as a key missing from the list does.
    const wxString key = productKey.empty() ? m_defaultProductKey : productKey;
    // Only the root group counts: a key with a path in it would reach into groups.
    if (!key.empty() && !key.Contains("/"))
        m_latestVersion = VersionList::RootValue(list, key).Trim(true).Trim(false);

    // An error page delivered as a normal answer is no version list, even with status 200.
    const bool webPage = wxString::FromUTF8(answer.contentType).Lower().StartsWith("text/html");
    // Both conditions are needed: a list served as text/html still counts if it holds the key, and
    // a plain text without the key is no failure, just an empty latest version.
    if (m_latestVersion.empty() && webPage)
    {
        m_failure = Failure::WebPage;
        return false;
    }
    return VersionCompare::IsNewer(m_installedVersion, m_latestVersion);
}

// Each case supplies only the middle of a sentence, so a reason starts in lower case and has no
// full stop. With a time-out of 1 the result is "The update check failed: the update server did
// not answer within 1 second."
wxString UpdateChecker::GetFailureMessage() const
{
    wxString reason;
    switch (m_failure)
    {
    case Failure::None:
        return wxString();
    case Failure::BadAddress:
        reason = "the address of the version list is not a valid http or https address";
        break;
    case Failure::HostNotFound:
        reason = "the update server's name could not be found";
        break;
    case Failure::Unreachable:
        reason = "the update server could not be reached";
        break;
    case Failure::TimedOut:
        reason = wxString::Format("the update server did not answer within %d second%s", m_timeoutSeconds,
                                  m_timeoutSeconds == 1 ? "" : "s");
        break;
    case Failure::NoAnswer:
        reason = "the update server closed the connection without answering";
        break;
    case Failure::HttpStatus:
        reason = wxString::Format("the update server answered with HTTP status %d", m_httpStatus);
        break;
    case Failure::WebPage:
        reason = "the update server sent a web page instead of the version list";
        break;
    case Failure::ConnectionLost:
        reason = "the connection to the update server broke off";
        break;
    case Failure::BadAnswer:
        reason = "the update server's answer was not understood";
        // The defect has to read on after "it", as in "(it is not text in the encoding its
        // byte-order mark names)".
        if (!m_answerDefect.empty())
            reason += " (it " + wxString::FromUTF8(m_answerDefect) + ")";
        break;
    case Failure::CertificateRefused:
        reason = "the certificate of " + wxString::FromUTF8(m_host) + " could not be verified";
        break;
    case Failure::SecureConnection:
        reason = "no secure connection to " + wxString::FromUTF8(m_host) + " could be made";
        break;
    case Failure::TooManyRedirects:
        reason = "too many redirects";
        break;
    case Failure::RedirectRefused:
        // Here the defect continues the sentence directly after "redirected", so its wording must
        // fit there.
        reason = "the update server redirected " + wxString::FromUTF8(m_answerDefect);
        break;
    case Failure::OtherError:
        reason = "the exchange with the update server failed (" + wxString::FromUTF8(m_answerDefect) + ")";
        break;
    case Failure::NoInstalledVersion:
        reason = "the version of this program could not be read";
        break;
    }
    return "The update check failed: " + reason + ".";
}

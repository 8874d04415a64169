/*
 * Fetches a URL for a caller who waits for the answer, with a cache, a minimum interval between
 * rate-limited requests and a bounded number of retries when the server is busy. Get looks in the
 * cache first, then waits its turn, sends the request and sorts the outcome into a status or a
 * message for the user. Only successful answers are cached, so a failed request can be repeated.
 * Cache and timing change without a lock, so calls to Get must not overlap, not even from within
 * keepGoing.
 */
#include "lookup/LookupClient.h"

#include "update/Download.h"

#include <curl/curl.h>
#include <thread>
#include <wx/intl.h>

LookupClient::LookupClient(std::string userAgent, int timeoutSeconds)
    : m_userAgent(std::move(userAgent)), m_timeoutSeconds(timeoutSeconds)
{
}

// The header holds either a number of seconds or an HTTP date. "120" gives 120, a date 30 seconds
// ahead gives 30 and a past one 0; -1 means empty or unreadable.
long LookupClient::RetryAfterSeconds(const std::string& header, std::time_t now)
{
    if (header.empty())
        return -1;
    // Nine digits fit a 32-bit long; anything longer is capped so that std::stol cannot overflow.
    if (header.find_first_not_of("0123456789") == std::string::npos)
        return header.size() > 9 ? long(1e9) : std::stol(header);
    const std::time_t at = curl_getdate(header.c_str(), nullptr);
    if (at < 0)
        return -1;
    return at <= now ? 0 : long(std::min<std::time_t>(at - now, std::time_t(1e9)));
}

// Sleeps in slices of at most 5 ms so that keepGoing is asked often. It is also asked once at the
// end, so a cancellation is noticed even when the time had already passed.
bool LookupClient::WaitUntil(Clock::time_point until, const std::function<bool()>& keepGoing)
{
    while (Clock::now() < until)
    {
        if (keepGoing && !keepGoing())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
    }
    return !keepGoing || keepGoing();
}

LookupClient::Answer LookupClient::Get(const std::string& url, const wxString& serverName, bool rateLimited,
                                       size_t maxBytes, const std::function<bool()>& keepGoing,
                                       const std::function<void(long seconds)>& retrying)
{
    Answer answer;
    // Comes before the rate limit, so a repeated question costs neither a request nor a wait.
    if (const auto cached = m_cache.find(url); cached != m_cache.end())
    {
        answer.status = Answer::Status::Ok;
        answer.body = cached->second;
        answer.fromCache = true;
        return answer;
    }
    for (int attempt = 0;; ++attempt)
    {
        // The first limited request goes out at once, as m_lastLimited means nothing until
        // m_askedBefore is set. Retries pass through here too and keep the interval.
        if (rateLimited && m_askedBefore &&
            !WaitUntil(m_lastLimited + std::chrono::milliseconds(MinIntervalMs), keepGoing))
        {
            answer.status = Answer::Status::Cancelled;
            return answer;
        }
        Download::Request request;
        request.url = url;
        request.timeoutSeconds = m_timeoutSeconds;
        request.maxAnswer = maxBytes;
        request.userAgent = m_userAgent;
        request.keepGoing = keepGoing;
        if (rateLimited)
        {
            m_lastLimited = Clock::now();
            m_askedBefore = true;
        }
        ++m_sent;
        Download::Result result = Download::Fetch(request);
        if (rateLimited)
            m_lastLimited = Clock::now(); // the next one a second after this one's end
        using Outcome = Download::Outcome;
        switch (result.outcome)
        {
        // Leaves just the switch; the HTTP status is judged below. The failing cases set a message
        // and leave the status as Answer starts out.
        case Outcome::Answered:
            break;
        case Outcome::Cancelled:
            answer.status = Answer::Status::Cancelled;
            return answer;
        case Outcome::HostNotFound:
        case Outcome::Unreachable:
            answer.message = wxString::Format(_("%s could not be reached. Is the computer online?"), serverName);
            return answer;
        case Outcome::TimedOut:
            answer.message = wxString::Format(wxPLURAL("%s did not answer within %d second.",
                                                       "%s did not answer within %d seconds.", m_timeoutSeconds),
                                              serverName, m_timeoutSeconds);
            return answer;
        case Outcome::CertificateRefused:
        case Outcome::SecureConnection:
            answer.message = wxString::Format(_("No secure connection to %s could be made (%s)."), serverName,
                                              wxString::FromUTF8(result.host));
            return answer;
        case Outcome::BadAnswer:
            // Tests how the text begins, so it depends on Download's wording. The shift turns
            // bytes into whole MiB: 8388608 gives 8.
            if (result.defect.rfind("is larger than", 0) == 0)
                answer.message =
                    wxString::Format(_("The answer of %s is larger than %zu MiB."), serverName, maxBytes >> 20);
            else
                answer.message = wxString::Format(_("The answer of %s cannot be used (it %s)."), serverName,
                                                  wxString::FromUTF8(result.defect));
            return answer;
        default:
            answer.message = wxString::Format(_("The exchange with %s failed."), serverName);
            if (!result.defect.empty())
                answer.message += " (" + wxString::FromUTF8(result.defect) + ")";
            return answer;
        }
        // attempt starts at 0, so at most Retries + 1 requests are sent. An unreadable or absent
        // delay counts as 1 second; one above MaxRetryWaitSeconds is not waited for and ends in
        // the busy message below.
        if (result.status == 503 && attempt < Retries)
        {
            long wait = RetryAfterSeconds(result.retryAfter, std::time(nullptr));
            if (wait < 0)
                wait = 1;
            if (wait <= MaxRetryWaitSeconds)
            {
                if (retrying)
                    retrying(wait);
                if (!WaitUntil(Clock::now() + std::chrono::seconds(wait), keepGoing))
                {
                    answer.status = Answer::Status::Cancelled;
                    return answer;
                }
                continue;
            }
        }
        if (result.status == 503)
        {
            answer.message = wxString::Format(_("%s is busy. Try again in a little while."), serverName);
            return answer;
        }
        if (result.status == 404)
        {
            answer.status = Answer::Status::NotFound;
            return answer;
        }
        if (result.status < 200 || result.status > 299)
        {
            answer.message = wxString::Format(_("%s answered with HTTP status %d."), serverName, result.status);
            return answer;
        }
        answer.status = Answer::Status::Ok;
        answer.body = std::move(result.body);
        // The whole cache is dropped when the new answer would take it over the limit. The URL is
        // not in the map at this point, so its size is counted once.
        if (m_cachedBytes + answer.body.size() > MaxCachedBytes)
        {
            m_cache.clear();
            m_cachedBytes = 0;
        }
        m_cache[url] = answer.body;
        m_cachedBytes += answer.body.size();
        return answer;
    }
}

#pragma once

// The exchanges of the album look-up with MusicBrainz and the Cover Art Archive, through
// the update check's download (TLS verified, the environment's proxy, redirects, one
// deadline), on the caller's thread. MusicBrainz is asked at most once a second; a 503
// answer is asked again after the time its Retry-After gives (a few seconds at most);
// answers are kept for the life of the client, so that going back to a release or a
// search costs no request.

#include <chrono>
#include <ctime>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <wx/string.h>

class LookupClient
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int MinIntervalMs = 1000;   // between two requests to the rate-limited server
    static constexpr int MaxRetryWaitSeconds = 10; // a longer Retry-After ends the attempt
    static constexpr int Retries = 2;            // of a request answered with 503
    static constexpr size_t MaxCachedBytes = 64u << 20;

    struct Answer
    {
        enum class Status
        {
            Ok,        // body holds a 2xx answer
            NotFound,  // 404
            Cancelled, // keepGoing said stop
            Failed,    // message says why, in words for the user
        };
        Status status = Status::Failed;
        std::string body;
        wxString message;
        bool fromCache = false;
    };

    // Says who asks with `userAgent`; every exchange may take `timeoutSeconds`.
    LookupClient(std::string userAgent, int timeoutSeconds);

    // Fetches `url`; `serverName` names the server in messages ("MusicBrainz"), and
    // `rateLimited` says the server allows one request a second.
    // `keepGoing` is called every few milliseconds while the client waits, and ends the
    // wait as Cancelled when it returns false.
    // `retrying`, when given, hears the seconds the client waits before asking again.
    Answer Get(const std::string& url, const wxString& serverName, bool rateLimited, size_t maxBytes,
               const std::function<bool()>& keepGoing, const std::function<void(long seconds)>& retrying = {});

    void SetTimeout(int seconds) { m_timeoutSeconds = seconds; }
    int GetTimeout() const { return m_timeoutSeconds; }
    // Requests actually sent (cached answers and waits not counted).
    int RequestsSent() const { return m_sent; }

    // Seconds a Retry-After header asks for (a number of seconds or an HTTP date); -1 when
    // it is neither.
    static long RetryAfterSeconds(const std::string& header, std::time_t now);

private:
    // Waits until `until`, calling keepGoing; false when it said stop.
    static bool WaitUntil(Clock::time_point until, const std::function<bool()>& keepGoing);

    std::string m_userAgent;
    int m_timeoutSeconds;
    int m_sent = 0;
    bool m_askedBefore = false;
    Clock::time_point m_lastLimited;
    std::map<std::string, std::string> m_cache;
    size_t m_cachedBytes = 0;
};

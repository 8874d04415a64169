#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Fetches one resource of a bounded size over HTTP or HTTPS with libcurl, with one deadline
// for the whole exchange: name lookups, connections, TLS handshakes and every redirect.
//
// The transfer runs on the caller's thread through libcurl's multi interface, in slices of
// a few milliseconds, so that the caller can keep its windows alive in between.
//
// Certificates are always verified, against the system's store or, as with the curl tool,
// the bundle named by CURL_CA_BUNDLE or SSL_CERT_FILE (and the folder named by SSL_CERT_DIR).
// The proxy comes from the environment (http_proxy, https_proxy, all_proxy, no_proxy).
namespace Download
{
// How an exchange ended; the update check reports it as is, with its own findings added.
enum class Outcome
{
    Answered,           // a whole answer arrived; see `status`
    BadAddress,         // the address is not an http or https address
    HostNotFound,       // the server's name does not resolve
    Unreachable,        // no connection could be made (refused, no route, proxy down)
    TimedOut,           // the deadline passed
    NoAnswer,           // the connection closed before any byte came back
    ConnectionLost,     // the connection broke off inside the answer
    BadAnswer,          // what came back is not HTTP we can use, or is too large; see `defect`
    CertificateRefused, // the certificate of `host` could not be verified
    SecureConnection,   // no TLS connection to `host` could be set up
    TooManyRedirects,   // more than MaxRedirects redirects
    RedirectRefused,    // a redirect to an address that may not be followed; see `defect`
    OtherError,         // anything else libcurl reports; see `defect`
    Cancelled,          // the caller's keepGoing said stop
    // What the update check finds in an answer or before asking; Fetch never returns these.
    HttpStatus,         // the last answer's status is not 2xx
    WebPage,            // an HTML page without the key came instead of the version list
    NoInstalledVersion, // the running program's own version could not be read
};

// A version list is a few lines; an answer larger than this is not one. Other callers
// name their own bound in the request.
constexpr size_t MaxAnswer = 1 << 20;
// Redirects followed before giving up.
constexpr int MaxRedirects = 5;

struct Result
{
    Outcome outcome = Outcome::NoAnswer;
    int status = 0;          // the HTTP status of the last answer; 0 when none arrived
    std::string contentType; // the Content-Type of the last answer, as sent
    std::string body;        // for Answered: the body of the last answer
    std::string host;        // the host of the last address asked for
    std::string defect;      // a few words on what went wrong, where the outcome needs them
    std::string retryAfter;  // the Retry-After header of the last answer, as sent
};

// One exchange, with what the caller may set beyond the address and the deadline.
struct Request
{
    std::string url;
    int timeoutSeconds = 10;
    size_t maxAnswer = MaxAnswer;      // a longer body is refused (BadAnswer)
    std::string userAgent = "Quillbox";
    std::string accept;                // the Accept header; none when empty
    // Called every few milliseconds until the exchange ends; false ends it as Cancelled.
    std::function<bool()> keepGoing;
};

Result Fetch(const Request& request);

// Fetches `url` (http:// or https://), following redirects: http to http or https, https
// to https only. `whileWaiting`, when given, is called every few milliseconds until the
// exchange ends.
Result Fetch(const std::string& url, int timeoutSeconds, const std::function<void()>& whileWaiting);
} // namespace Download

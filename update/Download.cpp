/*
 * Carries out an HTTP or HTTPS exchange with libcurl and sorts its end into an Outcome. The
 * Request overload of Fetch checks the address, fixes one deadline and loops over the hops,
 * judging a redirect before it is followed. A hop is one FetchOne call with an easy handle of its
 * own, on a multi handle that the hops share. While it runs, libcurl calls Header and Collect,
 * which write into a Transfer on FetchOne's stack; if it fails, Describe reads the curl code
 * together with that Transfer. The same Result is passed from hop to hop, so the last one
 * determines status and headers.
 */
#include "update/Download.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
// The defects are marked for translation; the update check shows them in the user's language.
#include <wx/translation.h>

namespace Download
{
namespace
{
using Clock = std::chrono::steady_clock;

// The longest single wait between two calls of keepGoing, and also the grace FetchOne gives
// libcurl's own time-out before it steps in.
constexpr int SliceMs = 5;

struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
// The multi handle has to outlive the transfers added to it: Fetch holds it across the whole loop,
// while the easy handles end inside FetchOne.
struct MultiDeleter
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

bool GlobalInit()
{
    // A local static is initialised once, even when several threads arrive together. A failure is
    // remembered too: later calls return false without trying again.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

// Schemes and header names compare without case, in ASCII whatever the locale.
std::string AsciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

// The scheme (lower case) and host of an absolute address; false when it is none.
bool Split(const std::string& url, std::string* scheme, std::string* host)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // The flag lets schemes through that libcurl does not support, so the decision about the
    // scheme stays with the caller. An address without a scheme fails here, since no default is
    // asked for.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    // libcurl allocates the part, so it is copied and then released with curl_free. The scheme is
    // written before the host is known; the outputs count only when the result is true.
    char* part = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK)
        return false;
    *scheme = part;
    curl_free(part);
    *scheme = AsciiLower(*scheme);
    part = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK)
        return false;
    *host = part;
    curl_free(part);
    return !host->empty();
}

const char* Environment(const char* name)
{
    // A variable that is set but empty counts as not set, so an empty CURL_CA_BUNDLE still lets
    // SSL_CERT_FILE have its turn.
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// What the two callbacks gather during one hop. It starts fresh for each hop, so neither body nor
// marks carry over from a redirect.
struct Transfer
{
    size_t maxAnswer = MaxAnswer;
    std::string body;
    std::string retryAfter;
    // Tells a body that Collect stopped from other write errors, which reach Describe under the
    // same curl code.
    bool tooLarge = false;
    std::string length;  // the Content-Length of the answer being read, once it came
    std::string defect;  // why the head was refused, said of "it"
    // Starts empty, so that Describe can see whether libcurl wrote a message at all.
    char error[CURL_ERROR_SIZE] = {};
};

// Header lines arrive with their line ending, so the end is trimmed of CR and LF as well. For "
// 42\r\n" the first kept position is 1 and the last is 2, which gives substr(1, 2), "42".
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Sees each header line of each answer. libcurl takes the first of two Content-Length
// headers; an answer that announces two different lengths cannot be trusted at all.
size_t Header(char* data, size_t size, size_t count, void* user)
{
    // libcurl hands over one line per call, without a terminating zero; the length comes from size
    // times count.
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    const std::string line(data, bytes);
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        transfer->length.clear(); // a new answer: after an interim one, or another hop
        return bytes;
    }
    const size_t colon = line.find(':');
    const std::string name = AsciiLower(line.substr(0, colon));
    // The value is cut to 100 characters, so a server cannot pass an arbitrarily long text on to
    // the caller.
    if (colon != std::string::npos && Trimmed(name) == "retry-after")
        transfer->retryAfter = Trimmed(line.substr(colon + 1)).substr(0, 100);
    if (colon == std::string::npos || Trimmed(name) != "content-length")
        return bytes;
    const std::string value = Trimmed(line.substr(colon + 1));
    // A repeated header with the same value passes. The values are compared as text: "10" after
    // "10" is accepted, "12" after "10" is refused.
    if (!transfer->length.empty() && value != transfer->length)
    {
        transfer->defect = wxTRANSLATE("has two different Content-Lengths");
        return 0; // ends the transfer
    }
    transfer->length = value;
    return bytes;
}

// Checks before appending, so the body never grows beyond maxAnswer. A body of exactly that size
// is accepted; one byte more ends the transfer. This also covers answers that announce no length.
size_t Collect(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxAnswer)
    {
        transfer->tooLarge = true;
        return 0; // ends the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// The wording completes a sentence about "it". For 3145728 the shift by 20 gives "is larger than 3
// MiB"; 1500000 is no whole number of MiB and is given in bytes.
std::string TooLarge(size_t maxAnswer)
{
    // The update check's bound, in words the catalogues translate.
    if (maxAnswer == (1 << 20))
        return wxTRANSLATE("is larger than 1 MiB");
    if (maxAnswer >= (1 << 20) && maxAnswer % (1 << 20) == 0)
        return "is larger than " + std::to_string(maxAnswer >> 20) + " MiB";
    return "is larger than " + std::to_string(maxAnswer) + " bytes";
}

// What a failed transfer means for the user.
void Describe(CURLcode code, const Transfer& transfer, Result* result)
{
    // Comes before the curl code: when Header stops a transfer, libcurl reports a mere write
    // error, which would otherwise end as OtherError.
    if (!transfer.defect.empty())
    {
        result->outcome = Outcome::BadAnswer;
        result->defect = transfer.defect;
        return;
    }
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_HOST:
        result->outcome = Outcome::HostNotFound;
        return;
    // A proxy whose name does not resolve counts as unreachable, because HostNotFound speaks of
    // the server's own name.
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        result->outcome = Outcome::Unreachable;
        return;
    case CURLE_OPERATION_TIMEDOUT:
        result->outcome = Outcome::TimedOut;
        return;
    case CURLE_GOT_NOTHING:
        result->outcome = Outcome::NoAnswer;
        return;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        result->outcome = Outcome::ConnectionLost;
        return;
    // An unreadable certificate bundle belongs here too, for example one named by CURL_CA_BUNDLE:
    // without it the certificate cannot be verified.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        result->outcome = Outcome::CertificateRefused;
        return;
    case CURLE_SSL_CONNECT_ERROR:
        result->outcome = Outcome::SecureConnection;
        return;
    // libcurl itself refused the size. When Collect did the counting, the case arrives as
    // CURLE_WRITE_ERROR with tooLarge set.
    case CURLE_FILESIZE_EXCEEDED:
        result->outcome = Outcome::BadAnswer;
        result->defect = TooLarge(transfer.maxAnswer);
        return;
    case CURLE_WRITE_ERROR:
        if (transfer.tooLarge)
        {
            result->outcome = Outcome::BadAnswer;
            result->defect = TooLarge(transfer.maxAnswer);
            return;
        }
        break;
    case CURLE_UNSUPPORTED_PROTOCOL: // the address was checked: a status line libcurl cannot read
        result->outcome = Outcome::BadAnswer;
        result->defect = wxTRANSLATE("has a malformed status line");
        return;
    // One code covers several breaches, so libcurl's message text decides whether the length
    // header was at fault.
    case CURLE_WEIRD_SERVER_REPLY:
        result->outcome = Outcome::BadAnswer;
        result->defect = std::string(transfer.error).find("Content-Length") != std::string::npos
                             ? wxTRANSLATE("has a Content-Length that is not a number of bytes")
                             : wxTRANSLATE("breaks the rules of HTTP");
        return;
    case CURLE_BAD_CONTENT_ENCODING:
        result->outcome = Outcome::BadAnswer;
        result->defect = wxTRANSLATE("is in an encoding that cannot be read");
        return;
    default:
        break;
    }
    result->outcome = Outcome::OtherError;
    // The message buffer is more specific than the general text for the code, which serves when
    // the buffer stayed empty.
    result->defect = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
}

// One request, without following a redirect. False when the exchange failed; `result`
// then says why. `redirect` receives the absolute address the answer redirects to, if any.
bool FetchOne(CURLM* multi, const std::string& url, Clock::time_point deadline, const Request& request,
              Result* result, std::string* redirect)
{
    // Worked out anew for each hop: with 10 seconds in all and 3.2 used up, the next hop gets 6800
    // ms. Zero must not reach CURLOPT_TIMEOUT_MS, where it means no time-out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
    {
        result->outcome = Outcome::TimedOut;
        return false;
    }
    Transfer transfer; // outlives the handle that writes into it
    transfer.maxAnswer = request.maxAnswer;
    const Easy easy(curl_easy_init());
    if (!easy)
    {
        result->outcome = Outcome::OtherError;
        result->defect = wxTRANSLATE("could not be started");
        return false;
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L); // followed here, one hop at a time
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A name lookup still waiting at the deadline is left to end on its own thread:
    // without this, taking the transfer down would wait for the resolver's own timeouts.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(left));
    curl_easy_setopt(e, CURLOPT_USERAGENT, request.userAgent.c_str());
    struct SlistDeleter
    {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    // libcurl keeps a pointer to this list without copying it, so the list has to live until the
    // transfer is over.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    if (!request.accept.empty())
    {
        headers.reset(curl_slist_append(nullptr, ("Accept: " + request.accept).c_str()));
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    }
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host that was asked for.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // CURL_CA_BUNDLE goes before SSL_CERT_FILE. The folder below is independent of both and can
    // apply in addition.
    if (const char* bundle = Environment("CURL_CA_BUNDLE"))
        curl_easy_setopt(e, CURLOPT_CAINFO, bundle);
    else if (const char* file = Environment("SSL_CERT_FILE"))
        curl_easy_setopt(e, CURLOPT_CAINFO, file);
    if (const char* folder = Environment("SSL_CERT_DIR"))
        curl_easy_setopt(e, CURLOPT_CAPATH, folder);
    // Lets libcurl refuse an announced length that is too large before the body is read; Collect
    // counts what really arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxAnswer));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, transfer.error);
    // An answer without a status line comes through as a body with status 0, to be
    // refused below in plain words.
    curl_easy_setopt(e, CURLOPT_HTTP09_ALLOWED, 1L);

    if (curl_multi_add_handle(multi, e) != CURLM_OK)
    {
        result->outcome = Outcome::OtherError;
        result->defect = wxTRANSLATE("could not be started");
        return false;
    }
    CURLcode code = CURLE_OK;
    bool ended = false;
    bool cancelled = false;
    // Each round lets libcurl do what it can without blocking, looks for the end, then waits
    // briefly and asks the caller whether to go on.
    for (;;)
    {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
        {
            // A failure of the multi handle has no CURLcode of its own. This one falls to the
            // default branch of Describe and becomes OtherError.
            code = CURLE_OUT_OF_MEMORY;
            ended = true;
        }
        int queued = 0;
        // The queue is read before the running count is judged, because the transfer's result code
        // comes only through this message.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == e)
            {
                code = message->data.result;
                ended = true;
            }
        if (ended || running == 0)
            break;
        // libcurl keeps the deadline itself; this one only backs it up.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (wait <= -SliceMs)
        {
            code = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // With 4000 ms left this waits at most 5, with 3 left at most 3, and just past the
        // deadline not at all. Traffic ends the wait early.
        curl_multi_poll(multi, nullptr, 0, int(std::clamp<long long>(wait, 0, SliceMs)), nullptr);
        if (request.keepGoing && !request.keepGoing())
        {
            cancelled = true;
            break;
        }
    }
    // Read before the handle is cleaned up, as the strings belong to it, and also after a failure
    // or cancellation, so the status may be set although no whole answer came.
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    result->status = int(status);
    const char* type = nullptr;
    curl_easy_getinfo(e, CURLINFO_CONTENT_TYPE, &type);
    result->contentType = type ? type : "";
    result->retryAfter = transfer.retryAfter;
    if (cancelled)
    {
        // The handle has to leave the multi handle before its deleter runs on return.
        curl_multi_remove_handle(multi, e);
        result->outcome = Outcome::Cancelled;
        return false;
    }
    if (code == CURLE_OK)
    {
        // As libcurl does not follow redirects here, it reports the target instead, with a
        // relative Location already resolved against the current address.
        char* next = nullptr;
        curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &next);
        *redirect = next ? next : "";
        result->body = std::move(transfer.body);
    }
    curl_multi_remove_handle(multi, e);
    if (code != CURLE_OK)
    {
        Describe(code, transfer, result);
        return false;
    }
    if (result->status == 0)
    {
        result->outcome = Outcome::BadAnswer;
        result->defect = wxTRANSLATE("is not an HTTP answer");
        result->body.clear();
        return false;
    }
    return true;
}
} // namespace

// The callback returns nothing, so the wrapper always answers true and this overload cannot end as
// Cancelled. An empty callback leaves keepGoing unset.
Result Fetch(const std::string& url, int timeoutSeconds, const std::function<void()>& whileWaiting)
{
    Request request;
    request.url = url;
    request.timeoutSeconds = timeoutSeconds;
    if (whileWaiting)
        request.keepGoing = [whileWaiting] {
            whileWaiting();
            return true;
        };
    return Fetch(request);
}

Result Fetch(const Request& request)
{
    const std::string& url = request.url;
    // Taken once, before the first hop, so redirects cannot extend it. With a time-out of zero or
    // less, the first FetchOne returns TimedOut without sending anything.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(request.timeoutSeconds);
    Result result;
    std::string scheme;
    if (!Split(url, &scheme, &result.host) || (scheme != "http" && scheme != "https"))
    {
        result.outcome = Outcome::BadAddress;
        return result;
    }
    // Sharing the handle lets libcurl reuse an open connection when a redirect stays on the same
    // server.
    const Multi multi(GlobalInit() ? curl_multi_init() : nullptr);
    if (!multi)
    {
        result.outcome = Outcome::OtherError;
        result.defect = wxTRANSLATE("could not be started");
        return result;
    }

    std::string address = url;
    // Counts the redirects already followed. With MaxRedirects at 5 there are up to six requests,
    // and a redirect in the sixth answer ends the loop.
    for (int redirects = 0;; ++redirects)
    {
        result.body.clear();
        std::string target;
        if (!FetchOne(multi.get(), address, deadline, request, &result, &target))
            return result;
        const bool redirect = result.status == 301 || result.status == 302 || result.status == 303 ||
                              result.status == 307 || result.status == 308;
        // Any other status is an answer as well, 404 included, and so is a redirect without a
        // target; callers have to look at the status themselves.
        if (!redirect || target.empty())
        {
            result.outcome = Outcome::Answered;
            return result;
        }
        if (redirects == MaxRedirects)
        {
            result.body.clear();
            result.outcome = Outcome::TooManyRedirects;
            return result;
        }
        std::string nextScheme, nextHost;
        if (!Split(target, &nextScheme, &nextHost) || (nextScheme != "http" && nextScheme != "https"))
        {
            result.body.clear();
            result.outcome = Outcome::RedirectRefused;
            result.defect = wxTRANSLATE("to an address that is not http or https");
            return result;
        }
        // Compared with the current hop, not the first address: http to https to http is refused
        // at the second step.
        if (scheme == "https" && nextScheme == "http")
        {
            result.body.clear();
            result.outcome = Outcome::RedirectRefused;
            result.defect = wxTRANSLATE("from https to an unencrypted http address");
            return result;
        }
        // Updated only once the target is accepted, so after a refusal the host still names the
        // server that sent the redirect.
        scheme = nextScheme;
        result.host = nextHost;
        address = target;
    }
}
} // namespace Download

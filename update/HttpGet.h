#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <wx/string.h>

// A plain HTTP/1.0 GET with one deadline for the whole exchange.
//
// The framework's own HTTP client (wxHTTP 3.2.2 behind wxURL) spins for ever on the GUI thread
// when a server closes the connection without answering, and cannot be used from another
// thread under GTK; this one waits in short slices and lets the caller keep its windows alive.
namespace HttpGet
{
enum class Outcome
{
    Answered,       // a status line, headers and the whole body arrived
    HostNotFound,   // the name does not resolve
    Unreachable,    // no connection could be made (refused, no route)
    TimedOut,       // the deadline passed
    NoAnswer,       // the connection closed before any byte came back
    ConnectionLost, // the connection closed inside the headers or the announced body
    BadAnswer,      // what came back is not HTTP we can use, or is far too large for a version list
};

// A version list is a few lines; an answer larger than this is not one.
constexpr size_t MaxAnswer = 1 << 20;

struct Response
{
    Outcome outcome = Outcome::NoAnswer;
    int status = 0;          // the status code, when a whole head came back
    std::string contentType; // the Content-Type header, as sent
    std::string body;
    // For BadAnswer: what is wrong with the answer, said of "it" ("is sent in chunks").
    std::string defect;
};

// Splits a whole answer (status line, headers, body; at most MaxAnswer bytes) as it
// came before the server closed the connection.
Response ParseAnswer(const std::string& answer);

// Fetches http://host:port/path. `whileWaiting`, when given, is called every few
// milliseconds until the exchange ends, name lookup included; it may itself wait a
// few milliseconds.
Response Fetch(const wxString& host, unsigned short port, const wxString& path, int timeoutSeconds,
               const std::function<void()>& whileWaiting);
} // namespace HttpGet

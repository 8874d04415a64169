/*
 * Runs update checks against a web server on the loopback interface and compares what they report
 * with the expected results. A typical case stores a reply under a path, points a checker at that
 * path's address, then reads the getters, which describe the latest check. Tables hold the
 * replies: ordinary lists, odd encodings, broken HTTP and connections that fail or stall. Other
 * tests reuse one checker, to show that a check leaves nothing behind for the next. The settings
 * tests at the middle of the code call static helpers and need neither server nor fixture.
 */
#include "update/UpdateChecker.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>
#include <wx/init.h>

using testhttp::Reply;
using Outcome = UpdateChecker::Outcome;

namespace
{
// GoogleTest builds a new fixture object for every test, so each test has its own server, while
// the library and the assertion handler are set up once for the whole suite.
class UpdateCheckerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Sockets need the library initialised; kept for the rest of the run.
        static wxInitializer* const library = new wxInitializer;
        // A failed ASSERT returns from this function at once, so the assertion handler below is
        // installed only when the library is up.
        ASSERT_TRUE(library->IsOk());
        // A framework assertion is a fault of ours, not a box to click away.
        previousHandler = wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                                                const wxString& cond, const wxString& msg) {
            // Reports the failure at the place in the wxWidgets code that asserted, not at this
            // line. It is non-fatal, so the running test goes on and its own expectations are
            // still checked.
            ADD_FAILURE_AT(file.utf8_str(), line) << "wx assert in " << func << ": " << cond << " " << msg;
        });
    }
    // The handler is global to the process, so it has to be put back or it would stay in force for
    // suites that run later.
    static void TearDownTestSuite() { wxSetAssertHandler(previousHandler); }

    // Filled from the return value of wxSetAssertHandler and static because both suite hooks are
    // static and have no fixture object to keep it in.
    static inline wxAssertHandler_t previousHandler = nullptr;

    testhttp::LoopbackHttpServer server;
};

// Lets a failed comparison print a word such as "TimedOut" where the bare enumerator would give no
// readable text.
std::string Name(Outcome outcome)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when an outcome is added.
    switch (outcome)
    {
    case Outcome::Answered:
        return "Answered";
    case Outcome::BadAddress:
        return "BadAddress";
    case Outcome::HostNotFound:
        return "HostNotFound";
    case Outcome::Unreachable:
        return "Unreachable";
    case Outcome::TimedOut:
        return "TimedOut";
    case Outcome::NoAnswer:
        return "NoAnswer";
    case Outcome::HttpStatus:
        return "HttpStatus";
    case Outcome::WebPage:
        return "WebPage";
    case Outcome::ConnectionLost:
        return "ConnectionLost";
    case Outcome::BadAnswer:
        return "BadAnswer";
    case Outcome::NoInstalledVersion:
        return "NoInstalledVersion";
    case Outcome::CertificateRefused:
        return "CertificateRefused";
    case Outcome::SecureConnection:
        return "SecureConnection";
    case Outcome::TooManyRedirects:
        return "TooManyRedirects";
    case Outcome::RedirectRefused:
        return "RedirectRefused";
    case Outcome::OtherError:
        return "OtherError";
    case Outcome::Cancelled:
        return "Cancelled";
    }
    // Reached only by a value without a case above. A new outcome needs its own case, since two
    // unnamed ones would both become "?" and compare equal.
    return "?";
}

// One row of the table below: the version taken as installed, the reply to serve, and then what
// the checker must report.
struct ListCase
{
    const char* what;
    const char* installed;
    Reply reply;
    // The expected return value of the check. It is false for an equal or older version as well as
    // for a failure, so the outcome is needed to tell these apart.
    bool newer;
    // The value as the list gives it, even when it is older or no version at all ("soon"). It is
    // empty when the key is missing or has no value, and after a failed check.
    const char* latest;
    Outcome outcome;
    // 0 when no HTTP status was received. A check that breaks later keeps the status it got: the
    // truncated and the trickled reply both expect 200, the silent server 0.
    int status;
};

TEST_F(UpdateCheckerTest, AnswersFromWhatTheServerSends)
{
    const ListCase cases[] = {
        {"same version", "4.1.0", testhttp::Text("quillx=4.1.0\n"), false, "4.1.0", Outcome::Answered, 200},
        {"newer patch", "4.1.0", testhttp::Text("quillx=4.1.1\n"), true, "4.1.1", Outcome::Answered, 200},
        {"4.9.0 is older than 4.10.0", "4.10.0", testhttp::Text("quillx=4.9.0\n"), false, "4.9.0", Outcome::Answered, 200},
        {"4.10.0 is newer than 4.9.0", "4.9.0", testhttp::Text("quillx=4.10.0\n"), true, "4.10.0", Outcome::Answered,
         200},
        {"4.1 equals 4.1.0", "4.1.0", testhttp::Text("quillx=4.1\n"), false, "4.1", Outcome::Answered, 200},
        {"newer than a short installed version", "4.1", testhttp::Text("quillx=4.1.0.1"), true, "4.1.0.1",
         Outcome::Answered, 200},
        {"key only inside a group", "4.1.0", testhttp::Text("[Quillbox]\nquillx=4.2.0\n"), false, "", Outcome::Answered,
         200},
        {"root key wins over a group's", "4.1.0", testhttp::Text("quillx=4.1.1\n[archive]\nquillx=3.0\n"), true,
         "4.1.1", Outcome::Answered, 200},
        {"UTF-8 byte-order mark and CRLF", "4.1.0", testhttp::Text("\xEF\xBB\xBFquillx=4.1.1\r\nlabelx=1.0\r\n"), true,
         "4.1.1", Outcome::Answered, 200},
        {"comments, other keys and spaces", "4.1.0",
         testhttp::Text("; Corvantis releases\n# one line per product\nlabelx=9.9.9\nquillx = 4.2.0 \n"), true, "4.2.0",
         Outcome::Answered, 200},
        {"empty body", "4.1.0", testhttp::Text(""), false, "", Outcome::Answered, 200},
        {"empty value", "4.1.0", testhttp::Text("quillx=\n"), false, "", Outcome::Answered, 200},
        {"value that is no version", "4.1.0", testhttp::Text("quillx=soon\n"), false, "soon", Outcome::Answered, 200},
        {"error page with status 200", "4.1.0",
         testhttp::Html("<!DOCTYPE html>\n<html><head><title>Error</title></head>\n"
                        "<body>Try again later</body></html>\n"),
         false, "", Outcome::WebPage, 200},
        {"list labelled as HTML still counts", "4.1.0", testhttp::Html("quillx=4.1.1\n"), true, "4.1.1", Outcome::Answered,
         200},
        {"404", "4.1.0", testhttp::Html("<html><body>Not Found</body></html>", 404), false, "", Outcome::HttpStatus,
         404},
        {"500 with a list-like body", "4.1.0", testhttp::Text("quillx=9.0.0\n", 500), false, "", Outcome::HttpStatus,
         500},
        {"redirect without a target", "4.1.0", testhttp::Text("quillx=9.0.0\n", 302), false, "", Outcome::HttpStatus,
         302},
        {"closes without answering", "4.1.0", testhttp::Misbehave(Reply::Kind::CloseAtOnce), false, "",
         Outcome::NoAnswer, 0},
        {"breaks off inside the body", "4.1.0", testhttp::Truncated("quillx=4.1.1\n"), false, "",
         Outcome::ConnectionLost, 200},
        {"trickles for longer than the wait", "4.1.0", testhttp::Trickled("quillx=4.1.1\n# padding\n"), false, "",
         Outcome::TimedOut, 200},
        {"answers in another protocol", "4.1.0", testhttp::Raw("SSH-2.0-OpenSSH_9.2\r\n"), false, "",
         Outcome::BadAnswer, 0},
        {"never answers", "4.1.0", testhttp::Misbehave(Reply::Kind::Silent), false, "", Outcome::TimedOut, 0},
    };

    for (const ListCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row serves the same path, so this reply must take the place of the one before it.
        server.Serve("/versions.txt", c.reply);

        UpdateChecker checker(c.installed);
        // The silent and the trickling row use up the whole wait, so a short limit keeps the test
        // quick.
        checker.SetTimeout(1);
        int waits = 0;
        checker.SetWaitHandler([&] { ++waits; });
        EXPECT_EQ(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"), c.newer);
        // Only a check that runs into its limit is sure to wait long enough to count. Twenty calls
        // in one second means one every 50 ms or less on average.
        if (c.outcome == Outcome::TimedOut)
        {
            EXPECT_GE(waits, 20) << "the handler runs every few milliseconds of the wait";
        }
        EXPECT_EQ(checker.GetLatestVersion(), c.latest);
        EXPECT_EQ(Name(checker.GetOutcome()), Name(c.outcome));
        EXPECT_EQ(checker.GetHttpStatus(), c.status);
        EXPECT_EQ(checker.GetInstalledVersion(), c.installed);
        // Compares two truth values: the message must be empty for Answered and filled for any
        // other outcome in the table.
        EXPECT_EQ(checker.GetFailureMessage().empty(), c.outcome == Outcome::Answered);
    }
    // Every case asked for the list with a plain GET of its path.
    for (const std::string& request : server.Requests())
        EXPECT_EQ(request.substr(0, 23), "GET /versions.txt HTTP/") << request;
    // One request per row shows that no failure is retried and that the 302 without a target is
    // not followed. The 23 characters compared above are exactly the length of "GET /versions.txt
    // HTTP/".
    EXPECT_EQ(server.Requests().size(), std::size(cases));
}

// None of these addresses leads to an HTTP reply: they are rejected as addresses, their name does
// not resolve, or the connection is refused. The fixture's own server is not used.
TEST_F(UpdateCheckerTest, FailuresBeforeAnyAnswer)
{
    // Ports must lie within 1 to 65535, so 0 and 99999 make the address itself bad. The https row
    // is refused while connecting, before any TLS handshake, and so counts as Unreachable like the
    // http row. Names under .invalid are reserved never to resolve, which makes the HostNotFound
    // row independent of real hosts.
    const struct
    {
        std::string address;
        Outcome outcome;
        // Null where the wording is not compared. Each outcome in the table has its sentence
        // checked in one row.
        const char* message;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(testhttp::LoopbackHttpServer::RefusedPort()) + "/versions.txt",
         Outcome::Unreachable, "The update check failed: the update server could not be reached."},
        {"https://127.0.0.1:" + std::to_string(testhttp::LoopbackHttpServer::RefusedPort()) + "/versions.txt",
         Outcome::Unreachable, nullptr},
        {"ftp://127.0.0.1/versions.txt", Outcome::BadAddress,
         "The update check failed: the address of the version list is not a valid http or https address."},
        {"http:///versions.txt", Outcome::BadAddress, nullptr},
        {"http://127.0.0.1:99999/versions.txt", Outcome::BadAddress, nullptr},
        {"http://127.0.0.1:0/versions.txt", Outcome::BadAddress, nullptr},
        {"http://", Outcome::BadAddress, nullptr},
        {"no address at all", Outcome::BadAddress, nullptr},
        {"", Outcome::BadAddress, nullptr},
        {"http://update.corvantis.invalid/versions.txt", Outcome::HostNotFound,
         "The update check failed: the update server's name could not be found."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        UpdateChecker checker("4.1.0");
        checker.SetTimeout(1);
        EXPECT_FALSE(checker.CheckForUpdate(wxURL(c.address), "quillx"));
        EXPECT_EQ(Name(checker.GetOutcome()), Name(c.outcome));
        EXPECT_EQ(checker.GetLatestVersion(), "");
        EXPECT_EQ(checker.GetHttpStatus(), 0);
        if (c.message)
        {
            EXPECT_EQ(checker.GetFailureMessage(), c.message);
        }
    }
}

TEST_F(UpdateCheckerTest, FailureMessagesNameTheReasonInOneSentence)
{
    // The same checker serves all four checks, so each message also has to replace the one before
    // it.
    UpdateChecker checker("4.1.0");
    checker.SetTimeout(1);

    server.Serve("/versions.txt", testhttp::Text("gone", 404));
    checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx");
    EXPECT_EQ(checker.GetFailureMessage(), "The update check failed: the update server answered with HTTP status 404.");

    // Two seconds instead of one shows that the number in the sentence comes from the configured
    // limit. The body below is longer than in the one-second case, so that its trickle still
    // outlasts the wait.
    checker.SetTimeout(2);
    server.Serve("/versions.txt", testhttp::Trickled("quillx=4.1.1\n# and a long comment to take its time\n"));
    checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx");
    EXPECT_EQ(checker.GetFailureMessage(),
              "The update check failed: the update server did not answer within 2 seconds.");
    checker.SetTimeout(1);

    server.Serve("/versions.txt", testhttp::Html("<html>Maintenance</html>"));
    checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx");
    EXPECT_EQ(checker.GetFailureMessage(),
              "The update check failed: the update server sent a web page instead of the version list.");

    // A good answer clears what the failed check left.
    server.Serve("/versions.txt", testhttp::Text("quillx=4.1.1"));
    EXPECT_TRUE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"));
    EXPECT_EQ(checker.GetOutcome(), Outcome::Answered);
    EXPECT_EQ(checker.GetFailureMessage(), "");
}

// Reuses one checker so that a version left from a successful check would show up in the next
// result, first after a list without the key, then after a failed request.
TEST_F(UpdateCheckerTest, EachCheckStartsFromNothing)
{
    UpdateChecker checker("4.1.0");
    server.Serve("/versions.txt", testhttp::Text("quillx=4.2.0\n"));
    // ASSERT, not EXPECT: the checks below prove something only if a version was stored here to be
    // cleared.
    ASSERT_TRUE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"));
    ASSERT_EQ(checker.GetLatestVersion(), "4.2.0");

    server.Serve("/versions.txt", testhttp::Text("other=1\n"));
    EXPECT_FALSE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"));
    EXPECT_EQ(checker.GetLatestVersion(), "");

    server.Serve("/versions.txt", testhttp::Text("quillx=4.2.0\n"));
    // Stores 4.2.0 again, because the check before it has already emptied the value. The next
    // address has a path that was never served.
    ASSERT_TRUE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"));
    EXPECT_FALSE(checker.CheckForUpdate(wxURL(server.Url("/missing.txt")), "quillx"));
    EXPECT_EQ(checker.GetLatestVersion(), "");
}

TEST_F(UpdateCheckerTest, LooksUpTheGivenKeyInTheRootGroupOnly)
{
    // The root value 4.0.0 is older than the installed 4.1.0 and the one in the group, 9.0.0, is
    // newer, so reading the wrong one would change both the return value and the latest version.
    server.Serve("/versions.txt", testhttp::Text("quillx=4.0.0\nlabelx=4.3.0\n[Quillbox]\nquillx=9.0.0\n"));
    const wxURL address(server.Url("/versions.txt"));

    UpdateChecker checker("4.1.0");
    EXPECT_TRUE(checker.CheckForUpdate(address, "labelx"));
    EXPECT_EQ(checker.GetLatestVersion(), "4.3.0");
    // False here means older, not missing: the version found is still reported.
    EXPECT_FALSE(checker.CheckForUpdate(address, "quillx"));
    EXPECT_EQ(checker.GetLatestVersion(), "4.0.0");
    // A path would reach into a group.
    EXPECT_FALSE(checker.CheckForUpdate(address, "Quillbox/quillx"));
    EXPECT_EQ(checker.GetLatestVersion(), "");
    // With the leading slash the path is absolute; this form must find nothing either.
    EXPECT_FALSE(checker.CheckForUpdate(address, "/Quillbox/quillx"));
    EXPECT_EQ(checker.GetLatestVersion(), "");
}

TEST_F(UpdateCheckerTest, AsksForThePathAndQueryOfTheAddress)
{
    server.Serve("/versions.txt?product=quillx", testhttp::Text("quillx=4.1.1\n"));
    // The second address below is built from an empty path, and the request for it has to ask for
    // "/".
    server.Serve("/", testhttp::Text("quillx=4.2.0\n"));
    UpdateChecker checker("4.1.0");
    EXPECT_TRUE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt?product=quillx")), "quillx"));
    EXPECT_EQ(checker.GetLatestVersion(), "4.1.1");
    EXPECT_TRUE(checker.CheckForUpdate(wxURL(server.Url("")), "quillx"));
    EXPECT_EQ(checker.GetLatestVersion(), "4.2.0");
    const std::vector<std::string> requests = server.Requests();
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_EQ(requests.size(), 2u);
    // The whole request line is compared, so a dropped query or another protocol version would
    // fail here.
    EXPECT_EQ(requests[0], "GET /versions.txt?product=quillx HTTP/1.1");
    EXPECT_EQ(requests[1], "GET / HTTP/1.1");
}

// Limits are clamped to 1 to 10 seconds when set: 60 becomes 10, 0 becomes 1 and 3 stays 3. A new
// checker starts at 10. No check is run.
TEST_F(UpdateCheckerTest, WaitsAtMostTenSeconds)
{
    UpdateChecker checker("4.1.0");
    EXPECT_EQ(checker.GetTimeout(), 10);
    checker.SetTimeout(60);
    EXPECT_EQ(checker.GetTimeout(), 10);
    checker.SetTimeout(0);
    EXPECT_EQ(checker.GetTimeout(), 1);
    checker.SetTimeout(3);
    EXPECT_EQ(checker.GetTimeout(), 3);
}

TEST(UpdateSettings, TimeoutSettingIsKeptWithinOneToTenSeconds)
{
    // Text that is not a whole number ("", "2.5", "soon") gives the default of 10, while numbers
    // out of range go to the nearer limit: -5 gives 1 and 600 gives 10. Spaces around a number are
    // ignored. The last entry is too large for 64 bits and must still end at 10.
    const struct
    {
        const char* configured;
        int seconds;
    } cases[] = {{"", 10}, {"3", 3}, {" 4 ", 4}, {"10", 10}, {"11", 10}, {"600", 10},
                 {"0", 1}, {"-5", 1}, {"2.5", 10}, {"soon", 10}, {"99999999999999999999", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(UpdateSettings::TimeoutSeconds(c.configured), c.seconds) << '"' << c.configured << '"';
}

TEST(UpdateSettings, DownloadPageMustBeHttps)
{
    // The default address of the version list is plain http; the https rule tested here concerns
    // the download page only.
    EXPECT_TRUE(wxString(UpdateSettings::ListUrlDefault).StartsWith("http://"));
    EXPECT_TRUE(wxString(UpdateSettings::ListUrlDefault).EndsWith("/versions.txt"));
    const wxString fallback = UpdateSettings::DownloadUrlDefault;
    EXPECT_TRUE(fallback.StartsWith("https://"));
    EXPECT_TRUE(fallback.EndsWith("/ftppage.html"));
    // An accepted address comes back without its surrounding spaces but with its letter case kept,
    // and the scheme is recognised in any case. Another scheme, no scheme, or https without a host
    // gives the default page.
    const struct
    {
        const char* configured;
        wxString used;
    } cases[] = {
        {"https://downloads.example.org/ftppage.html", "https://downloads.example.org/ftppage.html"},
        {"  HTTPS://Downloads.example.org/get  ", "HTTPS://Downloads.example.org/get"},
        {"http://downloads.example.org/ftppage.html", fallback},
        {"ftp://downloads.example.org/", fallback},
        {"https://", fallback},
        {"downloads.example.org", fallback},
        {"", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateSettings::DownloadAddress(c.configured), c.used) << '"' << c.configured << '"';
}
} // namespace

namespace
{
// Encodes text as UTF-16 bytes with the byte-order mark in front. The mark U+FEFF becomes FE FF in
// big-endian and FF FE in little-endian order, and "q" becomes 00 71 or 71 00.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes;
    for (char16_t c : u"\uFEFF" + text)
    {
        const char high = char(c >> 8), low = char(c & 0xFF);
        // The braces build a string of exactly two bytes, so a zero byte is kept and does not end
        // the text.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Writes four bytes per character, lowest first: the mark becomes FF FE 00 00. Its first two bytes
// equal the UTF-16 LE mark, so a reader has to test for the longer mark first.
std::string Utf32LE(const std::u32string& text)
{
    std::string bytes;
    for (char32_t c : U"\uFEFF" + text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((c >> shift) & 0xFF);
    return bytes;
}

// A group heading nested `depth` levels deep: "[a/a/.../a]".
std::string DeepHeading(size_t depth)
{
    // The result has depth + 1 names: a depth of 2 gives "[a/a/a]". At 150000 the line is 300,004
    // bytes long, still below the 1 MiB cap on an answer.
    std::string heading = "[";
    for (size_t i = 0; i < depth; ++i)
        heading += "a/";
    return heading + "a]\n";
}
} // namespace

TEST_F(UpdateCheckerTest, EveryListIsReadWhateverItHolds)
{
    // Keys after any heading are outside the root, so the 1.0 below the deep heading must not
    // replace 4.2.0. The UTF-16 row with an extra "x" has 27 bytes, which cannot be whole two-byte
    // units. The NUL row passes its length because a plain literal would end at the first NUL; the
    // 19 bytes are 18 characters plus the literal's own closing NUL.
    const struct
    {
        const char* what;
        // A std::string, since the UTF-16, UTF-32 and NUL rows contain zero bytes.
        std::string body;
        const char* latest;
        Outcome outcome;
    } cases[] = {
        {"group heading nested 150,000 levels deep", "quillx=4.2.0\n" + DeepHeading(150000) + "quillx=1.0\n",
         "4.2.0", Outcome::Answered},
        {"nothing but the deep heading", DeepHeading(150000), "", Outcome::Answered},
        {"empty key before the key", "=4.9.9\n = x\nquillx=4.2.0\n", "4.2.0", Outcome::Answered},
        {"UTF-16 LE with its byte-order mark", Utf16(u"; list\r\nquillx=4.2.0\r\n", false), "4.2.0", Outcome::Answered},
        {"UTF-16 BE with its byte-order mark", Utf16(u"quillx=4.2.0\n[g]\nquillx=1\n", true), "4.2.0",
         Outcome::Answered},
        {"UTF-32 LE with its byte-order mark", Utf32LE(U"quillx=4.2.0\n"), "4.2.0", Outcome::Answered},
        {"UTF-16 mark before an odd number of bytes", Utf16(u"quillx=4.2.0", false) + "x", "",
         Outcome::BadAnswer},
        {"not UTF-8 and no mark: read as ISO 8859-1", "# caf\xE9\nquillx=4.2.0\n", "4.2.0", Outcome::Answered},
        {"half a million empty lines before the key", std::string(500000, '\n') + "quillx=4.2.0", "4.2.0",
         Outcome::Answered},
        {"lines ended by CR alone", "labelx=1\rquillx=4.2.0\r", "4.2.0", Outcome::Answered},
        {"quoted value", "quillx=\"4.2.0\"\n", "4.2.0", Outcome::Answered},
        {"the last of two keys counts", "quillx=4.1.1\nquillx=4.2.0\n", "4.2.0", Outcome::Answered},
        {"line without '='", "quillx 4.2.0\n", "", Outcome::Answered},
        {"a heading naming the root still ends the root group", "[/]\nquillx=4.2.0\n", "", Outcome::Answered},
        {"NUL bytes in the list", std::string("x=\0\0\nquillx=4.2.0\n", 19), "4.2.0", Outcome::Answered},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.Serve("/versions.txt", testhttp::Text(c.body));
        UpdateChecker checker("4.1.0");
        checker.SetTimeout(3);
        // The expected result is derived from the row: with 4.1.0 installed, 4.2.0 is an update
        // and an empty version is not. A row with another newer version would need this changed.
        // The wxString makes it a comparison of text, not of pointers.
        EXPECT_EQ(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"),
                  wxString(c.latest) == "4.2.0");
        EXPECT_EQ(checker.GetLatestVersion(), c.latest);
        EXPECT_EQ(Name(checker.GetOutcome()), Name(c.outcome));
        if (c.outcome == Outcome::BadAnswer)
        {
            EXPECT_EQ(checker.GetFailureMessage(),
                      "The update check failed: the update server's answer was not understood (it is not text in "
                      "the encoding its byte-order mark names).");
        }
    }
}

// These replies are raw bytes, status line and headers included, so each row controls exactly what
// the HTTP parser sees.
TEST_F(UpdateCheckerTest, MalformedAnswersAreFailedChecksWithTheirReason)
{
    // Exactly 13 bytes long, which is what the rows announce as 13, 0013 or, for the chunk,
    // hexadecimal d. Changing this text means changing those lengths too.
    const std::string list = "quillx=4.1.0\n";
    const std::string big(1 << 20, '#'); // the 1 MiB cap on an answer
    // A length with too many digits for 64 bits is reported as too large, not as malformed. Bytes
    // past the announced 13 must be dropped: the last of two equal keys counts, so reading on
    // would yield 9.0.0. In the interim rows, a length carried over from the 100 or 103 answer
    // would clash with the final 13.
    const struct
    {
        const char* what;
        std::string answer;
        const char* defect; // null: the list is read
        const char* latest;
    } cases[] = {
        {"Content-Length that is not a number", "HTTP/1.0 200 OK\r\nContent-Length: abc\r\n\r\n" + list,
         "has a Content-Length that is not a number of bytes", ""},
        {"negative Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n" + list,
         "has a Content-Length that is not a number of bytes", ""},
        {"empty Content-Length", "HTTP/1.0 200 OK\r\nContent-Length:\r\n\r\n" + list,
         "has a Content-Length that is not a number of bytes", ""},
        {"two different Content-Lengths", "HTTP/1.0 200 OK\r\nContent-Length: 13\r\nContent-Length: 5\r\n\r\n" + list,
         "has two different Content-Lengths", ""},
        {"Content-Length beyond 1 MiB", "HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n" + list,
         "is larger than 1 MiB", ""},
        {"sent in chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nd\r\nquillx=4.1.0\n\r\n0\r\n\r\n",
         nullptr, "4.1.0"},
        {"status line without a code", "HTTP/1.0 OK\r\n\r\n" + list, "has a malformed status line", ""},
        {"status code of four digits", "HTTP/1.0 2000 OK\r\n\r\n" + list, "has a malformed status line", ""},
        {"status code with letters", "HTTP/1.0 2x0 OK\r\n\r\n" + list, "has a malformed status line", ""},
        {"no version number", "HTTP/ 200 OK\r\n\r\n" + list, "has a malformed status line", ""},
        {"answer over 1 MiB", "HTTP/1.0 200 OK\r\n\r\n" + list + big, "is larger than 1 MiB", ""},
        {"bytes after the announced body", "HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\n" + list + "quillx=9.0.0\n",
         nullptr, "4.1.0"},
        {"Content-Length with leading zeros", "HTTP/1.0 200 OK\r\nContent-Length: 0013\r\n\r\n" + list, nullptr,
         "4.1.0"},
        {"no Content-Length: up to the end", "HTTP/1.0 200 OK\r\n\r\n" + list, nullptr, "4.1.0"},
        {"status line without a reason", "HTTP/1.1 200\r\n\r\n" + list, nullptr, "4.1.0"},
        // An interim answer's length is its own, not the final answer's.
        {"interim answer with a Content-Length",
         "HTTP/1.1 100 Continue\r\nContent-Length: 5\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n" + list,
         nullptr, "4.1.0"},
        {"early hints with a Content-Length",
         "HTTP/1.1 103 Early Hints\r\nContent-Length: 0\r\nLink: </style.css>; rel=preload\r\n\r\n"
         "HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\n" + list,
         nullptr, "4.1.0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.Serve("/versions.txt", testhttp::Raw(c.answer));
        UpdateChecker checker("4.1.0");
        checker.SetTimeout(3);
        // False in every row, because the listed 4.1.0 equals the installed version. Only the
        // latest version and the outcome show whether the list was read.
        EXPECT_FALSE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"));
        EXPECT_EQ(checker.GetLatestVersion(), c.latest);
        if (c.defect)
        {
            EXPECT_EQ(Name(checker.GetOutcome()), "BadAnswer");
            EXPECT_EQ(checker.GetFailureMessage(),
                      "The update check failed: the update server's answer was not understood (it " +
                          std::string(c.defect) + ").");
        }
        else
        {
            EXPECT_EQ(Name(checker.GetOutcome()), "Answered");
        }
    }
}

// The served list is a good one, so the empty installed version is the only reason for the check
// to fail.
TEST_F(UpdateCheckerTest, UnknownInstalledVersionIsAFailedCheck)
{
    server.Serve("/versions.txt", testhttp::Text("quillx=4.1.0\n"));
    UpdateChecker checker("");
    EXPECT_FALSE(checker.CheckForUpdate(wxURL(server.Url("/versions.txt")), "quillx"));
    EXPECT_EQ(Name(checker.GetOutcome()), "NoInstalledVersion");
    EXPECT_EQ(checker.GetFailureMessage(), "The update check failed: the version of this program could not be read.");
    EXPECT_TRUE(server.Requests().empty()) << "nothing to compare with, so nothing is asked";
}

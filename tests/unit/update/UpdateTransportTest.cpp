// How the update check reaches the list: redirects, HTTPS with certificates of a test
// authority made here, the proxy of the environment, and the one deadline over all of it.

#include "update/UpdateChecker.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/LoopbackProxy.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestTls.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <unistd.h>

using testhttp::LoopbackHttpServer;
using testhttp::Reply;
using Outcome = UpdateChecker::Outcome;

namespace
{
const char* const ListPath = "/versions.txt";

// Each test gets its own environment and certificate authority from this fixture, because
// GoogleTest builds a new fixture object per test. A test sets up loopback servers, optionally
// calls TrustTestAuthority, and then runs Check and compares the outcome.
class UpdateTransportTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Being static and never deleted, the initializer keeps wxWidgets running until the
        // process ends, and a repeated call of this function does not start it twice.
        static wxInitializer* const library = new wxInitializer;
        ASSERT_TRUE(library->IsOk());
    }

    void SetUp() override
    {
        // Whatever the machine running the tests has set must not steer them.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                                 "NO_PROXY", "CURL_CA_BUNDLE", "SSL_CERT_FILE", "SSL_CERT_DIR"})
            env.Clear(name);
    }

    void TearDown() override
    {
        // The name is empty when the test never called TrustTestAuthority, and then there is no
        // file to remove.
        if (!caFile.empty())
            unlink(caFile.c_str());
    }

    // Writes the test authority's certificate to a file and names it in `variable`, as a
    // user or packager would hand a bundle to the program.
    void TrustTestAuthority(const char* variable = "CURL_CA_BUNDLE")
    {
        // The file is written once per test. A later call with another variable only points that
        // variable at the same file.
        if (caFile.empty())
        {
            // The process id keeps test processes that run at the same time from overwriting each
            // other's bundle.
            caFile = testing::TempDir() + "quillbox-test-ca-" + std::to_string(getpid()) + ".pem";
            // The temporary stream is destroyed at the end of this statement, so the certificate
            // is flushed and the file closed before the environment names it.
            std::ofstream(caFile) << authority.Pem();
        }
        env.Set(variable, caFile);
    }

    // Checks the list at `address` as the installed version 4.1.0.
    UpdateChecker Check(const std::string& address, int timeout = 3)
    {
        // The result of CheckForUpdate is dropped on purpose: callers read the outcome, the
        // version and the message from the returned checker. The environment must be set before
        // this call.
        UpdateChecker checker("4.1.0");
        checker.SetTimeout(timeout);
        checker.CheckForUpdate(wxURL(address), "quillx");
        return checker;
    }

    testenv::ScopedEnvironment env;
    // Server certificates issued by this object verify only against its own Pem(), so a test must
    // take both from the same fixture.
    testtls::Authority authority;
    std::string caFile;
};

// Outcomes are compared as text so that a failed expectation prints a word instead of a bare
// number. An outcome without a case of its own still shows its number.
std::string Name(Outcome outcome)
{
    switch (outcome)
    {
    case Outcome::Answered:
        return "Answered";
    case Outcome::CertificateRefused:
        return "CertificateRefused";
    case Outcome::SecureConnection:
        return "SecureConnection";
    case Outcome::TooManyRedirects:
        return "TooManyRedirects";
    case Outcome::RedirectRefused:
        return "RedirectRefused";
    case Outcome::HttpStatus:
        return "HttpStatus";
    case Outcome::HostNotFound:
        return "HostNotFound";
    case Outcome::Unreachable:
        return "Unreachable";
    case Outcome::TimedOut:
        return "TimedOut";
    default:
        return "other failure: " + std::to_string(int(outcome));
    }
}

// The key must equal the program name that Check passes, and 4.2.0 is newer than the installed
// 4.1.0.
const std::string List = "quillx=4.2.0\n";

TEST_F(UpdateTransportTest, RedirectsAreFollowedFiveTimesAndNeverFromHttpsToHttp)
{
    // Without this the https cases would end at the certificate and never get as far as the
    // redirect rules.
    TrustTestAuthority();
    LoopbackHttpServer first, second;
    // The server is given a bare pointer from this context. Declared first, the context is
    // destroyed last and outlives the server.
    const testtls::Context context = authority.Server("IP:127.0.0.1,DNS:localhost");
    LoopbackHttpServer secure(context.get());
    second.Serve(ListPath, testhttp::Text(List));
    secure.Serve(ListPath, testhttp::Text(List));

    first.Serve("/moved", testhttp::Redirect(second.Url(ListPath)));
    // The target has no host, so it must be resolved against the first server. From there /moved
    // leads on to the second one, which makes two redirects.
    first.Serve("/relative", testhttp::Redirect("/moved", 302));
    first.Serve("/to-https", testhttp::Redirect(secure.Url(ListPath), 307));
    // The loop registers /hop1 to /hop4, four redirects, and /hop5 below adds the fifth, which is
    // the last one allowed.
    for (int hop = 1; hop < 5; ++hop) // /hop1 -> /hop2 -> ... -> /hop5 -> the list: five redirects
        first.Serve("/hop" + std::to_string(hop), testhttp::Redirect("/hop" + std::to_string(hop + 1), 302));
    first.Serve("/hop5", testhttp::Redirect(second.Url(ListPath), 308));
    first.Serve("/loop", testhttp::Redirect("/loop", 302));
    first.Serve("/to-ftp", testhttp::Redirect("ftp://127.0.0.1/versions.txt"));
    secure.Serve("/to-http", testhttp::Redirect(second.Url(ListPath)));
    // This chain starts at http, goes up to https and then back down to http. It shows that the
    // rule is applied at each hop and not just to the address first asked for.
    first.Serve("/via-https", testhttp::Redirect(secure.Url("/to-http")));

    const struct
    {
        std::string address;
        Outcome outcome;
        const char* message; // null: not checked
    } cases[] = {
        {first.Url("/moved"), Outcome::Answered, nullptr},
        {first.Url("/relative"), Outcome::Answered, nullptr},
        {first.Url("/to-https"), Outcome::Answered, nullptr},
        {first.Url("/hop1"), Outcome::Answered, nullptr},
        {first.Url("/loop"), Outcome::TooManyRedirects, "The update check failed: too many redirects."},
        {first.Url("/to-ftp"), Outcome::RedirectRefused,
         "The update check failed: the update server redirected to an address that is not http or https."},
        {secure.Url("/to-http"), Outcome::RedirectRefused,
         "The update check failed: the update server redirected from https to an unencrypted http address."},
        {first.Url("/via-https"), Outcome::RedirectRefused, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.address);
        // The second server's requests pile up over the cases, so a refused redirect is recognised
        // by a count that did not grow during this case.
        const std::vector<std::string> before = second.Requests();
        const UpdateChecker checker = Check(c.address);
        EXPECT_EQ(Name(checker.GetOutcome()), Name(c.outcome));
        // A failed check must leave the version empty.
        EXPECT_EQ(checker.GetLatestVersion(), c.outcome == Outcome::Answered ? "4.2.0" : "");
        if (c.message)
        {
            EXPECT_EQ(checker.GetFailureMessage(), c.message);
        }
        if (c.outcome == Outcome::RedirectRefused)
        {
            EXPECT_EQ(second.Requests().size(), before.size()) << "the refused target was asked";
        }
    }

    // The loop was asked once and then redirected five times.
    const std::vector<std::string> asked = first.Requests();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "GET /loop HTTP/1.1"), 6);
}

TEST_F(UpdateTransportTest, HttpsIsReadOnlyWithACertificateTheSystemOrTheUserTrusts)
{
    const testtls::Context trusted = authority.Server("IP:127.0.0.1,DNS:localhost");
    // The same authority issues this certificate, so the name is the only thing wrong with it.
    const testtls::Context otherName = authority.Server("DNS:updates.quillbox.test");
    const testtls::Context selfSigned = testtls::SelfSignedServer();
    LoopbackHttpServer good(trusted.get()), wrongName(otherName.get()), selfSignedServer(selfSigned.get()), plain;
    for (LoopbackHttpServer* server : {&good, &wrongName, &selfSignedServer, &plain})
        server->Serve(ListPath, testhttp::Text(List));
    // The address is put together by hand to pair the https scheme with the port of a server that
    // was given no TLS context.
    const std::string plainAsHttps = "https://127.0.0.1:" + std::to_string(plain.Port()) + ListPath;

    const struct
    {
        const char* what;
        const char* trustVariable; // null: the system's store only
        std::string address;
        Outcome outcome;
    } cases[] = {
        {"the system does not know the test authority", nullptr, good.Url(ListPath), Outcome::CertificateRefused},
        {"the authority named in CURL_CA_BUNDLE", "CURL_CA_BUNDLE", good.Url(ListPath), Outcome::Answered},
        {"the authority named in SSL_CERT_FILE", "SSL_CERT_FILE", good.Url(ListPath), Outcome::Answered},
        {"a certificate for another name", "CURL_CA_BUNDLE", wrongName.Url(ListPath), Outcome::CertificateRefused},
        {"a self-signed certificate", "CURL_CA_BUNDLE", selfSignedServer.Url(ListPath), Outcome::CertificateRefused},
        {"a self-signed certificate, system store", nullptr, selfSignedServer.Url(ListPath),
         Outcome::CertificateRefused},
        {"a server that does not speak TLS", "CURL_CA_BUNDLE", plainAsHttps, Outcome::SecureConnection},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both variables are cleared for each case. Otherwise the trust set up by one row would
        // carry over into the next and let a certificate through that should be refused.
        env.Clear("CURL_CA_BUNDLE");
        env.Clear("SSL_CERT_FILE");
        if (c.trustVariable)
        {
            TrustTestAuthority(c.trustVariable);
        }
        const UpdateChecker checker = Check(c.address);
        EXPECT_EQ(Name(checker.GetOutcome()), Name(c.outcome));
        EXPECT_EQ(checker.GetLatestVersion(), c.outcome == Outcome::Answered ? "4.2.0" : "");
        if (c.outcome == Outcome::CertificateRefused)
        {
            EXPECT_EQ(checker.GetFailureMessage(),
                      "The update check failed: the certificate of 127.0.0.1 could not be verified.");
        }
    }
    // A refused certificate ends the exchange before anything is asked.
    EXPECT_TRUE(wrongName.Requests().empty());
    EXPECT_TRUE(selfSignedServer.Requests().empty());
    // Two rows of the table are answered by this server, one for each variable. The row without
    // trust adds no request.
    EXPECT_EQ(good.Requests().size(), 2u);
    // Two rows reach this server. The bound is a minimum, so a client that tries the handshake
    // more than once still passes.
    EXPECT_GE(selfSignedServer.RefusedHandshakes(), 2);
}

TEST_F(UpdateTransportTest, TheEnvironmentsProxyCarriesTheRequest)
{
    LoopbackHttpServer server;
    server.Serve(ListPath, testhttp::Text(List));
    testhttp::LoopbackProxy proxy;
    // A name only the proxy can reach: it sends every host to 127.0.0.1.
    const std::string address = "http://updates.quillbox.test:" + std::to_string(server.Port()) + ListPath;

    env.Set("http_proxy", proxy.Url());
    UpdateChecker checker = Check(address);
    EXPECT_EQ(Name(checker.GetOutcome()), "Answered") << checker.GetFailureMessage();
    EXPECT_EQ(checker.GetLatestVersion(), "4.2.0");
    // This is an assertion that stops the test, because the next line reads the first element.
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A proxy is sent the whole address in the request line, whereas the server behind it sees
    // only the path, as the next check shows.
    EXPECT_EQ(proxy.Requests()[0], "GET " + address + " HTTP/1.1");
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /versions.txt HTTP/1.1"});

    // Hosts named in no_proxy are asked directly, and this one has no address.
    env.Set("no_proxy", "localhost,.quillbox.test");
    checker = Check(address);
    EXPECT_EQ(Name(checker.GetOutcome()), "HostNotFound");
    // The count is still one, so the failed lookup was not attempted through the proxy.
    EXPECT_EQ(proxy.Requests().size(), 1u);
    // Left in place, no_proxy would also keep the https request below away from the proxy.
    env.Clear("no_proxy");

    // https goes through a tunnel of the proxy named in https_proxy, and the certificate
    // is still checked against the name asked for.
    TrustTestAuthority();
    const testtls::Context context = authority.Server("DNS:updates.quillbox.test");
    LoopbackHttpServer secure(context.get());
    // The version differs from the plain server's list, so an answer from the wrong server would
    // be noticed.
    secure.Serve(ListPath, testhttp::Text("quillx=4.3.0\n"));
    env.Set("https_proxy", proxy.Url());
    const std::string secureAddress = "https://updates.quillbox.test:" + std::to_string(secure.Port()) + ListPath;
    checker = Check(secureAddress);
    EXPECT_EQ(Name(checker.GetOutcome()), "Answered") << checker.GetFailureMessage();
    EXPECT_EQ(checker.GetLatestVersion(), "4.3.0");
    // The earlier plain request is still in the proxy's list, so the tunnel is the last entry. It
    // names host and port only; the path travels inside the encrypted tunnel.
    EXPECT_EQ(proxy.Requests().back(), "CONNECT updates.quillbox.test:" + std::to_string(secure.Port()) + " HTTP/1.1");
    EXPECT_EQ(secure.Requests(), std::vector<std::string>{"GET /versions.txt HTTP/1.1"});

    // A proxy that is not there is a server that cannot be reached.
    env.Set("http_proxy", "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()));
    checker = Check(address);
    EXPECT_EQ(Name(checker.GetOutcome()), "Unreachable");
}

// The proxy's answer to CONNECT carries a length of zero. That header belongs to the tunnel's
// answer, so the client must not apply it to the list that follows, and reading 4.2.0 proves that
// the list's body arrived.
TEST_F(UpdateTransportTest, TheLengthInAProxysTunnelAnswerIsNotTheLists)
{
    TrustTestAuthority();
    const testtls::Context context = authority.Server("DNS:updates.quillbox.test");
    LoopbackHttpServer secure(context.get());
    secure.Serve(ListPath, testhttp::Text(List));
    testhttp::LoopbackProxy proxy;
    env.Set("https_proxy", proxy.Url());
    const std::string address = "https://updates.quillbox.test:" + std::to_string(secure.Port()) + ListPath;
    proxy.SetConnectHeaders("Content-Length: 0\r\nProxy-Agent: relay\r\n");
    const UpdateChecker checker = Check(address);
    EXPECT_EQ(Name(checker.GetOutcome()), "Answered") << checker.GetFailureMessage();
    EXPECT_EQ(checker.GetLatestVersion(), "4.2.0");
    EXPECT_EQ(secure.Requests(), std::vector<std::string>{"GET /versions.txt HTTP/1.1"});
}

TEST_F(UpdateTransportTest, OneDeadlineCoversEveryRedirectAndTheTlsHandshake)
{
    TrustTestAuthority();
    LoopbackHttpServer first, silent;
    silent.Serve(ListPath, testhttp::Misbehave(Reply::Kind::Silent));
    // The certificate is valid for the address, so the handshake of /c succeeds and the time runs
    // out while waiting for the answer.
    const testtls::Context context = authority.Server("IP:127.0.0.1");
    LoopbackHttpServer secureSilent(context.get());
    secureSilent.Serve(ListPath, testhttp::Misbehave(Reply::Kind::Silent));
    // Redirects, then a server that takes the request (over TLS for /c) and says nothing.
    first.Serve("/a", testhttp::Redirect("/b", 302));
    first.Serve("/b", testhttp::Redirect(silent.Url(ListPath), 302));
    first.Serve("/c", testhttp::Redirect(secureSilent.Url(ListPath), 302));

    for (const char* path : {"/a", "/c"})
    {
        SCOPED_TRACE(path);
        // Check is not used here because the wait handler has to be set before the request starts.
        UpdateChecker checker("4.1.0");
        checker.SetTimeout(1);
        int waits = 0;
        checker.SetWaitHandler([&] { ++waits; });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(checker.CheckForUpdate(wxURL(first.Url(path)), "quillx"));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(Name(checker.GetOutcome()), "TimedOut");
        EXPECT_EQ(checker.GetFailureMessage(),
                  "The update check failed: the update server did not answer within 1 second.");
        // One second for all of it, not one for each step.
        EXPECT_GE(took, std::chrono::milliseconds(950));
        // The upper bound leaves a slow machine some room but stays below the two seconds that a
        // second full timeout would take.
        EXPECT_LT(took, std::chrono::milliseconds(1800));
        // Twenty calls in one second means one every 50 ms on average.
        EXPECT_GE(waits, 20) << "the wait handler runs every few milliseconds";
    }
}
} // namespace

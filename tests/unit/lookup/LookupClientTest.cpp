// The look-up's exchanges against a server on 127.0.0.1: who it says it is, one request
// a second, 503 with Retry-After, the session's cache, cancelling, and the servers that
// are not there or answer too much.

#include "lookup/LookupClient.h"
#include "lookup/MusicBrainz.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <chrono>

using testhttp::LoopbackHttpServer;
using testhttp::Reply;
using Status = LookupClient::Answer::Status;
using Clock = std::chrono::steady_clock;

namespace
{
// The server is a member, so a test starts with an empty list of received requests. Tests create
// their own client, and with it a fresh cache and no earlier request to keep a distance from.
class LookupClientTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static and never deleted: wxWidgets is initialised once and stays so until the process
        // ends.
        static wxInitializer* const library = new wxInitializer;
        ASSERT_TRUE(library->IsOk());
    }
    void SetUp() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.Clear(name);
    }

    // The flag decides whether the request keeps the minimum distance to the one before. The last
    // argument of the client's Get is left empty, so nothing cancels these requests.
    LookupClient::Answer Get(LookupClient& client, const std::string& path, bool limited = true,
                             size_t max = MusicBrainz::MaxAnswerBytes)
    {
        return client.Get(server.Url(path), "MusicBrainz", limited, max, {});
    }

    // The cast cuts off fractions: 1999.9 ms counts as 1999, so a lower bound of 2000 is not met
    // by rounding.
    static long long Ms(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

    testenv::ScopedEnvironment env;
    LoopbackHttpServer server;
};

Reply Json(const std::string& body, int status = 200)
{
    Reply reply = testhttp::Text(body, status);
    reply.contentType = "application/json";
    return reply;
}

TEST_F(LookupClientTest, SaysWhoAsksAndAsksOnceASecond)
{
    server.Serve("/a", Json("{}"));
    server.Serve("/b", Json("{}"));
    LookupClient client(MusicBrainz::UserAgent("4.2.0"), 5);
    EXPECT_EQ(Get(client, "/a").status, Status::Ok);
    EXPECT_EQ(Get(client, "/b").status, Status::Ok);
    // The first again comes from the cache: no third request.
    const LookupClient::Answer again = Get(client, "/a");
    EXPECT_EQ(again.status, Status::Ok);
    EXPECT_TRUE(again.fromCache);
    const auto received = server.ReceivedRequests();
    ASSERT_EQ(received.size(), 2u);
    // Measured between arrivals at the server, so it covers the spacing that the other side really
    // sees.
    EXPECT_GE(Ms(received[1].when - received[0].when), LookupClient::MinIntervalMs);
    EXPECT_NE(received[0].head.find("User-Agent: Quillbox/4.2.0 ( https://www.corvantis.example/ )"),
              std::string::npos)
        << received[0].head;
    // Three calls, two requests: an answer from the cache does not count as sent.
    EXPECT_EQ(client.RequestsSent(), 2);
}

TEST_F(LookupClientTest, TheCoverServerIsNotHeldToTheRate)
{
    server.Serve("/c1", Json("{}"));
    server.Serve("/c2", Json("{}"));
    LookupClient client("Quillbox", 5);
    const auto start = Clock::now();
    EXPECT_EQ(Get(client, "/c1", false).status, Status::Ok);
    EXPECT_EQ(Get(client, "/c2", false).status, Status::Ok);
    // Two spaced requests would need at least one full interval, so finishing both in less shows
    // that no wait was put between them.
    EXPECT_LT(Ms(Clock::now() - start), LookupClient::MinIntervalMs);
}

TEST_F(LookupClientTest, Busy503IsAskedAgainAfterItsRetryAfter)
{
    Reply busy = Json(R"({"error":"rate limited"})", 503);
    busy.headers = {{"Retry-After", "2"}};
    // The single reply is used up by the first request; the second then gets the lasting reply
    // registered for the same path.
    server.ServeOnce("/busy", busy);
    server.Serve("/busy", Json(R"({"releases":[]})"));
    LookupClient client("Quillbox", 5);
    std::vector<long> waits;
    // The last callback is told the seconds of a wait. It must be called exactly once here, with
    // the 2 from the header.
    const LookupClient::Answer answer = client.Get(server.Url("/busy"), "MusicBrainz", true, MusicBrainz::MaxAnswerBytes,
                                                   {}, [&](long seconds) { waits.push_back(seconds); });
    EXPECT_EQ(answer.status, Status::Ok) << answer.message;
    EXPECT_EQ(waits, std::vector<long>{2});
    EXPECT_EQ(answer.body, R"({"releases":[]})");
    const auto received = server.ReceivedRequests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_GE(Ms(received[1].when - received[0].when), 2000);
}

TEST_F(LookupClientTest, BusyTooLongEndsWithAMessage)
{
    Reply busy = Json("{}", 503);
    busy.headers = {{"Retry-After", "3600"}};
    // The busy reply is lasting, so a client that kept asking would show more than one request. An
    // hour is longer than it is willing to wait, and it gives up after the first.
    server.Serve("/busy", busy);
    LookupClient client("Quillbox", 5);
    const LookupClient::Answer answer = Get(client, "/busy");
    EXPECT_EQ(answer.status, Status::Failed);
    EXPECT_EQ(answer.message, "MusicBrainz is busy. Try again in a little while.");
    EXPECT_EQ(server.ReceivedRequests().size(), 1u);
}

TEST_F(LookupClientTest, RetryAfterInSecondsOrAsADate)
{
    // The current time is passed in, so the dates in the table have fixed results whatever the
    // clock says.
    const std::time_t now = 1767225600; // 2026-01-01 00:00:00 UTC
    struct Case
    {
        const char* header;
        // -1 stands for a header without a usable value, which includes negative numbers. A date
        // counts from the fixed time: 00:00:07 gives 7, and one an hour in the past gives 0 rather
        // than -3600. A number too large to hold is cut to 1000000000.
        long seconds;
    } const cases[] = {
        {"", -1}, {"5", 5}, {"0", 0}, {"soon", -1}, {"-3", -1}, {"99999999999999999999", long(1e9)},
        {"Thu, 01 Jan 2026 00:00:07 GMT", 7}, {"Wed, 31 Dec 2025 23:00:00 GMT", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupClient::RetryAfterSeconds(c.header, now), c.seconds) << c.header;
}

TEST_F(LookupClientTest, FailuresInWordsForTheUser)
{
    // One byte more than the limit, the smallest body that has to be refused.
    server.Serve("/huge", Json(std::string(MusicBrainz::MaxAnswerBytes + 1, ' ')));
    server.Serve("/gone", Json("{}", 404));
    server.Serve("/broken", Json("{}", 500));
    server.Serve("/silent", testhttp::Misbehave(Reply::Kind::Silent));
    // The second argument is the time limit in seconds; 1 keeps the silent case short and appears
    // in its message.
    LookupClient client("Quillbox", 1);
    struct Case
    {
        std::string url;
        Status status;
        const char* message;
    } const cases[] = {
        {server.Url("/huge"), Status::Failed, "The answer of MusicBrainz is larger than 4 MiB."},
        {server.Url("/gone"), Status::NotFound, ""},
        {server.Url("/broken"), Status::Failed, "MusicBrainz answered with HTTP status 500."},
        {server.Url("/silent"), Status::Failed, "MusicBrainz did not answer within 1 second."},
        {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()) + "/", Status::Failed,
         "MusicBrainz could not be reached. Is the computer online?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Sent without the rate limit, so the cases do not wait for one another.
        const LookupClient::Answer answer = client.Get(c.url, "MusicBrainz", false, MusicBrainz::MaxAnswerBytes, {});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.message, c.message);
    }
    // Failures are not kept: the server may be back next time.
    server.Serve("/broken", Json("{}"));
    // The same client and address failed in the table above; a stored failure would come back here
    // instead of the new reply.
    EXPECT_EQ(client.Get(server.Url("/broken"), "MusicBrainz", false, 100, {}).status, Status::Ok);
}

TEST_F(LookupClientTest, CancelledWhileWaitingForTheServerOrTheRate)
{
    server.Serve("/silent", testhttp::Misbehave(Reply::Kind::Silent));
    server.Serve("/a", Json("{}"));
    LookupClient client("Quillbox", 10);
    const auto start = Clock::now();
    // Makes the callback that says whether to go on: true until the deadline, false after it. The
    // deadline is set when stopAfter is called, just before the request starts.
    const auto stopAfter = [](int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        return [until] { return Clock::now() < until; };
    };
    EXPECT_EQ(client.Get(server.Url("/silent"), "MusicBrainz", true, 100, stopAfter(300)).status, Status::Cancelled);
    // The client's own time limit is 10 seconds, so an end within 3 can only come from the
    // callback.
    EXPECT_LT(Ms(Clock::now() - start), 3000);
    // The next request would wait for the rate; cancelled in that wait, it is never sent.
    EXPECT_EQ(client.Get(server.Url("/a"), "MusicBrainz", true, 100, stopAfter(100)).status, Status::Cancelled);
    // The one request is the silent one. Although cancelled, it still started the interval that
    // the second call had to wait for.
    EXPECT_EQ(server.ReceivedRequests().size(), 1u);
}
} // namespace

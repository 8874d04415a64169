#pragma once

// Answers shaped like those of the MusicBrainz web service (/ws/2/release?query=...,
// /ws/2/release/<id>?inc=recordings+artist-credits+media, fmt=json) for the look-up tests.

#include <string>

namespace mbfixture
{
// A cassette edition whose one medium numbers its tracks A1..., B1...
constexpr const char* CassetteId = "1a2b3c4d-0000-4000-8000-00000000000a";
// A CD edition of the same album: one medium numbered 1...
constexpr const char* CdId = "1a2b3c4d-0000-4000-8000-00000000000b";
// A double cassette: two cassette media, each numbered A1..., B1...
constexpr const char* DoubleId = "1a2b3c4d-0000-4000-8000-00000000000c";
constexpr const char* GroupId = "9f8e7d6c-0000-4000-8000-000000000001";

inline std::string Credit(const std::string& name)
{
    return R"([{"name":")" + name + R"(","joinphrase":"","artist":{"id":"5b11f4ce-a62d-471e-81fc-a69a8278c7da","name":")" +
           name + R"(","sort-name":")" + name + R"("}}])";
}

// A search answer: the CD edition first, as the service ranks it, then the cassette.
inline std::string SearchAnswer()
{
    return R"({"created":"2026-12-30T10:00:00.000Z","count":3,"offset":0,"releases":[)"
           R"({"id":")" + std::string(CdId) + R"(","score":100,"status-id":"4e304316-386d-3409-af2e-78857eec5cfe",)"
           R"("count":1,"title":"Night Drive","status":"Official","artist-credit":)" + Credit("The Lamps") +
           R"(,"release-group":{"id":")" + GroupId + R"(","type-id":"f529b476-6e62-324f-b0aa-1f3e33d313fc","title":"Night Drive","primary-type":"Album"},)"
           R"("date":"1989-03-01","country":"GB","track-count":7,"media":[{"format":"CD","disc-count":1,"track-count":7}]},)"
           R"({"id":")" + std::string(CassetteId) + R"(","score":98,"count":1,"title":"Night Drive","status":"Official",)"
           R"("artist-credit":)" + Credit("The Lamps") +
           R"(,"date":"1989","country":"DE","track-count":7,"media":[{"format":"Cassette","disc-count":0,"track-count":7}]},)"
           R"({"id":")" + std::string(DoubleId) + R"(","score":80,"count":2,"title":"Night Drive Live","artist-credit":[{"name":"The Lamps","joinphrase":" & "},{"name":"Friends","joinphrase":""}],)"
           R"("date":"1990-10","track-count":8,"media":[{"format":"Cassette","track-count":4},{"format":"Cassette","track-count":4}]})"
           R"(]})";
}

inline std::string Track(int position, const std::string& number, const std::string& title, int lengthMs)
{
    return R"({"id":"00000000-0000-4000-8000-0000000000)" + std::to_string(10 + position) + R"(","position":)" +
           std::to_string(position) + R"(,"number":")" + number + R"(","title":")" + title + R"(","length":)" +
           std::to_string(lengthMs) + R"(,"recording":{"id":"00000000-0000-4000-8000-0000000001)" +
           std::to_string(10 + position) + R"(","title":")" + title + R"(","length":)" + std::to_string(lengthMs) +
           R"(,"video":false}})";
}

// Seven tracks; the cassette puts four on side A, the CD numbers them 1 to 7.
inline std::string ReleaseAnswer(const std::string& id, bool cassette)
{
    const char* titles[] = {"Ignition", "Low Beams", "Rain on Glass", "Exit 12", "Neon", "Overpass", "Home"};
    const int lengths[] = {201000, 185500, 240000, 199000, 300000, 175000, 260000};
    std::string tracks;
    for (int i = 0; i < 7; ++i)
    {
        const std::string number = cassette ? (i < 4 ? "A" + std::to_string(i + 1) : "B" + std::to_string(i - 3))
                                            : std::to_string(i + 1);
        tracks += (i ? "," : "") + Track(i + 1, number, titles[i], lengths[i]);
    }
    return R"({"id":")" + id + R"(","title":"Night Drive","status":"Official","date":"1989","country":"DE",)"
           R"("artist-credit":)" + Credit("The Lamps") +
           R"(,"cover-art-archive":{"artwork":true,"count":1,"front":true,"back":false},)"
           R"("media":[{"position":1,"title":"","format":")" + std::string(cassette ? "Cassette" : "CD") +
           R"(","track-count":7,"track-offset":0,"tracks":[)" + tracks + R"(]}]})";
}

// Two cassettes of four tracks, each numbered A1, A2, B1, B2.
inline std::string DoubleAnswer()
{
    std::string media;
    for (int m = 0; m < 2; ++m)
    {
        std::string tracks;
        for (int i = 0; i < 4; ++i)
            tracks += (i ? "," : "") + Track(m * 4 + i + 1, std::string(i < 2 ? "A" : "B") + std::to_string(i % 2 + 1),
                                             "Live " + std::to_string(m * 4 + i + 1), 240000);
        media += (m ? "," : "") + std::string(R"({"position":)") + std::to_string(m + 1) +
                 R"(,"format":"Cassette","track-count":4,"tracks":[)" + tracks + "]}";
    }
    return R"({"id":")" + std::string(DoubleId) + R"(","title":"Night Drive Live","artist-credit":[{"name":"The Lamps","joinphrase":" & "},{"name":"Friends","joinphrase":""}],)"
           R"("cover-art-archive":{"front":false},"media":[)" + media + "]}";
}
} // namespace mbfixture

// The picture helper process on hostile files made at test time: each costs that
// picture and a message within the deadline, the pictures beside it load, and this
// process lives on. Stand-in helpers (small shell scripts) die mid-answer, crash, hang
// and talk nonsense. The protocol itself, in whatever pieces the socket gives it.

#include "pictures/PictureDecode.h"
#include "pictures/PictureFile.h"
#include "pictures/PictureHelper.h"
#include "pictures/PictureProtocol.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/HostilePictures.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/filename.h>
#include <wx/image.h>

// A sanitized build's helper has no bound on its address space.
#if defined(__SANITIZE_ADDRESS__)
#define QB_UNBOUNDED_HELPER 1
#else
// With 0, the two checks that need an address-space limit are compiled in: the animated cursor
// with large frames, and the "Max address space" line of the last test.
#define QB_UNBOUNDED_HELPER 0
#endif

namespace
{
using Clock = std::chrono::steady_clock;

// Taken from a steady clock, so a change of the system time during a test cannot upset the time
// bounds. The cast drops fractions of a millisecond.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What a picture may cost beyond its deadline: starting a new helper, and a loaded machine.
constexpr long long SlackMs = 2000;
// The message expected for scans.jpg spells this value out as "more than 3 seconds", so the two
// have to change together.
constexpr int TestDeadlineMs = 3000;

// Gives each test its own directory under /tmp. File, Write, Good and Script build their paths in
// it, so tests that reuse a name such as good.png do not meet, and TearDown removes the lot.
class PictureHelperTest : public testing::Test
{
protected:
    // Runs once, before the first test of the suite. Good and the band test save images through
    // wxImage, which needs the handlers; the test for PNG keeps them from being registered a
    // second time.
    static void SetUpTestSuite()
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
    }
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qb-picturehelper-XXXXXX";
        // A fatal failure here makes gtest skip the test body, which would otherwise build its
        // paths from an empty m_dir.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE); }

    wxString File(const wxString& name) const { return m_dir + "/" + name; }
    // Returns the path even if the write failed: the failure is recorded, but a function that
    // returns a value cannot use the ASSERT macros to stop.
    wxString Write(const wxString& name, const std::string& bytes) const
    {
        EXPECT_TRUE(hostilepictures::Write(File(name).utf8_string(), bytes)) << name;
        return File(name);
    }
    // A good picture of 40 x 30 pixels, red left and blue right.
    wxString Good(const wxString& name = "good.png") const
    {
        wxImage image(40, 30);
        // The halves meet at x = 20 and fill the 40 columns. PNG loses nothing, so the tests can
        // ask for exactly 200 at (5, 5) in red and at (35, 5) in blue.
        image.SetRGB(wxRect(0, 0, 20, 30), 200, 0, 0);
        image.SetRGB(wxRect(20, 0, 20, 30), 0, 0, 200);
        EXPECT_TRUE(image.SaveFile(File(name), wxBITMAP_TYPE_PNG));
        return File(name);
    }
    // A stand-in helper: a shell script.
    std::string Script(const std::string& name, const std::string& body) const
    {
        const std::string path = m_dir.utf8_string() + "/" + name;
        // The stream is a temporary, closed at the end of this statement. Linux refuses to execute
        // a file that is still open for writing, so the script must be closed before it is used as
        // a helper.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    wxString m_dir;
};

// What one call of Load gave. Entry i of loaded and of pictures belongs to path i; a picture that
// failed keeps its place with an image that is not OK.
struct Loaded
{
    std::vector<bool> loaded;
    std::vector<wxImage> pictures;
    wxString log;
    long long ms = 0;
};

// Asks for all paths in one PictureLoad, each at the same target, and waits for the end. The
// caller passes the readers, so it chooses the helper program and the deadline, and can count
// process starts over several calls.
Loaded Load(PictureReaders& readers, const std::vector<wxString>& paths, const wxSize& target = wxSize())
{
    std::vector<PictureRequest> requests;
    for (const wxString& path : paths)
        requests.push_back({path, target});
    Loaded result;
    // Has to exist before the load begins, so that the messages land in its text and can be
    // compared.
    CaptureLog log;
    const Clock::time_point start = Clock::now();
    // The PictureLoad is a temporary that is destroyed at the end of this statement, so the time
    // taken below includes its clean-up as well as the wait.
    result.loaded = PictureLoad(requests, &readers).Finish(result.pictures);
    result.ms = MsSince(start);
    result.log = log.text;
    return result;
}
} // namespace

TEST(PictureProtocol, RequestsAndAnswersReadBackInAnyPieces)
{
    // The space, tab and newline in the path must come back unchanged: fields of a request end
    // with a NUL byte, so none of these can be taken for a separator.
    const PictureJob job{"/tmp/a picture\twith\nodd bytes.png", 2400, 1567};
    const std::string request = FormatPictureJob(job) + FormatPictureJob({"/b.jpg", 0, 0});
    PictureJobParser requests;
    PictureJob read;
    // Pieces of 7 bytes cut through field names and values, and one may hold the end of the first
    // request and the start of the second. Both requests are fed before Next is called, so the
    // parser has to keep them apart.
    for (size_t i = 0; i < request.size(); i += 7)
        requests.Feed(request.data() + i, std::min<size_t>(7, request.size() - i));
    ASSERT_EQ(requests.Next(&read), PictureJobParser::Result::Job);
    EXPECT_EQ(read.path, job.path);
    EXPECT_EQ(read.targetWidth, 2400);
    EXPECT_EQ(read.targetHeight, 1567);
    // The job was formatted without a thread count, which has to read back as 1.
    EXPECT_EQ(read.threads, 1);
    ASSERT_EQ(requests.Next(&read), PictureJobParser::Result::Job);
    EXPECT_EQ(read.path, "/b.jpg");
    // With both requests taken out, an empty parser asks for more and does not report damage. It
    // stays usable: the banded request is fed to the same one.
    EXPECT_EQ(requests.Next(&read), PictureJobParser::Result::NeedMore);
    const std::string banded = FormatPictureJob({"/c.jpg", 10, 10, 2});
    requests.Feed(banded.data(), banded.size());
    ASSERT_EQ(requests.Next(&read), PictureJobParser::Result::Job);
    EXPECT_EQ(read.threads, 2);

    PictureAnswer picture;
    picture.kind = PictureAnswer::Kind::Picture;
    picture.width = 3;
    picture.height = 2;
    picture.alpha = true;
    picture.mask = true;
    picture.maskColour[0] = 0xFF;
    picture.maskColour[2] = 0x0A;
    std::string bytes = FormatPictureAnswer(picture);
    // Kind, width, height, alpha flag and mask colour in hexadecimal. The middle colour byte was
    // not set and shows as 00.
    EXPECT_EQ(bytes, "P\t3\t2\t1\tff000a\n");
    // 3 x 2 pixels need 18 bytes of RGB and then 6 of alpha. Each byte holds its own offset, so
    // rgb[17] must be 17 and alpha[5] must be 18 + 5 = 23.
    for (int i = 0; i < 3 * 2 * 4; ++i)
        bytes += char(i);
    for (size_t piece : {size_t(1), size_t(5), bytes.size()})
    {
        PictureAnswerReader reader;
        for (size_t i = 0; i < bytes.size(); i += piece)
        {
            // Checked before each piece: the reader must not be done, or call the answer damaged,
            // while bytes are still due.
            ASSERT_EQ(reader.Current(), PictureAnswerReader::State::NeedMore) << i;
            reader.Feed(bytes.data() + i, std::min(piece, bytes.size() - i));
        }
        ASSERT_EQ(reader.Current(), PictureAnswerReader::State::Done) << piece;
        EXPECT_EQ(reader.Answer().width, 3);
        EXPECT_TRUE(reader.Answer().alpha);
        EXPECT_EQ(reader.Answer().maskColour[2], 0x0A);
        // Taking the buffers makes the caller their owner; they are released with std::free, not
        // delete.
        unsigned char* rgb = reader.TakeRgb();
        unsigned char* alpha = reader.TakeAlpha();
        ASSERT_TRUE(rgb && alpha);
        EXPECT_EQ(rgb[17], 17);
        EXPECT_EQ(alpha[5], 23);
        std::free(rgb);
        std::free(alpha);
        // Anything after a whole answer is more than was asked for.
        EXPECT_EQ(reader.Feed("x", 1), PictureAnswerReader::State::Damaged);
    }

    // Answers without pixels are complete at their newline. Formatting the parsed answer again
    // must give the same line, which shows that no field was lost.
    for (const char* line : {"L\t26000\t26000\n", "R\tJPEG 2000\n", "F\tm\n", "F\td\n", "F\tu\n", "F\to\n", "F\tn\n"})
    {
        PictureAnswerReader reader;
        EXPECT_EQ(reader.Feed(line, std::strlen(line)), PictureAnswerReader::State::Done) << line;
        EXPECT_EQ(FormatPictureAnswer(reader.Answer()), line);
    }
}

TEST(PictureProtocol, DamagedRequestsAndAnswersAreRefused)
{
    // The lengths are given because a plain literal would end at its first NUL. A field ends with
    // one NUL and an empty field ends the request. The last request has no end and is 6 bytes over
    // MaxRequestBytes: it must count as damaged, not as needing more, or a sender could make the
    // buffer grow without bound.
    for (const std::string& request :
         {std::string("path=/a.png\0", 12) + std::string("size=1x1\0\0", 10), // a field it does not know
          std::string("path=/a.png\0\0", 13),                                  // no target
          std::string("target=1x1\0\0", 12),                                   // no path
          std::string("path=/a\0target=-1x1\0\0", 22), std::string("path=/a\0target=1y1\0\0", 21),
          std::string("path=/a\0path=/b\0target=1x1\0\0", 29), std::string("path\0target=1x1\0\0", 17),
          std::string("path=/a\0target=1x1\0threads=0\0\0", 31),
          std::string("path=/a\0target=1x1\0threads=17\0\0", 32),
          "path=/" + std::string(PictureLimits::MaxRequestBytes, 'a')})
    {
        // A new parser for each request, so that the damage found in one cannot make the next one
        // pass.
        PictureJobParser parser;
        parser.Feed(request.data(), request.size());
        PictureJob job;
        EXPECT_EQ(parser.Next(&job), PictureJobParser::Result::Damaged) << request.substr(0, 40);
    }
    // Some of these are well-formed lines with values out of range, some have a field missing or
    // malformed, and some go on after a complete answer. The 300 letters without a newline show
    // that the length of a line is bounded too.
    for (const std::string& answer : {
             std::string("X\n"), std::string("P\t0\t5\t0\t-\n"), std::string("P\t5\t5\t2\t-\n"),
             std::string("P\t5\t5\t0\tzz0000\n"), std::string("P\t100000\t100000\t0\t-\n"), // over the limit
             std::string("P\t5\t5\t0\n"), std::string("L\t-1\t5\n"), std::string("R\tbad\tname\n"),
             std::string("R\t\n"), std::string("R\ta;b\n"), std::string("F\tq\n"), std::string("F\n"),
             std::string("F\tm\nF\tm\n"), std::string(300, 'P'),
             std::string("P\t1\t1\t0\t-\n") + "abcd", // one byte too many
         })
    {
        PictureAnswerReader reader;
        EXPECT_EQ(reader.Feed(answer.data(), answer.size()), PictureAnswerReader::State::Damaged) << answer;
    }
}

TEST_F(PictureHelperTest, EachHostilePictureCostsItselfAndAMessageWithinTheDeadline)
{
    namespace h = hostilepictures;
    // The third field is the part of the message that gives the reason. The text file named
    // notes.png shows that a name with the right ending does not make a file acceptable.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"maxval zero.pnm", h::PnmMaxvalZero(), "it is damaged"},
        {"huge.iff", h::IffHuge(), "it is in the IFF format, which is not accepted"},
        {"frames.ani", h::Ani(0x7fffffff, 0x7fffffff, h::SmallIcon()), "it is damaged"},
        {"scans.jpg", h::ProgressiveScans(10000, 2500), "it took too long (more than 3 seconds)"},
        {"stray byte.jpg", h::JpegStrayByte(26000), "too large (26000 x 26000 pixels)"},
        {"bad size.ppm", h::PnmBadSize(), "it is damaged"},
        {"width twice.tif", h::TiffWidthTwice(26000), "too large (26000 x 26000 pixels)"},
        {"signed.tif", h::TiffSignedSize(26000), "too large (26000 x 26000 pixels)"},
        {"png inside.ico", h::IconWithPng(1, 20000, 20000), "too large (20000 x 20000 pixels)"},
        {"png inside.cur", h::IconWithPng(2, 20000, 20000), "too large (20000 x 20000 pixels)"},
        {"png inside.ani", h::Ani(1, 1, h::IconWithPng(1, 20000, 20000)), "too large (20000 x 20000 pixels)"},
        {"text bomb.png", h::PngTextBomb(), "it is damaged"},
#if !QB_UNBOUNDED_HELPER
        {"large frames.ani", h::AniOfLargeFrames(4), "it needs too much memory"},
#endif
        {"notes.png", "Side A: ...\n", "it is not a picture in a format that is accepted"},
    };
    const wxString good = Good();
    // One set of readers serves all cases, so a helper lost to one file must not spoil the cases
    // after it.
    PictureReaders readers(PictureReaders::HelperProgram(), TestDeadlineMs);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = Write(c.name, c.bytes);
        const Loaded load = Load(readers, {path, good});
        // 3000 + 2000 ms for both pictures together, so the good one may not wait for a second
        // full deadline.
        EXPECT_LT(load.ms, TestDeadlineMs + SlackMs);
        EXPECT_FALSE(load.loaded[0]);
        EXPECT_FALSE(load.pictures[0].IsOk());
        EXPECT_TRUE(load.log.Contains(path)) << load.log;
        EXPECT_TRUE(load.log.Contains(c.says)) << load.log;
        // Each message ends with a newline, so one newline means one message: the hostile file is
        // reported once and the good one not at all.
        EXPECT_EQ(load.log.Freq('\n'), 1) << "one message: " << load.log;
        // The picture beside it loads, by a new helper where this one had to go.
        ASSERT_TRUE(load.loaded[1]) << load.log;
        EXPECT_EQ(load.pictures[1].GetSize(), wxSize(40, 30));
        EXPECT_EQ(load.pictures[1].GetRed(5, 5), 200);
        EXPECT_EQ(load.pictures[1].GetBlue(35, 5), 200);
    }
    // A file that is not there, and one in a format that is accepted, held at its target.
    const Loaded mixed = Load(readers, {File("gone.png"), good}, wxSize(20, 10));
    // For a missing file the message stops after the name, without a colon and a reason.
    EXPECT_TRUE(mixed.log.EndsWith("Failed to load image from file \"" + File("gone.png") + "\".\n")) << mixed.log;
    // 40 x 30 held for a target of 20 x 10 becomes 20 x 15: the larger of the scales 20/40 and
    // 10/30 is used, so the picture covers the target and keeps its proportions.
    EXPECT_EQ(mixed.pictures[1].GetSize(), wxSize(20, 15));
}

TEST_F(PictureHelperTest, AHelperThatMisbehavesCostsThePictureItWasDecoding)
{
    const wxString good = Good();
    // The first script announces 10 x 10 pixels, 300 bytes, and sends 50. SIGXCPU is what the
    // kernel sends at the processor-time limit, hence the message about time; SIGKILL is what it
    // uses when memory runs out. "exec sleep" replaces the shell, so ending the helper leaves no
    // sleeping child. Where a script sleeps after a bad answer, the reason must come from the
    // answer and not from the deadline.
    const struct
    {
        const char* name;
        const char* body;
        const char* says;
    } cases[] = {
        {"dies-mid-answer", "printf 'P\\t10\\t10\\t0\\t-\\n'; head -c 50 /dev/zero", "it is damaged"},
        {"dies-mid-line", "printf 'P\\t10'", "it is damaged"},
        {"crashes", "kill -SEGV $$", "it is damaged"},
        {"out-of-time", "kill -XCPU $$", "it took too long (more than 0.5 seconds)"},
        {"killed-by-the-system", "kill -KILL $$", "it needs too much memory"},
        {"hangs", "exec sleep 30", "it took too long (more than 0.5 seconds)"},
        {"talks-nonsense", "printf 'hello\\n'; exec sleep 30", "it is damaged"},
        {"says-too-much", "head -c 20000 /dev/zero | tr '\\0' P; exec sleep 30", "it is damaged"},
        {"claims-too-much", "printf 'P\\t50000\\t50000\\t1\\t-\\n'; exec sleep 30", "it is damaged"},
        {"short-of-memory", "printf 'F\\tm\\n'; exec sleep 30", "it needs too much memory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New readers for each script, with a deadline of 500 ms, which the messages give as 0.5
        // seconds.
        PictureReaders readers(Script(c.name, c.body), 500);
        const Loaded load = Load(readers, {good});
        EXPECT_LT(load.ms, 500 + SlackMs);
        EXPECT_FALSE(load.loaded[0]);
        EXPECT_TRUE(load.log.EndsWith("Failed to load image from file \"" + good + "\": " + c.says + ".\n"))
            << load.log;
        EXPECT_EQ(load.log.Freq('\n'), 1) << load.log;
    }

    // No process can be started here at all, so the message has to name the program and not blame
    // the picture.
    PictureReaders missing("/nonexistent/quillbox-pictures");
    const Loaded none = Load(missing, {good});
    EXPECT_FALSE(none.loaded[0]);
    EXPECT_TRUE(none.log.Contains("the picture reader /nonexistent/quillbox-pictures could not be started"))
        << none.log;
}

TEST_F(PictureHelperTest, PicturesAreDecodedAtOnceAndTheHelpersAreKept)
{
    // Each stand-in takes half a second over its picture: five one after another
    // would take two and a half.
    const std::string slow = Script("slow", "while :; do sleep 0.5; printf 'P\\t1\\t1\\t0\\t-\\n\\001\\002\\003'; done");
    PictureReaders readers(slow, 5000);
    // With fewer than five helpers allowed at once, the time bound and the count of starts below
    // could not hold, so the test stops here.
    ASSERT_GE(readers.MaxBusy(), 5u);
    const wxString good = Good();
    const Loaded five = Load(readers, {good, good, good, good, good});
    EXPECT_EQ(five.loaded, std::vector<bool>(5, true)) << five.log;
    // Five at once take about 0.5 s and one after another 2.5 s; 1.8 s lies between, with room for
    // a loaded machine.
    EXPECT_LT(five.ms, 1800);
    EXPECT_EQ(five.pictures[4].GetRed(0, 0), 1);
    EXPECT_EQ(five.pictures[4].GetBlue(0, 0), 3);
    EXPECT_EQ(readers.Starts(), 5);
    // The next pictures go to the processes that are there.
    const Loaded again = Load(readers, {good, good});
    EXPECT_EQ(again.loaded, std::vector<bool>(2, true)) << again.log;
    EXPECT_EQ(readers.Starts(), 5);

    // The real helper, restarted after a crash, and kept otherwise.
    PictureReaders real;
    const wxString crash = Write("crash.pnm", hostilepictures::PnmMaxvalZero());
    const Loaded mixed = Load(real, {good, crash, good, crash, good});
    EXPECT_EQ(mixed.loaded, (std::vector<bool>{true, false, true, false, true})) << mixed.log;
    const int starts = real.Starts();
    // At most one start for each of the five pictures. The exact number depends on which helper is
    // idle when a picture is handed out, so only the bound is checked.
    EXPECT_LE(starts, 5);
    Load(real, {good, good});
    EXPECT_EQ(real.Starts(), starts) << "no process is started while idle ones are there";
}

TEST_F(PictureHelperTest, TheWaitIsToldAndCanCancel)
{
    struct Counting : PictureWait
    {
        // Points into the test, because the object itself belongs to the unique_ptr the maker
        // returns and may be gone when the count is read.
        int* calls;
        int stopAt;
        Counting(int* c, int s) : calls(c), stopAt(s) {}
        bool Waiting(size_t, size_t total) override
        {
            EXPECT_EQ(total, 2u);
            // True means go on. With stopAt 5, calls 1 to 4 return true and the fifth, 5 < 5,
            // returns false and cancels.
            return ++*calls < stopAt;
        }
    };
    int calls = 0, made = 0;
    SetPictureWaitMaker([&]() -> std::unique_ptr<PictureWait> {
        ++made;
        return std::make_unique<Counting>(&calls, 5);
    });
    // The helper sleeps for 30 s and the deadline is 20 s, so the load can end within the 1500 ms
    // checked below only by being cancelled.
    PictureReaders readers(Script("hangs", "exec sleep 30"), 20000);
    const Loaded load = Load(readers, {Good(), Good("other.png")});
    // The maker refers to local variables of this test and is kept outside it, so it has to be
    // cleared before they go.
    SetPictureWaitMaker({});
    EXPECT_EQ(made, 1);
    // Exactly five: after the call that cancelled, the wait is not told again.
    EXPECT_EQ(calls, 5);
    EXPECT_LT(load.ms, 1500);
    EXPECT_EQ(load.loaded, std::vector<bool>(2, false));
    EXPECT_TRUE(load.log.empty()) << "cancelled pictures get no message: " << load.log;
}

// The wait is told only while pictures are still coming: told that all are loaded, the
// progress dialog would stay up, modal, until it is closed.
TEST_F(PictureHelperTest, TheWaitIsNeverToldThatAllAreLoaded)
{
    struct Recording : PictureWait
    {
        std::vector<std::pair<size_t, size_t>>* calls;
        explicit Recording(std::vector<std::pair<size_t, size_t>>* c) : calls(c) {}
        bool Waiting(size_t loaded, size_t total) override
        {
            // Stores each pair and lets the load go on, so the checks can run after it has
            // finished.
            calls->emplace_back(loaded, total);
            return true;
        }
    };
    std::vector<std::pair<size_t, size_t>> calls;
    SetPictureWaitMaker([&]() -> std::unique_ptr<PictureWait> { return std::make_unique<Recording>(&calls); });
    // Stand-ins that take a fifth of a second over each picture: the wait is told meanwhile.
    PictureReaders readers(Script("slower", "while :; do sleep 0.2; printf 'P\\t1\\t1\\t0\\t-\\n\\001\\002\\003'; done"),
                           5000);
    const Loaded load = Load(readers, {Good(), Good("other.png")});
    SetPictureWaitMaker({});
    EXPECT_EQ(load.loaded, std::vector<bool>(2, true)) << load.log;
    // Without a recorded call the loop below would pass without checking anything.
    ASSERT_FALSE(calls.empty());
    for (const auto& [loaded, total] : calls)
        EXPECT_LT(loaded, total);
}

// A JPEG file decoded in bands on several threads of the helper gives the picture that
// one decoding gives; the bands are given only where processors would be idle.
TEST_F(PictureHelperTest, BandsOfAPictureDecodeToThePictureWhole)
{
    // Red grows from left to right, green from top to bottom, and blue changes every 97 pixels of
    // the running index. 3000 is not a multiple of 97, so the stripes shift from row to row and a
    // band put at the wrong height shows up in the comparison.
    wxImage photo(3000, 2000);
    unsigned char* p = photo.GetData();
    for (int i = 0; i < 3000 * 2000; ++i, p += 3)
    {
        p[0] = static_cast<unsigned char>(i % 3000 * 255 / 3000);
        p[1] = static_cast<unsigned char>(i / 3000 * 255 / 2000);
        p[2] = static_cast<unsigned char>((i / 97) % 2 ? 200 : 40);
    }
    ASSERT_TRUE(photo.SaveFile(File("photo.jpg"), wxBITMAP_TYPE_JPEG));
    // The decoding below runs in this process and not in a helper, so the formats are registered
    // here.
    RegisterPictureFormats();
    // One descriptor serves all the decodings, so each must read the whole file wherever the one
    // before left the offset.
    const int fd = open(File("photo.jpg").fn_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The second target is a quarter of the photo in both directions, the first is close to its
    // full size.
    for (const wxSize target : {wxSize(2400, 1567), wxSize(750, 500)})
    {
        wxImage whole;
        ASSERT_EQ(DecodePictureFile(fd, target, &whole, 1).kind, PictureAnswer::Kind::Picture);
        EXPECT_EQ(whole.GetSize(), HeldPictureSize(wxSize(3000, 2000), target));
        // Three does not divide 2000 or 500 rows evenly, so bands of unequal height are covered
        // too.
        for (int threads : {2, 3, 5})
        {
            SCOPED_TRACE(threads);
            wxImage banded;
            ASSERT_EQ(DecodePictureFile(fd, target, &banded, threads).kind, PictureAnswer::Kind::Picture);
            // Fatal, because the memcmp below reads the byte count of the whole picture from both
            // buffers.
            ASSERT_EQ(banded.GetSize(), whole.GetSize());
            EXPECT_EQ(0, std::memcmp(banded.GetData(), whole.GetData(), size_t(whole.GetWidth()) * whole.GetHeight() * 3));
        }
    }
    close(fd);

    // Counts the processors this process may run on, which can be fewer than the machine has.
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const size_t processors = size_t(CPU_COUNT(&set));
    PictureReaders readers;
    EXPECT_EQ(readers.ThreadsPerPicture(processors), 1) << "one picture per processor: no bands";
    // A single picture gets two threads where two processors are there, and no more than two on a
    // larger machine.
    EXPECT_EQ(readers.ThreadsPerPicture(1), processors >= 2 ? 2 : 1);
    EXPECT_GT(BandCost(3), 1.5) << "three bands would cost half as much again";
}

// The helper runs within its limits: address space, processor time, open files, no core
// dumps and no files written.
TEST_F(PictureHelperTest, TheHelperRunsWithinItsLimits)
{
    PictureReaders readers;
    PictureReaders::Process process;
    wxString problem;
    // Takes a helper out by hand to learn its process id, then gives it back so that the load
    // below uses the same one.
    ASSERT_TRUE(readers.Take(&process, &problem)) << problem;
    const pid_t pid = process.pid;
    readers.Give(process);
    // Its limits are set before it reads its first request: its answer shows they are.
    const Loaded load = Load(readers, {Good()});
    ASSERT_TRUE(load.loaded[0]) << load.log;
    EXPECT_EQ(readers.Starts(), 1) << "the picture went to the process that was there";
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    std::string line, limits;
    while (std::getline(in, line))
        limits += line + "\n";
    // In /proc/<pid>/limits the name fills 25 columns and a space follows, so the soft limit
    // starts 26 characters after the name and runs to the next space. A name that is not found
    // gives "?".
    const auto soft = [&](const std::string& name) {
        const size_t at = limits.find(name);
        return at == std::string::npos ? std::string("?") : limits.substr(at + 26, limits.find(' ', at + 26) - at - 26);
    };
    EXPECT_EQ(soft("Max file size"), "0") << limits;
    EXPECT_EQ(soft("Max core file size"), "0") << limits;
    EXPECT_EQ(soft("Max open files"), std::to_string(PictureLimits::OpenFiles)) << limits;
    // One second above the allowance for a picture is accepted.
    EXPECT_LE(std::stoul(soft("Max cpu time")), PictureLimits::CpuSecondsPerPicture + 1) << limits;
#if !QB_UNBOUNDED_HELPER
    EXPECT_EQ(soft("Max address space"), std::to_string(PictureLimits::AddressSpaceBytes)) << limits;
#endif
}

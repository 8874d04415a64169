// Background pictures: the size each slot needs, the size a picture is held at, the
// reduction, and the loader with its scaled JPEG decoding and its messages.

#include "pictures/JpegDecode.h"
#include "pictures/PictureFile.h"
#include "print/CardFit.h"
#include "print/LabelLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

namespace
{
// Collects what the framework's log receives while it lives.
class CaptureLog : public wxLog
{
public:
    CaptureLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CaptureLog() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<wxString> messages;

protected:
    // The message as logged, without the time stamp that formatting would add.
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override { messages.push_back(text); }

private:
    wxLog* m_previous;
};

// Red runs across, green down, blue in coarse squares: a swapped channel, a mirrored
// or shifted picture shows.
wxImage Pattern(int width, int height)
{
    wxImage image(width, height, false);
    unsigned char* p = image.GetData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 3)
        {
            p[0] = static_cast<unsigned char>(x * 255 / width);
            p[1] = static_cast<unsigned char>(y * 255 / height);
            p[2] = ((x / 97 + y / 97) % 2) ? 200 : 40;
        }
    return image;
}

std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream(path.fn_str(), std::ios::binary) << bytes;
}

double MeanDifference(const wxImage& a, const wxImage& b)
{
    const size_t n = size_t(a.GetWidth()) * a.GetHeight() * 3;
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += std::abs(int(a.GetData()[i]) - int(b.GetData()[i]));
    return sum / double(n);
}

class PictureFileTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxInitAllImageHandlers();
    }
    void SetUp() override
    {
        char name[] = "/tmp/qb-pictures-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        folder = name;
    }
    void TearDown() override { wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE); }

    wxString File(const wxString& name) const { return folder + "/" + name; }

    wxString Save(const wxString& name, const wxImage& image, wxBitmapType type)
    {
        wxImage copy = image;
        copy.SetOption(wxIMAGE_OPTION_QUALITY, 95);
        const wxString path = File(name);
        EXPECT_TRUE(copy.SaveFile(path, type)) << name;
        return path;
    }

    // What the framework itself makes of a file: its result and its messages.
    struct FrameworkLoad
    {
        bool ok = false;
        wxImage image;
        std::vector<wxString> messages;
    };
    static FrameworkLoad LoadWithFramework(const wxString& path)
    {
        FrameworkLoad load;
        CaptureLog log;
        load.ok = load.image.LoadFile(path, wxBITMAP_TYPE_ANY);
        load.messages = log.messages;
        return load;
    }

    wxString folder;
};

const ImageSlot allSlots[] = {SlotFront, SlotFrontRight, SlotSpine, SlotBack, SlotBackRight};

TEST(PictureTarget, EachSlotNeedsItsLargestRectangleAt600PixelsPerInch)
{
    // Front and back span the whole card width, their right-hand halves half of it;
    // the heights are the normal or full-sheet card's, which exceed the DAT card's.
    const struct
    {
        ImageSlot slot;
        LayoutRect largest; // points
        wxSize pixels;
    } cases[] = {
        {SlotFront, {0, 0, 288, 188}, {2400, 1567}},     {SlotFrontRight, {0, 0, 144, 188}, {1200, 1567}},
        {SlotSpine, {0, 0, 288, 36}, {2400, 300}},       {SlotBack, {0, 0, 288, 180}, {2400, 1500}},
        {SlotBackRight, {0, 0, 144, 180}, {1200, 1500}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        const LayoutRect largest = LabelLayout::LargestPictureRect(c.slot);
        EXPECT_EQ(largest.width, c.largest.width);
        EXPECT_EQ(largest.height, c.largest.height);
        EXPECT_EQ(LabelLayout::PictureTarget(c.slot), c.pixels);
    }
}

TEST(PictureTarget, EveryRectangleOfEveryLayoutIsCoveredAt600PixelsPerInch)
{
    for (int size = 0; size < 3; ++size)
        for (unsigned present = 1; present < (1u << SlotCount); ++present)
        {
            LabelLayoutInput in;
            in.layout.fullSheet = size == 1;
            in.layout.datLabel = size == 2;
            in.layout.bottomRight = true;
            for (int slot = 0; slot < SlotCount; ++slot)
                in.picture[slot] = present & (1u << slot);
            for (const PicturePlacement& placed : LabelLayout::Compute(in).pictures)
            {
                const wxSize target = LabelLayout::PictureTarget(placed.slot);
                EXPECT_GE(target.x * 72.0 / placed.rect.width, 600.0) << size << " " << present;
                EXPECT_GE(target.y * 72.0 / placed.rect.height, 600.0) << size << " " << present;
            }
        }
}

TEST(KeptPicturePart, TheCentreBetweenTheNarrowestAndTheWidestProportions)
{
    const PictureCrop square{{1, 1}, {1, 1}};
    const PictureCrop front = LabelLayout::KeptProportions(SlotFront);
    EXPECT_EQ(front, (PictureCrop{{144, 188}, {288, 188}})) << "the right-hand half, the whole front";
    EXPECT_EQ(LabelLayout::KeptProportions(SlotSpine), (PictureCrop{{207, 36}, {288, 36}})) << "DAT, and the rest";
    const struct
    {
        const char* name;
        wxSize picture;
        PictureCrop crop;
        wxRect kept;
    } cases[] = {
        {"landscape to a square", {3000, 2000}, square, {500, 0, 2000, 2000}},
        {"portrait to a square", {1500, 3000}, square, {0, 750, 1500, 1500}},
        {"a square stays", {700, 700}, square, {0, 0, 700, 700}},
        {"a panorama on the front", {4000, 1000}, front, {1234, 0, 1532, 1000}},
        {"a portrait photo on the front", {3000, 4000}, front, {0, 41, 3000, 3917}},
        {"between the front's proportions: whole", {4000, 3000}, front, {0, 0, 4000, 3000}},
        {"no crop", {4000, 1000}, PictureCrop(), {0, 0, 4000, 1000}},
        {"one pixel", {1, 1}, front, {0, 0, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxRect kept = KeptPicturePart(c.picture, c.crop);
        EXPECT_EQ(kept, c.kept) << kept.x << "," << kept.y << " " << kept.width << "x" << kept.height;
    }
}

// Every rectangle a slot's picture fills takes the same part of the kept picture as of
// the whole one, to a pixel: holding only the kept part changes nothing that is drawn.
TEST(KeptPicturePart, EachRectangleDrawsTheSamePartOfIt)
{
    for (ImageSlot slot : {SlotFront, SlotFrontRight, SlotSpine, SlotBack, SlotBackRight})
        for (const wxSize picture : {wxSize(4000, 3000), wxSize(3000, 4000), wxSize(6000, 1000), wxSize(1000, 6000),
                                     wxSize(2400, 1567), wxSize(640, 480)})
        {
            const wxRect kept = KeptPicturePart(picture, LabelLayout::KeptProportions(slot));
            for (int size = 0; size < 3; ++size)
                for (bool right : {false, true})
                {
                    LabelLayoutInput in;
                    in.layout.fullSheet = size == 1;
                    in.layout.datLabel = size == 2;
                    in.picture.fill(true);
                    in.picture[SlotFrontRight] = in.picture[SlotBackRight] = right;
                    for (const PicturePlacement& placed : LabelLayout::Compute(in).pictures)
                    {
                        if (placed.slot != slot)
                            continue;
                        SCOPED_TRACE(testing::Message() << "slot " << slot << ", " << picture.x << "x" << picture.y
                                                        << ", layout " << size << (right ? " with right" : ""));
                        const wxRect whole = CropToFill(picture, placed.rect);
                        const wxRect part = CropToFill(kept.GetSize(), placed.rect);
                        EXPECT_LE(std::abs(kept.x + part.x - whole.x), 1);
                        EXPECT_LE(std::abs(kept.y + part.y - whole.y), 1);
                        EXPECT_EQ(part.GetSize(), whole.GetSize());
                    }
                }
        }
}

TEST(HeldPictureSize, ReducedToCoverTheTargetWithItsAspectKept)
{
    const struct
    {
        wxSize original, target, held;
    } cases[] = {
        {{4240, 2832}, {2400, 1567}, {2400, 1603}}, // width decides
        {{2832, 4240}, {2400, 1567}, {2400, 3593}},
        {{4240, 2832}, {1200, 1567}, {2346, 1567}}, // height decides
        {{4240, 2832}, {2400, 300}, {2400, 1603}},
        {{6000, 500}, {2400, 300}, {3600, 300}},    // the height decides for a panorama
        {{2400, 1567}, {2400, 1567}, {2400, 1567}}, // exactly the target
        {{2401, 1568}, {2400, 1567}, {2400, 1567}},
        {{2000, 1000}, {2400, 1567}, {2000, 1000}}, // smaller: kept
        {{6000, 1000}, {2400, 1567}, {6000, 1000}}, // one side smaller: kept
        {{5000, 5000}, {0, 0}, {5000, 5000}},       // no target: kept
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.original.x << "x" << c.original.y << " to " << c.target.x << "x"
                                        << c.target.y);
        EXPECT_EQ(HeldPictureSize(c.original, c.target), c.held);
    }
}

TEST(JpegDecodeSize, SmallestScaleThatStillCovers)
{
    const struct
    {
        wxSize original, atLeast, decoded;
    } cases[] = {
        {{4240, 2832}, {2400, 1603}, {4240, 2832}}, // 1/2 would be 2120 wide; 5/8 is slower than 1
        {{6000, 4000}, {2400, 1600}, {3000, 2000}}, // 1/2
        {{4000, 3000}, {1000, 750}, {1000, 750}},   // 1/4 exactly
        {{4000, 3000}, {999, 10}, {1000, 750}},
        {{4000, 3000}, {501, 10}, {1000, 750}},     // 1/8 gives 500: too small
        {{4000, 3000}, {500, 375}, {500, 375}},
        {{4000, 3000}, {3999, 3000}, {4000, 3000}}, // full size
        {{801, 601}, {100, 75}, {101, 76}},         // sizes round up
        {{640, 480}, {800, 600}, {640, 480}},       // never enlarged
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.original.x << "x" << c.original.y);
        EXPECT_EQ(JpegDecodeSize(c.original, c.atLeast), c.decoded);
    }
}

TEST(ReducePixels, AveragesTheAreaEachTargetPixelCovers)
{
    // Three grey pixels into two: each target pixel covers one and a half source pixels.
    const unsigned char row[] = {0, 90, 180};
    unsigned char out[2] = {};
    ReducePixels(row, wxSize(3, 1), 1, out, wxSize(2, 1));
    EXPECT_EQ(out[0], 30);  // (0 + 90 / 2) / 1.5
    EXPECT_EQ(out[1], 150); // (90 / 2 + 180) / 1.5

    // A one-pixel checkerboard halved is an even grey; a sharp edge on the grid stays sharp.
    const int n = 64;
    std::vector<unsigned char> board(n * n * 3), edge(n * n * 3);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (int c = 0; c < 3; ++c)
            {
                board[(y * n + x) * 3 + c] = (x + y) % 2 ? 255 : 0;
                edge[(y * n + x) * 3 + c] = x < n / 2 ? (c == 0 ? 255 : 0) : (c == 2 ? 255 : 0);
            }
    std::vector<unsigned char> half(n / 2 * n / 2 * 3);
    ReducePixels(board.data(), wxSize(n, n), 3, half.data(), wxSize(n / 2, n / 2));
    for (unsigned char v : half)
        EXPECT_NEAR(v, 128, 1);
    ReducePixels(edge.data(), wxSize(n, n), 3, half.data(), wxSize(n / 2, n / 2));
    for (int y = 0; y < n / 2; ++y)
        for (int x = 0; x < n / 2; ++x)
        {
            const unsigned char* p = &half[(y * n / 2 + x) * 3];
            EXPECT_EQ(p[0], x < n / 4 ? 255 : 0);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], x < n / 4 ? 0 : 255);
        }

    // The same size copies; extreme ratios keep full white white.
    const unsigned char white[] = {255, 255, 255, 255, 255, 255, 255};
    unsigned char one = 0;
    ReducePixels(white, wxSize(7, 1), 1, &one, wxSize(1, 1));
    EXPECT_EQ(one, 255);
    unsigned char same[3] = {};
    ReducePixels(row, wxSize(3, 1), 1, same, wxSize(3, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(same), 3), std::string(reinterpret_cast<const char*>(row), 3));
}

// Full white and full black come out exactly at every ratio a picture is reduced by,
// across and down, grey and colour: shares that do not add up to a whole pixel would
// print white as a faint grey.
TEST(ReducePixels, KeepsPureWhiteAndBlackAtEveryRatio)
{
    for (int ratio = 2; ratio <= 9; ++ratio)
        for (int extra : {0, 1}) // a whole ratio, and one just past it
            for (bool across : {true, false})
                for (int channels : {1, 3})
                    for (unsigned char value : {255, 0})
                    {
                        SCOPED_TRACE(testing::Message() << ratio << ":1 +" << extra << (across ? " across" : " down")
                                                        << ", " << channels << " channels, " << int(value));
                        const int length = 6 * ratio + extra;
                        const wxSize from = across ? wxSize(length, 3) : wxSize(3, length);
                        const wxSize to = across ? wxSize(6, 3) : wxSize(3, 6);
                        const std::vector<unsigned char> source(size_t(from.x) * from.y * channels, value);
                        std::vector<unsigned char> target(size_t(to.x) * to.y * channels, 128);
                        ReducePixels(source.data(), from, channels, target.data(), to);
                        EXPECT_EQ(std::count(target.begin(), target.end(), value), std::ptrdiff_t(target.size()));
                    }
}

// A reducer making a band of the target rows from only the source rows it asks for
// gives exactly those rows of the whole reduction, whatever the ratio and the cut.
TEST(AreaReducer, BandsMakeTheRowsOfTheWholeReduction)
{
    const struct
    {
        wxSize from, to;
        int channels;
    } cases[] = {
        {{53, 41}, {37, 29}, 3}, {{100, 100}, {33, 33}, 3}, {{97, 61}, {96, 60}, 3},
        {{40, 40}, {40, 40}, 3}, {{61, 200}, {7, 9}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from.x << "x" << c.from.y << " to " << c.to.x << "x" << c.to.y);
        std::vector<unsigned char> source(size_t(c.from.x) * c.from.y * c.channels);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        const size_t rowBytes = size_t(c.from.x) * c.channels;
        std::vector<unsigned char> whole(size_t(c.to.x) * c.to.y * c.channels);
        ReducePixels(source.data(), c.from, c.channels, whole.data(), c.to);
        for (int cut = 1; cut < c.to.y; ++cut)
        {
            std::vector<unsigned char> banded(whole.size(), 0xAB);
            for (const auto& [first, end] : {std::pair{0, cut}, std::pair{cut, c.to.y}})
            {
                AreaReducer band(c.from, c.channels, banded.data(), c.to, first, end);
                ASSERT_LE(band.FirstSourceRow(), band.EndSourceRow());
                while (!band.Done())
                    band.AddRow(source.data() + size_t(band.NextSourceRow()) * rowBytes);
            }
            ASSERT_EQ(banded, whole) << "cut at row " << cut;
        }
    }
}

// Slots by picture sizes: each picture is held at its slot's target (or as it is when
// smaller), aspect kept, whether the JPEG decoder or the framework read it.
TEST_F(PictureFileTest, PicturesAreHeldAtTheirSlotsSize)
{
    const struct
    {
        wxSize original;
        wxBitmapType type;
    } pictures[] = {
        {{4240, 2832}, wxBITMAP_TYPE_JPEG}, {{2832, 4240}, wxBITMAP_TYPE_JPEG}, 
        {{2401, 1568}, wxBITMAP_TYPE_JPEG}, {{1800, 1200}, wxBITMAP_TYPE_JPEG}, {{5000, 400}, wxBITMAP_TYPE_JPEG},
        {{3000, 2000}, wxBITMAP_TYPE_PNG},  {{1500, 3000}, wxBITMAP_TYPE_BMP},
    };
    for (const auto& picture : pictures)
    {
        const wxSize o = picture.original;
        SCOPED_TRACE(testing::Message() << o.x << "x" << o.y << " type " << picture.type);
        const wxString path =
            Save(wxString::Format("p%dx%d.%d", o.x, o.y, int(picture.type)), Pattern(o.x, o.y), picture.type);
        std::vector<PictureRequest> requests;
        for (ImageSlot slot : allSlots)
            requests.push_back({path, LabelLayout::PictureTarget(slot)});
        std::vector<wxImage> held;
        CaptureLog log;
        const std::vector<bool> loaded = LoadBackgroundPictures(requests, held);
        EXPECT_TRUE(log.messages.empty());
        for (size_t i = 0; i < requests.size(); ++i)
        {
            SCOPED_TRACE(allSlots[i]);
            ASSERT_TRUE(loaded[i]);
            const wxSize t = requests[i].target;
            const wxSize h = held[i].GetSize();
            if (o.x <= t.x || o.y <= t.y)
            {
                EXPECT_EQ(h, o) << "kept as it is";
                continue;
            }
            EXPECT_TRUE(h.x == t.x || h.y == t.y) << h.x << "x" << h.y;
            EXPECT_GE(h.x, t.x);
            EXPECT_GE(h.y, t.y);
            EXPECT_LT(h.x, o.x);
            // The aspect ratio to within the rounding of one side.
            EXPECT_LE(std::abs(double(h.x) * o.y / o.x - h.y), 0.5 + 1e-9) << h.x << "x" << h.y;
        }
    }
}

// The scaled decode is the same picture as the framework's full decode reduced the same way.
TEST_F(PictureFileTest, ScaledJpegDecodeShowsThePicture)
{
    const wxImage original = Pattern(3000, 2000);
    const wxString path = Save("photo.jpg", original, wxBITMAP_TYPE_JPEG);
    const wxImage fullDecode = LoadWithFramework(path).image;
    for (ImageSlot slot : allSlots)
    {
        SCOPED_TRACE(slot);
        const wxSize target = LabelLayout::PictureTarget(slot);
        RgbPixels decoded;
        ASSERT_TRUE(DecodeJpegFile(std::string(path.fn_str()), target, &decoded)) << "the decoder read it itself";
        EXPECT_EQ(decoded.Size(), HeldPictureSize(original.GetSize(), target));
        wxImage held;
        ASSERT_TRUE(LoadBackgroundPicture(path, held, target));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.GetData()), size_t(held.GetWidth()) * held.GetHeight() * 3),
                  std::string(reinterpret_cast<const char*>(decoded.Data()), size_t(decoded.Size().x) * decoded.Size().y * 3))
            << "the loader holds what the decoder gave";
        const wxImage reference = ReducePicture(fullDecode, target);
        ASSERT_EQ(held.GetSize(), reference.GetSize());
        EXPECT_LT(MeanDifference(held, reference), 2.0);
        EXPECT_LT(MeanDifference(held, original.Scale(held.GetWidth(), held.GetHeight(), wxIMAGE_QUALITY_BOX_AVERAGE)),
                  3.0);
    }
}

// Bands of a JPEG file decoded apart, on threads of their own, give the picture that
// one decoding gives, with and without a reduction after the decoder.
TEST_F(PictureFileTest, JpegBandsDecodeToTheWholePicture)
{
    const wxString path = Save("bands.jpg", Pattern(3000, 2000), wxBITMAP_TYPE_JPEG);
    const std::string file(path.fn_str());
    for (const wxSize target : {LabelLayout::PictureTarget(SlotFront), wxSize(750, 500)})
    {
        SCOPED_TRACE(testing::Message() << "target " << target.x << "x" << target.y);
        RgbPixels whole;
        ASSERT_TRUE(DecodeJpegFile(file, target, &whole));
        const int height = whole.Size().y;
        const size_t bytes = size_t(whole.Size().x) * height * 3;
        for (const std::vector<int>& cuts : {std::vector<int>{0, height / 2, height},
                                             std::vector<int>{0, 1, height / 3 + 7, height - 1, height}})
        {
            RgbPixels banded;
            ASSERT_TRUE(banded.Allocate(whole.Size()));
            std::memset(banded.Data(), 0xAB, bytes);
            std::vector<std::thread> threads;
            std::vector<char> ok(cuts.size() - 1, 0);
            for (size_t b = 0; b + 1 < cuts.size(); ++b)
                threads.emplace_back(
                    [&, b] { ok[b] = DecodeJpegBand(file, target, cuts[b], cuts[b + 1], &banded); });
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(std::count(ok.begin(), ok.end(), 1), std::ptrdiff_t(ok.size()));
            EXPECT_EQ(0, std::memcmp(banded.Data(), whole.Data(), bytes)) << cuts.size() - 1 << " bands";
        }
        // A buffer of another size is refused.
        RgbPixels wrong;
        ASSERT_TRUE(wrong.Allocate(wxSize(whole.Size().x, height + 1)));
        EXPECT_FALSE(DecodeJpegBand(file, target, 0, 10, &wrong));
    }
}

// Damaged JPEG files: the loader holds what the framework reads of them, and says of
// the others, in one message, that they are damaged.
TEST_F(PictureFileTest, DamagedJpegLoadsAsTheFrameworkReadsItOrIsSaidToBeDamaged)
{
    const std::string good = ReadBytes(Save("good.jpg", Pattern(2600, 1800), wxBITMAP_TYPE_JPEG));
    ASSERT_GT(good.size(), 2000u);
    std::string corrupt = good;
    for (size_t i = good.size() / 3; i < good.size() / 3 + 64; ++i)
        corrupt[i] = char(0xFF);
    std::string badHeader = good;
    // The first frame header's component count and sampling made nonsense.
    const size_t sof = good.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    badHeader[sof + 9] = char(7);
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated.jpg", good.substr(0, good.size() / 2)},
        {"headonly.jpg", good.substr(0, sof + 20)},
        {"corrupt.jpg", corrupt},
        {"badframe.jpg", badHeader},
        {"empty.jpg", std::string("\xFF\xD8\xFF", 3)},
    };
    const wxSize target = LabelLayout::PictureTarget(SlotFront);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = File(c.name);
        WriteBytes(path, c.bytes);
        const FrameworkLoad expected = LoadWithFramework(path);
        CaptureLog log;
        wxImage held(1, 1);
        const bool loaded = LoadBackgroundPicture(path, held, target);
        EXPECT_EQ(loaded, expected.ok && IsValidPicture(expected.image));
        EXPECT_EQ(log.messages, loaded ? std::vector<wxString>()
                                       : std::vector<wxString>{"Failed to load image from file \"" + path +
                                                               "\": it is damaged."});
        if (loaded)
            EXPECT_EQ(held.GetSize(), HeldPictureSize(expected.image.GetSize(), target));
        else
            EXPECT_FALSE(held.IsOk());
    }
}

// Several pictures at once: the messages come in request order, exactly as one by one,
// and the huge picture is refused before it is decoded.
TEST_F(PictureFileTest, LoadingTogetherReportsAsOneByOne)
{
    const wxString good = Save("good.jpg", Pattern(2600, 1800), wxBITMAP_TYPE_JPEG);
    const std::string bytes = ReadBytes(good);
    WriteBytes(File("truncated.jpg"), bytes.substr(0, bytes.size() / 3));
    WriteBytes(File("notes.png"), "Side A\n");
    // A JPEG that claims 20000 x 20000 pixels: its frame header says so.
    std::string huge = bytes;
    const size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    huge[sof + 5] = huge[sof + 7] = char(20000 >> 8);
    huge[sof + 6] = huge[sof + 8] = char(20000 & 0xFF);
    WriteBytes(File("huge.jpg"), huge);

    const std::vector<wxString> paths = {File("truncated.jpg"), File("huge.jpg"), File("missing.jpg"),
                                         File("notes.png"), good};
    std::vector<PictureRequest> requests;
    std::vector<wxString> oneByOne;
    std::vector<bool> expectedLoaded;
    for (size_t i = 0; i < paths.size(); ++i)
    {
        requests.push_back({paths[i], LabelLayout::PictureTarget(allSlots[i])});
        CaptureLog log;
        wxImage picture;
        expectedLoaded.push_back(LoadBackgroundPicture(paths[i], picture, requests[i].target));
        oneByOne.insert(oneByOne.end(), log.messages.begin(), log.messages.end());
    }
    EXPECT_FALSE(expectedLoaded[1]);
    EXPECT_FALSE(expectedLoaded[2]);
    EXPECT_FALSE(expectedLoaded[3]);
    EXPECT_TRUE(expectedLoaded[4]);

    CaptureLog log;
    std::vector<wxImage> pictures;
    EXPECT_EQ(LoadBackgroundPictures(requests, pictures), expectedLoaded);
    EXPECT_EQ(log.messages, oneByOne);
    ASSERT_GE(log.messages.size(), 3u);
    bool tooLarge = false;
    for (const wxString& m : log.messages)
        tooLarge = tooLarge || m.Contains("too large (20000 x 20000 pixels)");
    EXPECT_TRUE(tooLarge);
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i].IsOk(), bool(expectedLoaded[i])) << i;
}
} // namespace

// With a crop the helper holds the centre of the picture: only its part of a JPEG file is
// decoded (its rows, and its columns to whole blocks), others are cut before they are
// reduced; the part kept is held at the target size as a whole picture would be.
TEST_F(PictureFileTest, ACroppedPictureHoldsTheCentreOfTheSource)
{
    const struct
    {
        wxSize original;
        wxBitmapType type;
        PictureCrop crop;
        wxSize target;
    } cases[] = {
        {{3000, 2000}, wxBITMAP_TYPE_JPEG, {{1, 1}, {1, 1}}, {500, 500}},   // columns, at a quarter scale
        {{3000, 2000}, wxBITMAP_TYPE_JPEG, {{1, 1}, {1, 1}}, {0, 0}},       // columns, full scale, unreduced
        {{2000, 3000}, wxBITMAP_TYPE_JPEG, {{2, 1}, {3, 1}}, {1200, 500}},  // rows
        {{3000, 2000}, wxBITMAP_TYPE_JPEG, LabelLayout::KeptProportions(SlotSpine), LabelLayout::PictureTarget(SlotSpine)},
        {{3000, 2000}, wxBITMAP_TYPE_PNG, {{1, 1}, {1, 1}}, {500, 500}},
        {{1500, 3000}, wxBITMAP_TYPE_BMP, {{1, 1}, {1, 1}}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        const wxSize o = c.original;
        SCOPED_TRACE(testing::Message() << o.x << "x" << o.y << " type " << c.type << " to " << c.target.x << "x"
                                        << c.target.y);
        const wxString path =
            Save(wxString::Format("c%dx%d.%d", o.x, o.y, int(c.type)), Pattern(o.x, o.y), c.type);
        const wxRect kept = KeptPicturePart(o, c.crop);
        ASSERT_LT(kept.width * double(kept.height), 0.8 * o.x * o.y) << "the case crops";
        std::vector<wxImage> held;
        CaptureLog log;
        ASSERT_EQ(LoadBackgroundPictures({{path, c.target, c.crop}, {path, c.target}}, held),
                  (std::vector<bool>{true, true}));
        EXPECT_TRUE(log.messages.empty());
        const wxImage& cropped = held[0];
        ASSERT_EQ(cropped.GetSize(), HeldPictureSize(kept.GetSize(), c.target));
        EXPECT_EQ(held[1].GetSize(), HeldPictureSize(o, c.target)) << "the same file uncropped";

        // The framework's reading of the file, cut to the same part and reduced alike.
        const wxImage reference = ReducePicture(LoadWithFramework(path).image.GetSubImage(kept), c.target);
        ASSERT_EQ(reference.GetSize(), cropped.GetSize());
        EXPECT_LT(MeanDifference(cropped, reference), 2.0);
        // Red runs across the source and green down it: the held picture's edges show
        // where in the source it begins and ends.
        auto mean = [&](int channel, bool column, int at) {
            double sum = 0;
            const int count = column ? cropped.GetHeight() : cropped.GetWidth();
            for (int i = 0; i < count; ++i)
                sum += column ? cropped.GetData()[(size_t(i) * cropped.GetWidth() + at) * 3 + channel]
                              : cropped.GetData()[(size_t(at) * cropped.GetWidth() + i) * 3 + channel];
            return sum / count;
        };
        EXPECT_NEAR(mean(0, true, 0), kept.x * 255.0 / o.x, 4);
        EXPECT_NEAR(mean(0, true, cropped.GetWidth() - 1), kept.GetRight() * 255.0 / o.x, 4);
        EXPECT_NEAR(mean(1, false, 0), kept.y * 255.0 / o.y, 4);
        EXPECT_NEAR(mean(1, false, cropped.GetHeight() - 1), kept.GetBottom() * 255.0 / o.y, 4);

        if (c.type != wxBITMAP_TYPE_JPEG)
            continue;
        // Bands of the kept part decode to what one decoding gives.
        const std::string file(path.fn_str());
        RgbPixels whole;
        ASSERT_TRUE(DecodeJpegFile(file, c.target, &whole, c.crop)) << "the decoder read it itself";
        ASSERT_EQ(whole.Size(), cropped.GetSize());
        const size_t bytes = size_t(whole.Size().x) * whole.Size().y * 3;
        EXPECT_EQ(0, std::memcmp(whole.Data(), cropped.GetData(), bytes));
        const int height = whole.Size().y;
        const std::vector<int> cuts{0, 1, height / 3 + 7, height};
        RgbPixels banded;
        ASSERT_TRUE(banded.Allocate(whole.Size()));
        std::memset(banded.Data(), 0xAB, bytes);
        std::vector<std::thread> threads;
        std::vector<char> ok(cuts.size() - 1, 0);
        for (size_t b = 0; b + 1 < cuts.size(); ++b)
            threads.emplace_back(
                [&, b] { ok[b] = DecodeJpegBand(file, c.target, cuts[b], cuts[b + 1], &banded, c.crop); });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(std::count(ok.begin(), ok.end(), 1), std::ptrdiff_t(ok.size()));
        EXPECT_EQ(0, std::memcmp(banded.Data(), whole.Data(), bytes)) << "bands";
    }
}

// What the program holds of a picture it asked to be cropped: only the kept part, so a
// panorama or a portrait photo on the front takes much less memory than whole.
TEST_F(PictureFileTest, ACroppedPictureIsHeldInLessMemory)
{
    const PictureCrop front = LabelLayout::KeptProportions(SlotFront);
    const wxSize target = LabelLayout::PictureTarget(SlotFront);
    for (const wxSize o : {wxSize(4000, 1000), wxSize(1500, 4000)})
    {
        SCOPED_TRACE(testing::Message() << o.x << "x" << o.y);
        const wxString path = Save(wxString::Format("m%dx%d.jpg", o.x, o.y), Pattern(o.x, o.y), wxBITMAP_TYPE_JPEG);
        std::vector<wxImage> held;
        ASSERT_EQ(LoadBackgroundPictures({{path, target, front}, {path, target}}, held),
                  (std::vector<bool>{true, true}));
        const auto bytes = [](const wxImage& image) { return size_t(image.GetWidth()) * image.GetHeight() * 3; };
        EXPECT_LT(double(bytes(held[0])), 0.75 * double(bytes(held[1])))
            << held[0].GetWidth() << "x" << held[0].GetHeight() << " against " << held[1].GetWidth() << "x"
            << held[1].GetHeight();
    }
}

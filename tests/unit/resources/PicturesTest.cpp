/*
 * Checks the program's built-in pictures, which are XPM data found by name, and the loading of
 * background pictures from disk. Load decodes a whole built-in picture, while Header reads only
 * its first line, so the two can be compared with each other and with a table of expected sizes.
 * Further tests go down to single pixels for masks, corner marks, the cross and the splash
 * picture. The last test offers special files to the background loader and expects a refusal and a
 * log message.
 */
#include "resources/Pictures.h"

#include "pictures/PictureFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/CaptureLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

namespace
{

struct Expected
{
    const char* name;
    int width;
    int height;
};

// Every name the program looks up, with the size its menus, tools and dialogs rely on.
const Expected expected[] = {
    {"new.xpm", 16, 15},
    {"open.xpm", 16, 15},
    {"save.xpm", 16, 15},
    {"filesaveas.xpm", 16, 15},
    {"delete.xpm", 16, 15},
    {"print.xpm", 16, 15},
    {"preview.xpm", 16, 15},
    {"quit.xpm", 16, 15},
    {"cut.xpm", 16, 15},
    {"copy.xpm", 16, 15},
    {"paste.xpm", 16, 15},
    {"up.xpm", 16, 15},
    {"down.xpm", 16, 15},
    {"help.xpm", 16, 15},
    {"stock_font-16.png", 16, 16},
    {"stock_text_bold-16.png", 16, 16},
    {"stock_text_italic-16.png", 16, 16},
    {"stock_text_underlined-16.png", 16, 16},
    {"stock_text_left-16.png", 16, 16},
    {"stock_text_center-16.png", 16, 16},
    {"stock_text_right-16.png", 16, 16},
    {"top-left-16.png", 16, 16},
    {"top-right-16.png", 16, 16},
    {"bottom-left-16.png", 16, 16},
    {"bottom-right-16.png", 16, 16},
    {"top-left-sel-16.png", 16, 16},
    {"top-right-sel-16.png", 16, 16},
    {"bottom-left-sel-16.png", 16, 16},
    {"bottom-right-sel-16.png", 16, 16},
    {"stock_close-16.png", 16, 16},
    {"stock_autopilot-16.png", 16, 16},
    {"cross.xpm", 10, 10},
    {"INLAY.ICO", 32, 32},
    {"Splash.jpg", 452, 191},
};

// Stems of the picture names: "-16.png" gives the plain picture and "-sel-16.png" the selected
// one.
const char* const corners[] = {"top-left", "top-right", "bottom-left", "bottom-right"};

// The data is XPM whatever the extension in the name says, so no JPEG, PNG or icon handler is
// needed. An unknown name gives an invalid image, which callers catch with IsOk.
wxImage Load(const wxString& name)
{
    const char* const* xpm = FindPictureXpm(name);
    return xpm ? wxImage(xpm) : wxImage();
}

// The XPM header "width height colours chars-per-pixel".
struct XpmHeader
{
    int width = 0, height = 0, colours = 0, charsPerPixel = 0;
};

// An unknown name leaves all four numbers at 0, which matches no expected size.
XpmHeader Header(const char* name)
{
    XpmHeader header;
    const char* const* xpm = FindPictureXpm(name);
    if (xpm)
        std::sscanf(xpm[0], "%d %d %d %d", &header.width, &header.height, &header.colours, &header.charsPerPixel);
    return header;
}

bool IsBlack(const wxImage& image, int x, int y)
{
    // Transparency is asked first because a masked pixel still has a stored colour, which could
    // itself be black.
    return !image.IsTransparent(x, y) && image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 &&
           image.GetBlue(x, y) == 0;
}

TEST(PicturesTest, EveryNameDecodesAtItsSize)
{
    for (const Expected& picture : expected)
    {
        SCOPED_TRACE(picture.name);
        // Tells a missing name apart from data that is there but does not decode, which the IsOk
        // check below reports.
        ASSERT_NE(nullptr, FindPictureXpm(picture.name));
        const wxImage image = Load(picture.name);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(picture.width, image.GetWidth());
        EXPECT_EQ(picture.height, image.GetHeight());
        const XpmHeader header = Header(picture.name);
        EXPECT_EQ(picture.width, header.width);
        EXPECT_EQ(picture.height, header.height);
    }
}

TEST(PicturesTest, NamesListsExactlyThePicturesOnce)
{
    std::set<wxString> wanted;
    for (const Expected& picture : expected)
        wanted.insert(picture.name);
    const std::vector<wxString>& names = PictureNames();
    const std::set<wxString> listed(names.begin(), names.end());
    // The set drops duplicates, so a shorter set means a repeated name. Comparing the sets then
    // catches missing and surplus names alike.
    EXPECT_EQ(names.size(), listed.size()) << "a name is listed twice";
    EXPECT_EQ(wanted, listed);

    // Distinct names give distinct pictures.
    std::set<const char* const*> data;
    // Compares addresses, not pixels: two names leading to the same array would leave the set
    // smaller than the list.
    for (const wxString& name : names)
        data.insert(FindPictureXpm(name));
    EXPECT_EQ(names.size(), data.size());
}

TEST(PicturesTest, MenuAndToolPicturesAreDrawnOnTransparency)
{
    for (const Expected& picture : expected)
    {
        const wxString name = picture.name;
        // The width leaves out the cross, the icon and the splash picture. The selected corners
        // are 16 wide too but have no transparent pixel, so they are skipped by name.
        if (picture.width != 16 || name.Contains("-sel-"))
            continue;
        SCOPED_TRACE(picture.name);
        const wxImage image = Load(name);
        ASSERT_TRUE(image.HasMask());
        int transparent = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                transparent += image.IsTransparent(x, y) ? 1 : 0;
        // Neither a solid block nor blank or a mere speck.
        EXPECT_GT(transparent, 0);
        // More than 16 of the 240 or 256 pixels must be drawn.
        EXPECT_GT(image.GetWidth() * image.GetHeight() - transparent, 16);
    }
}

TEST(PicturesTest, SelectedCornerIsThePlainOneOnRed)
{
    for (const char* corner : corners)
    {
        const wxString plainName = wxString(corner) + "-16.png";
        const wxString selName = wxString(corner) + "-sel-16.png";
        SCOPED_TRACE(selName);
        const wxImage plain = Load(plainName);
        const wxImage sel = Load(selName);
        ASSERT_TRUE(plain.IsOk());
        ASSERT_TRUE(sel.IsOk());
        // The loops below use the plain picture's size to read both images, so the sizes must
        // agree first.
        ASSERT_EQ(plain.GetSize(), sel.GetSize());
        int red = 0;
        for (int y = 0; y < plain.GetHeight(); ++y)
            for (int x = 0; x < plain.GetWidth(); ++x)
            {
                ASSERT_FALSE(sel.IsTransparent(x, y)) << x << "," << y;
                // Where the plain picture is clear the selected one must be pure red; elsewhere
                // the two colours must be equal.
                if (plain.IsTransparent(x, y))
                {
                    ++red;
                    EXPECT_EQ(wxColour(255, 0, 0), wxColour(sel.GetRed(x, y), sel.GetGreen(x, y), sel.GetBlue(x, y)))
                        << x << "," << y;
                }
                else
                {
                    EXPECT_EQ(wxColour(plain.GetRed(x, y), plain.GetGreen(x, y), plain.GetBlue(x, y)),
                              wxColour(sel.GetRed(x, y), sel.GetGreen(x, y), sel.GetBlue(x, y)))
                        << x << "," << y;
                }
            }
        // Without a single clear pixel the comparison would pass for two identical pictures.
        EXPECT_GT(red, 0);
    }
}

TEST(PicturesTest, CornerPictureMarksItsOwnQuarter)
{
    // The filled quarter is the darkest quarter of the picture.
    for (const char* corner : corners)
    {
        SCOPED_TRACE(corner);
        const wxImage image = Load(wxString(corner) + "-16.png");
        ASSERT_TRUE(image.IsOk());
        // Sums the colour values by quarter, indexed by row and column: the pixel at x = 12, y = 3
        // goes to [0][1], the top right. Transparent pixels add nothing, just as black ones do.
        long brightness[2][2] = {};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (!image.IsTransparent(x, y))
                    brightness[y / 8][x / 8] += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
        const wxString name = corner;
        // The expected quarter comes from the name: "bottom-left" gives row 1, column 0.
        const int row = name.StartsWith("bottom") ? 1 : 0;
        const int column = name.EndsWith("right") ? 1 : 0;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
            {
                if (r == row && c == column)
                    continue;
                // Strictly less, so a tie with another quarter fails as well.
                EXPECT_LT(brightness[row][column], brightness[r][c]) << r << "," << c;
            }
    }
}

TEST(PicturesTest, CrossIsABlackXOnTransparency)
{
    // One colour for the strokes and one for the transparent ground.
    EXPECT_EQ(2, Header("cross.xpm").colours);
    const wxImage cross = Load("cross.xpm");
    ASSERT_TRUE(cross.IsOk());
    ASSERT_TRUE(cross.HasMask());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_TRUE(cross.IsTransparent(x, y) || IsBlack(cross, x, y)) << x << "," << y;

    // Both diagonals are drawn; the middles of the edges, where a plus or a box would be, are clear.
    for (int i = 2; i < 8; ++i)
    {
        EXPECT_TRUE(IsBlack(cross, i, i)) << i;
        EXPECT_TRUE(IsBlack(cross, 9 - i, i)) << i;
    }
    // With ten pixels to a side, 4 and 5 are the two in the middle.
    for (int i = 4; i < 6; ++i)
    {
        EXPECT_TRUE(cross.IsTransparent(i, 0));
        EXPECT_TRUE(cross.IsTransparent(i, 9));
        EXPECT_TRUE(cross.IsTransparent(0, i));
        EXPECT_TRUE(cross.IsTransparent(9, i));
    }
}

TEST(PicturesTest, SplashIsOpaqueWithTwoCharactersPerPixel)
{
    EXPECT_EQ(2, Header("Splash.jpg").charsPerPixel);
    const wxImage splash = Load("Splash.jpg");
    ASSERT_TRUE(splash.IsOk());
    // A transparent colour in the XPM data would have given the decoded image a mask.
    EXPECT_FALSE(splash.HasMask());
    EXPECT_FALSE(splash.HasAlpha());
}

TEST(PicturesTest, OtherNamesFindNothing)
{
    // The lookup is exact: a different case, extension, surrounding space or folder must find
    // nothing, even though each of these is close to a real name.
    const char* const unknown[] = {
        "",
        "New.xpm",
        "NEW.XPM",
        "new",
        "new.png",
        " new.xpm",
        "new.xpm ",
        "inlay.ico",
        "INLAY.ico",
        "splash.jpg",
        "Splash.xpm",
        "stock_font-16.xpm",
        "top-left-sel-16.xpm",
        "top-left-sel.png",
        "Cross.xpm",
        "resources/new.xpm",
    };
    for (const char* name : unknown)
        EXPECT_EQ(nullptr, FindPictureXpm(name)) << '"' << name << '"';
    // A name with an embedded NUL must not match on its leading part.
    EXPECT_EQ(nullptr, FindPictureXpm(wxString("new.xpm\0x", 9)));
}

} // namespace

// A background picture named by a label or chosen in the dialog may be anything in
// the file system; opening a FIFO would wait for a writer for ever.
TEST(BackgroundPictureFile, WhatIsNotARegularFileIsRefusedUnopenedWithTheLoadersMessage)
{
    // With the handlers registered, a refusal cannot be put down to a missing JPEG decoder.
    wxInitAllImageHandlers();
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/qb-pictures-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    for (const specialfiles::Kind& kind : specialfiles::Kinds())
    {
        SCOPED_TRACE(kind.what);
        const std::string path = folder + "/" + kind.what + ".jpg";
        if (!kind.make(path))
        {
            // Creating a device node needs privileges, so an ordinary user may skip that kind. For
            // root a failure to make the file is an error.
            ASSERT_NE(0u, geteuid()) << "only a device node may be beyond an ordinary user";
            continue;
        }
        // Has to exist before the load, or an open during it would go unnoticed.
        specialfiles::OpenWatch watch(path);
        CaptureLog log;
        // Starts as a valid image, so that the IsOk check shows the failed load has cleared it.
        wxImage picture(2, 2);
        EXPECT_FALSE(LoadBackgroundPicture(wxString::FromUTF8(path), picture));
        EXPECT_FALSE(picture.IsOk());
        EXPECT_FALSE(watch.Opened());
        EXPECT_NE(wxNOT_FOUND, log.text.Find(wxString::Format("Failed to load image from file \"%s\".",
                                                              wxString::FromUTF8(path))))
            << log.text;
    }
    // Endless devices were refused before; they stay refused.
    for (const char* device : {"/dev/zero", "/dev/urandom"})
    {
        // A fresh log for each device, so that a message from the one before cannot satisfy the
        // check.
        CaptureLog log;
        wxImage picture;
        EXPECT_FALSE(LoadBackgroundPicture(device, picture)) << device;
        EXPECT_FALSE(log.text.empty()) << device;
    }
    wxFileName::Rmdir(wxString::FromUTF8(folder), wxPATH_RMDIR_RECURSIVE);
}

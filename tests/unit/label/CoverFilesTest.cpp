// Where covers are kept and how they are named.

#include "label/CoverFiles.h"

#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <fstream>
#include <iterator>

namespace
{
class CoverFilesTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The pointer is static and is not deleted, so wx starts once and stays initialised until
        // the process ends.
        static wxInitializer* const library = new wxInitializer;
        ASSERT_TRUE(library->IsOk());
    }
};

TEST_F(CoverFilesTest, FolderUnderTheDataHome)
{
    testenv::ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", "/tmp/data-home");
    EXPECT_EQ(DefaultCoversFolder(), "/tmp/data-home/quillbox/covers");
    // A relative path counts as no setting at all, so the fallback below the home folder must
    // match the one for a cleared variable.
    env.Set("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(DefaultCoversFolder(), wxGetHomeDir() + "/.local/share/quillbox/covers");
    env.Clear("XDG_DATA_HOME");
    EXPECT_EQ(DefaultCoversFolder(), wxGetHomeDir() + "/.local/share/quillbox/covers");
}

TEST_F(CoverFilesTest, SavedByNameWithTheExtensionOfItsBytes)
{
    // Neither covers-<pid> nor deep exists yet, so the first save has to create both levels. The
    // process id keeps parallel runs apart.
    const wxString folder = wxString(testing::TempDir()) + "covers-" + std::to_string(getpid()) + "/deep";
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "rest of a jpeg";
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "rest";
    // The RIFF literal needs its explicit length of 16, since it holds three NUL bytes and would
    // otherwise end after five characters.
    struct Case
    {
        const char* name;
        std::string bytes;
        bool saved;
        const char* file;
    } const cases[] = {
        {"1a2b3c4d-0000-4000-8000-00000000000a", jpeg, true, "1a2b3c4d-0000-4000-8000-00000000000a.jpg"},
        {"art-0123456789abcdef", png, true, "art-0123456789abcdef.png"},
        {"1a2b3c4d-0000-4000-8000-00000000000a", "<html>not a picture</html>", false, ""},
        // WebP is no format a background picture is read in: saved, it could never be shown.
        {"art-0123456789abcdef", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), false, ""},
        {"../escape", jpeg, false, ""},
        {"Upper", jpeg, false, ""},
        {"", jpeg, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxString path, error;
        EXPECT_EQ(SaveCoverFile(folder, c.name, c.bytes, &path, &error), c.saved) << error;
        if (!c.saved)
            continue;
        EXPECT_EQ(path, folder + "/" + c.file);
        std::ifstream in(path.utf8_string(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
    }
    EXPECT_NE(CoverNameOfBytes(jpeg), CoverNameOfBytes(png));
    EXPECT_EQ(CoverNameOfBytes(jpeg), CoverNameOfBytes(jpeg));
    // The length matches the art- names in the table, 4 characters of prefix and 16 digits, even
    // for empty input.
    EXPECT_EQ(CoverNameOfBytes("").size(), 20u);
    // GetPath drops the last part, deep, so the whole covers-<pid> folder is removed.
    wxFileName::Rmdir(wxFileName(folder).GetPath(), wxPATH_RMDIR_RECURSIVE);
}
} // namespace

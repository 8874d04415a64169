/*
 * Tests the version block that is embedded in a program file and the class that reads it. Most
 * tests encode a Contents value into bytes, surround it with random filler, write it to a
 * temporary file and load that through VVersionInfo. The first translation in the block selects
 * the string table, and item lookups go to that table. Other tests call the block functions
 * directly on memory, to show that cut or altered blocks are refused. Damaged blocks are made by
 * changing the bytes after encoding.
 */
#include "version/ProgramVersion.h"
#include "version/VersionBlock.h"
#include "version/vversioninfo.h"

#include <gtest/gtest.h>
#include <wx/strconv.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using namespace VersionBlock;

namespace
{

// Random bytes standing in for the rest of an executable file.
Bytes Filler(std::size_t n, unsigned seed)
{
    // The standard fixes the output of this generator for a given seed, so a failure can be
    // repeated with the same bytes.
    std::mt19937 rng(seed);
    Bytes bytes(n);
    for (auto& b : bytes)
        b = static_cast<unsigned char>(rng());
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A block inside a larger file, at an odd offset.
Bytes Embedded(const Bytes& block)
{
    // 4093 is odd, so a reader that looked only at aligned offsets would miss the block.
    return Concat({Filler(4093, 1), block, Filler(517, 2)});
}

// Cuts the common prefix off the table path. UkEnglish gives 080904e4, language first and code
// page second.
std::string Digits(Translation t)
{
    return StringTablePath(t).substr(std::string("\\StringFileInfo\\").size());
}

// A block whose every translation has its own string table, so the items show
// which table was read: ProductVersion is "v" followed by the table's digits.
Contents TablePerTranslation(const std::vector<Translation>& translations)
{
    Contents contents;
    contents.translations = translations;
    for (const Translation& t : translations)
    {
        const std::string digits = Digits(t);
        // The digits are plain ASCII, so copying them one by one into UTF-16 is enough.
        contents.stringTables.push_back(
            StringTable{t, {{"ProductVersion", u"v" + std::u16string(digits.begin(), digits.end())}}});
    }
    return contents;
}

// The one translation listed is also the one the table belongs to. Tests that need a mismatch
// change the result afterwards.
Contents SingleTable(Translation t, std::vector<StringItem> items)
{
    Contents contents;
    contents.translations = {t};
    contents.stringTables = {StringTable{t, std::move(items)}};
    return contents;
}

// Language and code page. In the block each is stored low byte first, so this pair becomes 09 08
// E4 04.
const Translation UkEnglish{0x0809, 0x04E4};
const Translation UsUnicode{0x0409, 0x04B0};

class VersionInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qb-version-XXXXXX").string();
        // mkdtemp replaces the X characters in place, which is why the pattern is a writable
        // string. Only afterwards does it hold the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Writing to an existing name replaces the file, which the loop over bad files makes use of.
    wxString Write(const std::string& name, const Bytes& bytes) const
    {
        const fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing first flushes the buffer, so the check that follows also notices a write that
        // failed late.
        out.close();
        EXPECT_TRUE(out.good()) << path;
        return wxString(path.string());
    }

    fs::path m_dir;
};

TEST_F(VersionInfoTest, ProgramBlockCarriesTheProjectVersionAndItems)
{
    const wxString file = Write("quillbox", Embedded(Encode(ProgramContents())));

    VVersionInfo info;
    ASSERT_TRUE(info.LoadFromFile(file));
    EXPECT_EQ(info.GetItemPrefix(), "\\StringFileInfo\\080904e4\\");
    EXPECT_EQ(info.GetProductVersion(), QB_PRODUCT_VERSION);
    // The version text and the separate numbers are different macros. This keeps them in step when
    // a release changes one of them.
    EXPECT_EQ(info.GetProductVersion(),
              wxString::Format("%d.%d.%d", QB_VERSION_MAJOR, QB_VERSION_MINOR, QB_VERSION_PATCH));
    EXPECT_EQ(info.GetItem("FileVersion"), wxString::Format("%d.%d.%d.%d", QB_VERSION_MAJOR, QB_VERSION_MINOR,
                                                            QB_VERSION_PATCH, QB_VERSION_BUILD));
    EXPECT_EQ(info.GetInternalName(), "Quillbox");
    EXPECT_EQ(info.GetItem("CompanyName"), "Corvantis");
    EXPECT_EQ(info.GetItem("FileDescription"), "Quillbox cassette label designer");

    const wxString copyright = info.GetLegalCopyright();
    EXPECT_TRUE(copyright.StartsWith("Copyright")) << copyright;
    EXPECT_TRUE(copyright.Contains("Corvantis")) << copyright;
    EXPECT_FALSE(copyright.Contains("--")) << copyright; // it goes into XML comments

    // The fixed part carries the same numbers.
    const std::string name = file.ToStdString();
    // The order matters: the size is asked first, the buffer is made that large, and only then is
    // the block copied and queried.
    const std::uint32_t size = GetInfoSize(name);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetInfo(name, size, block.data()));
    FixedInfo fixed;
    ASSERT_TRUE(QueryFixedInfo(block.data(), fixed));
    const std::array<std::uint16_t, 4> expected{QB_VERSION_MAJOR, QB_VERSION_MINOR, QB_VERSION_PATCH,
                                                QB_VERSION_BUILD};
    EXPECT_EQ(fixed.fileVersion, expected);
    EXPECT_EQ(fixed.productVersion, expected);
}

// Every table's ProductVersion spells its own digits, so a read from the wrong table shows as a
// wrong value. With UsUnicode listed before UkEnglish the expected item is v040904b0.
TEST_F(VersionInfoTest, FirstTranslationChoosesThePrefixAndTheItems)
{
    struct Case
    {
        const char* name;
        std::vector<Translation> translations;
        const char* digits;
    };
    const Case cases[] = {
        {"another translation", {UsUnicode}, "040904b0"},
        {"several, first wins", {{0x0407, 0x04E4}, UkEnglish, UsUnicode}, "040704e4"},
        {"program's own listed second", {UsUnicode, UkEnglish}, "040904b0"},
        {"lower-case hex digits", {{0xABCD, 0xFFFF}}, "abcdffff"},
        {"zero-padded", {{0x0000, 0x0001}}, "00000001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString file = Write("program", Embedded(Encode(TablePerTranslation(c.translations))));
        VVersionInfo info;
        ASSERT_TRUE(info.LoadFromFile(file));
        EXPECT_EQ(info.GetItemPrefix(), wxString("\\StringFileInfo\\") + c.digits + "\\");
        EXPECT_EQ(info.GetProductVersion(), wxString("v") + c.digits);
    }
}

TEST_F(VersionInfoTest, FilesWithoutAUsableBlockDoNotLoadAndDropTheOldBlock)
{
    const Bytes good = Encode(ProgramContents());
    const StringItem item{"InternalName", u"Quillbox"};
    const std::string itemPath = StringTablePath(UkEnglish) + "\\InternalName";
    // A well-formed text value: Q in UTF-16, low byte first, followed by a two-byte NUL. Paired
    // with a bad translation table it leaves the table as the only reason for refusal.
    const Record itemRecord{itemPath, ValueType::Text, {'Q', 0, 0, 0}};

    // The string table stays and only the list of translations is emptied, so the item is there
    // but nothing leads to it.
    Contents noTable = SingleTable(UkEnglish, {item});
    noTable.translations.clear();

    Bytes flipped = good;
    // Flips one bit and keeps the length, so the block can only be refused for its content.
    flipped[flipped.size() / 2] ^= 0x20;

    Bytes oversized = good; // claims four bytes more than the file holds
    // Byte 8 is the low byte of the size field. The case that uses this block puts no filler
    // behind it, or the four extra bytes would exist in the file.
    oversized[8] = static_cast<unsigned char>(oversized[8] + 4);

    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"no block", Filler(20000, 3)},
        {"no translation table", Embedded(Encode(noTable))},
        {"empty translation table",
         Embedded(EncodeRecords({{"\\VarFileInfo\\Translation", ValueType::Binary, {}}, itemRecord}))},
        {"half a translation",
         Embedded(EncodeRecords({{"\\VarFileInfo\\Translation", ValueType::Binary, {0x09, 0x08}}, itemRecord}))},
        {"truncated block", Concat({Filler(3001, 4), Bytes(good.begin(), good.begin() + good.size() / 2)})},
        {"changed byte", Embedded(flipped)},
        {"size beyond the end of the file", Concat({Filler(3001, 5), oversized})},
        {"text without its NUL",
         Embedded(EncodeRecords({{"\\VarFileInfo\\Translation", ValueType::Binary, {0x09, 0x08, 0xE4, 0x04}},
                                 {itemPath, ValueType::Text, {'Q', 0}}}))},
        {"text of odd length",
         Embedded(EncodeRecords({{"\\VarFileInfo\\Translation", ValueType::Binary, {0x09, 0x08, 0xE4, 0x04}},
                                 {itemPath, ValueType::Text, {'Q', 0, 0}}}))},
    };

    const wxString goodFile = Write("good", Embedded(good));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString file = Write("bad", c.bytes);
        VVersionInfo info;
        // The good block is loaded first, so the empty results below prove that the failed load
        // dropped it and not merely that nothing was ever there.
        ASSERT_TRUE(info.LoadFromFile(goodFile));
        EXPECT_FALSE(info.LoadFromFile(file));
        EXPECT_EQ(info.GetItemPrefix(), "");
        EXPECT_EQ(info.GetProductVersion(), "");
        EXPECT_EQ(info.GetInternalName(), "");
        EXPECT_EQ(info.GetLegalCopyright(), "");
    }
}

// Covers an empty name, a missing file, a folder and a device that yields no bytes. All four have
// to end in a plain false.
TEST_F(VersionInfoTest, NamesThatAreNotReadableFilesDoNotLoad)
{
    const wxString names[] = {
        "",
        wxString((m_dir / "missing").string()),
        wxString(m_dir.string()),
        "/dev/null",
    };
    for (const wxString& name : names)
    {
        SCOPED_TRACE(name.ToStdString());
        VVersionInfo info;
        EXPECT_FALSE(info.LoadFromFile(name));
        EXPECT_EQ(info.GetProductVersion(), "");
    }
}

TEST_F(VersionInfoTest, EmptyNameKeepsTheLoadedBlock)
{
    VVersionInfo info;
    ASSERT_TRUE(info.LoadFromFile(Write("program", Embedded(Encode(ProgramContents())))));
    // Unlike a file without a usable block, an empty name returns before the loaded block is given
    // up.
    EXPECT_FALSE(info.LoadFromFile(""));
    EXPECT_EQ(info.GetInternalName(), "Quillbox");
}

TEST_F(VersionInfoTest, SecondLoadReplacesTheFirst)
{
    const wxString first = Write("first", Embedded(Encode(SingleTable(
                                              UkEnglish, {{"ProductVersion", u"1.0"}, {"Comments", u"first only"}}))));
    // Has another translation and no Comments item, so a prefix or item left over from the first
    // file would be noticed below.
    const wxString second = Write("second", Embedded(Encode(SingleTable(UsUnicode, {{"ProductVersion", u"2.0"}}))));

    VVersionInfo info;
    ASSERT_TRUE(info.LoadFromFile(first));
    EXPECT_EQ(info.GetProductVersion(), "1.0");
    EXPECT_EQ(info.GetItem("Comments"), "first only");

    ASSERT_TRUE(info.LoadFromFile(second));
    EXPECT_EQ(info.GetItemPrefix(), "\\StringFileInfo\\040904b0\\");
    EXPECT_EQ(info.GetProductVersion(), "2.0");
    EXPECT_EQ(info.GetItem("Comments"), "");
}

TEST_F(VersionInfoTest, ItemLookups)
{
    const wxString file = Write("program", Embedded(Encode(SingleTable(
                                               UkEnglish, {{"ProductVersion", u"7.2"},
                                                           {"Comments", u""},
                                                           {"FileDescription", u"Caf\u00e9 \U0001D11E tapes"}}))));
    VVersionInfo info;
    ASSERT_TRUE(info.LoadFromFile(file));

    struct Case
    {
        const char* item;
        wxString expected;
    };
    // Names match without regard to case. A missing item and an item with empty text both give an
    // empty string, so a caller cannot tell them apart. The last text has a character above
    // U+FFFF, which takes two UTF-16 units in the block.
    const Case cases[] = {
        {"ProductVersion", "7.2"},
        {"productVERSION", "7.2"},
        {"NoSuchItem", ""},
        {"", ""},
        {"Comments", ""},
        {"FileDescription", wxString::FromUTF8("Caf\xC3\xA9 \xF0\x9D\x84\x9E tapes")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(info.GetItem(c.item), c.expected);
    }
}

TEST_F(VersionInfoTest, NothingLoadedGivesEmptyItems)
{
    VVersionInfo info;
    EXPECT_EQ(info.GetItemPrefix(), "");
    EXPECT_EQ(info.GetProductVersion(), "");
    EXPECT_EQ(info.GetItem("InternalName"), "");
}

TEST_F(VersionInfoTest, CreatedByClassName)
{
    // Finds the class by its registered name and returns null if there is none. The caller owns
    // the new object.
    wxObject* object = wxCreateDynamicObject("VVersionInfo");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<VVersionInfo*>(object), nullptr);
    EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxObject)));
    delete object;
}

TEST_F(VersionInfoTest, FalseMarkersBeforeTheBlockAreSkipped)
{
    const Bytes block = Encode(SingleTable(UkEnglish, {{"ProductVersion", u"3.3"}}));
    const Bytes marker(block.begin(), block.begin() + 8);
    // This header claims the full block size, and that many bytes do follow it in the file: the 40
    // here, 9 of filler and the real block. Checking the size alone would accept it, so the
    // content has to be checked as well.
    Bytes lookalike(block.begin(), block.begin() + 40); // a good header with nothing behind it
    // The real block starts at offset 207, after 100, 8, 50, 40 and 9 bytes. The search has to go
    // on after each false start.
    const wxString file =
        Write("program", Concat({Filler(100, 6), marker, Filler(50, 7), lookalike, Filler(9, 8), block}));

    VVersionInfo info;
    ASSERT_TRUE(info.LoadFromFile(file));
    EXPECT_EQ(info.GetProductVersion(), "3.3");
}

TEST_F(VersionInfoTest, TestProgramCarriesNoBlock)
{
    // The test program links the reader and the encoder but not the program's
    // block: nothing in its own code may pass for one.
    VVersionInfo info;
    EXPECT_FALSE(info.LoadFromExecutable(0));
    EXPECT_EQ(info.GetProductVersion(), "");
}

TEST_F(VersionInfoTest, GetInfoNeedsRoomForTheWholeBlock)
{
    const Bytes block = Encode(ProgramContents());
    const std::string file = Write("program", Embedded(block)).ToStdString();

    // The size is that of the block alone, without the filler around it in the file.
    ASSERT_EQ(GetInfoSize(file), block.size());
    std::vector<unsigned char> buffer(block.size(), 0xEE);
    // One byte too few is refused outright.
    EXPECT_FALSE(GetInfo(file, static_cast<std::uint32_t>(block.size() - 1), buffer.data()));
    ASSERT_TRUE(GetInfo(file, static_cast<std::uint32_t>(block.size()), buffer.data()));
    EXPECT_EQ(buffer, block);
}

TEST(VersionBlockTest, QueryValueByPath)
{
    Contents contents = SingleTable(UsUnicode, {{"InternalName", u"Quillbox"}});
    // Listed as a translation but given no string table, which the failing lookup of 080904e4
    // below depends on.
    contents.translations.push_back(UkEnglish);
    contents.fixedInfo = FixedInfo{{1, 2, 3, 4}, {5, 6, 7, 8}};
    const Bytes block = Encode(contents);

    const void* value = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(QueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    // Two translations of four bytes each.
    ASSERT_EQ(length, 8u);
    const Bytes table(static_cast<const unsigned char*>(value), static_cast<const unsigned char*>(value) + 8);
    EXPECT_EQ(table, (Bytes{0x09, 0x04, 0xB0, 0x04, 0x09, 0x08, 0xE4, 0x04}));

    ASSERT_TRUE(QueryValue(block.data(), "\\stringfileinfo\\040904B0\\INTERNALNAME", &value, &length));
    // For text the length counts characters without the NUL: Quillbox has eight, though they fill
    // sixteen bytes.
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(value)), u"Quillbox");

    EXPECT_FALSE(QueryValue(block.data(), "\\StringFileInfo\\080904e4\\InternalName", &value, &length));
    // A path that lacks the last letter must not match as a prefix.
    EXPECT_FALSE(QueryValue(block.data(), "\\StringFileInfo\\040904b0\\InternalNam", &value, &length));
    EXPECT_FALSE(QueryValue(nullptr, "\\VarFileInfo\\Translation", &value, &length));

    FixedInfo fixed;
    ASSERT_TRUE(QueryFixedInfo(block.data(), fixed));
    EXPECT_EQ(fixed.fileVersion, (std::array<std::uint16_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(fixed.productVersion, (std::array<std::uint16_t, 4>{5, 6, 7, 8}));
    // These contents set no fixed part, so there is nothing to return. The temporary block lives
    // until the end of the statement, long enough for the call.
    EXPECT_FALSE(QueryFixedInfo(Encode(SingleTable(UkEnglish, {})).data(), fixed));
}

TEST(VersionBlockTest, EveryTruncationIsRejected)
{
    const Bytes block = Encode(ProgramContents());
    ASSERT_EQ(ValidBlockSize(block.data(), block.size()), block.size());
    // Stops one short of the full size, which was shown to be valid just above. Length 0 is
    // included and must give no block either.
    for (std::size_t n = 0; n < block.size(); ++n)
    {
        EXPECT_EQ(ValidBlockSize(block.data(), n), 0u) << n;
        EXPECT_EQ(FindBlock(block.data(), n, nullptr), nullptr) << n;
    }
}

TEST(VersionBlockTest, EveryChangedByteIsRejected)
{
    const Bytes block = Encode(ProgramContents());
    for (std::size_t i = 0; i < block.size(); ++i)
    {
        // The lowest and the highest bit of the byte. One flipped bit is the smallest change there
        // is, so nothing in the block may go unchecked.
        for (unsigned char bit : {0x01, 0x80})
        {
            // A fresh copy for each try, so exactly one bit differs from the good block.
            Bytes changed = block;
            changed[i] ^= bit;
            EXPECT_EQ(FindBlock(changed.data(), changed.size(), nullptr), nullptr) << i << " " << int(bit);
            // QueryValue has only the block's own size to go by, so it is fed
            // buffers whose size field is intact.
            if (i < 8 || i >= 12)
            {
                // Null result pointers are passed because only the refusal matters here.
                EXPECT_FALSE(QueryValue(changed.data(), "\\VarFileInfo\\Translation", nullptr, nullptr))
                    << i << " " << int(bit);
            }
        }
    }
}

TEST(VersionBlockTest, EncoderRejectsUnaddressableRecords)
{
    // An empty path and one of 70000 characters are both refused by an exception, so no bytes come
    // back that a reader could not address.
    EXPECT_THROW(EncodeRecords({{"", ValueType::Binary, {1}}}), std::length_error);
    EXPECT_THROW(EncodeRecords({{std::string(70000, 'x'), ValueType::Binary, {1}}}), std::length_error);
}

} // namespace

namespace
{
TEST_F(VersionInfoTest, FolderNamedInNonAsciiIsReadUnderTheCLocale)
{
    // Under no locale the GUI program converts file names as Latin-1, which spells "é"
    // as another byte than the folder's name on disk holds.
    wxMBConv* const fileNames = wxConvFileName;
    // This pointer is global to the process, so the change would reach later tests if it were not
    // undone.
    wxConvFileName = &wxConvISO8859_1;
    // Puts the old conversion back when the scope ends, also when a fatal assertion leaves the
    // test early.
    struct Restore
    {
        wxMBConv* conversion;
        ~Restore() { wxConvFileName = conversion; }
    } restore{fileNames};

    // The name on disk holds the two UTF-8 bytes C3 A9, while Latin-1 would spell the same letter
    // as the single byte E9 and miss the folder.
    const fs::path folder = m_dir / "bin \xC3\xA9";
    fs::create_directory(folder);
    const fs::path program = folder / "quillbox";
    {
        // Written through the standard path type, which uses the bytes of the name as they are.
        // The inner block closes the stream before the file is read.
        const Bytes bytes = Embedded(Encode(SingleTable(UkEnglish, {{"ProductVersion", u"5.0.1"}})));
        std::ofstream out(program, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    VVersionInfo info;
    // The name is given as correct Unicode text, so loading succeeds only if the reader turns it
    // into UTF-8 bytes without relying on the conversion set above.
    ASSERT_TRUE(info.LoadFromFile(wxString::FromUTF8(program.string())));
    EXPECT_EQ(info.GetProductVersion(), "5.0.1");
}
} // namespace

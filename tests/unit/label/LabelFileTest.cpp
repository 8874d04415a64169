/*
 * Checks that a label record survives being written as XML and read back, and pins down both the
 * exact bytes written and the rules for reading odd input. Most tests fill a LabelRecord, send it
 * through the fixture's RoundTrip, which writes, saves and reads a real file, and compare the two
 * records. Others hand literal XML to ReadText or open prepared data files. Large rule sets are
 * kept as tables whose rows carry a name, an input and the expected result. wx and its colour
 * table must be set up before a colour name is looked up, which a global environment does ahead of
 * the tests.
 */
#include "label/LabelFile.h"
#include "label/SafeFile.h"
#include "tests/support/SpecialFiles.h"

#include <climits>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/init.h>

namespace
{

// The colour table belongs to wx's GUI library and is made by the application
// object; without one the tests make it, and add the names the program adds.
class WxEnvironment : public ::testing::Environment
{
public:
    // The order matters: wx is initialised first, then the stock lists are made if no colour table
    // exists, and only then can names be added. Adding a name the table already holds replaces its
    // colour, so Green becomes 0,128,0 here and 0,255,0 is left to Lime.
    void SetUp() override
    {
        m_init = std::make_unique<wxInitializer>();
        if (!wxTheColourDatabase)
        {
            wxInitializeStockLists();
            m_ownsStockLists = true;
        }
        const std::pair<const char*, wxColour> programColours[] = {
            {"Maroon", wxColour(128, 0, 0)},   {"Green", wxColour(0, 128, 0)},
            {"Olive", wxColour(128, 128, 0)},  {"Navy", wxColour(0, 0, 128)},
            {"Purple", wxColour(128, 0, 128)}, {"Teal", wxColour(0, 128, 128)},
            {"Lime", wxColour(0, 255, 0)},
        };
        for (const auto& [name, colour] : programColours)
            wxTheColourDatabase->AddColour(name, colour);
    }
    // Stock lists are deleted only if SetUp made them, and before the initializer goes, because
    // they are wx objects and need the library still running.
    void TearDown() override
    {
        if (m_ownsStockLists)
            wxDeleteStockLists();
        m_init.reset();
    }

private:
    std::unique_ptr<wxInitializer> m_init;
    bool m_ownsStockLists = false;
};

// Initialising a namespace-scope constant registers the environment before main runs the tests.
// GoogleTest takes ownership of the pointer and deletes it, so nothing here may.
const ::testing::Environment* const wxEnvironment =
    ::testing::AddGlobalTestEnvironment(new WxEnvironment);

const wxString Version = "4.1.0";
const wxString Notice = wxString::FromUTF8("Copyright © 2024 Corvantis");

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

// Turns a style into one line of text, so that a single comparison covers its fields and a failure
// prints both sides readably. An invalid colour has to be tested before it is asked for its text.
// A field added to FieldStyle must be added here too, or the tests that compare through this
// function will not notice a difference in it.
std::string Describe(const FieldStyle& s)
{
    std::ostringstream out;
    out << Utf8(s.face) << " " << s.pointSize << "pt family=" << s.family << " style=" << s.style
        << " weight=" << s.weight << " underline=" << s.underline << " colour="
        << (s.colour.IsOk() ? Utf8(s.colour.GetAsString(wxC2S_HTML_SYNTAX)) : "invalid")
        << " align=" << s.align;
    return out.str();
}

// Compares texts, styles, picture paths and layout with non-fatal checks, so one run lists each
// difference and not just the first. The excess flag and the list of colour values belong to the
// read result, not to the record, and have to be checked separately.
void ExpectSameRecord(const LabelRecord& expected, const LabelRecord& actual)
{
    for (int e = 0; e < Entry::Count; ++e)
    {
        SCOPED_TRACE("entry " + std::to_string(e));
        EXPECT_EQ(Utf8(expected.text[e]), Utf8(actual.text[e]));
        EXPECT_EQ(Describe(expected.style[e]), Describe(actual.style[e]));
    }
    for (int slot = 0; slot < SlotCount; ++slot)
        EXPECT_EQ(expected.imagePath[slot], actual.imagePath[slot]) << "slot " << slot;
    EXPECT_TRUE(expected.layout == actual.layout) << "layout options";
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Keeps the attributes in document order, so comparing two lists checks the order they were
// written in as well as their names and values. The strings are copied and stay valid after the
// document is gone.
Attributes AttributesOf(const tinyxml2::XMLElement* element)
{
    Attributes list;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
        list.emplace_back(a->Name(), a->Value());
    return list;
}

// For an element Value is its name, for a text or comment node its content. A stray text node
// between the elements therefore shows up in the list and fails the comparison.
std::vector<std::string> ChildNames(const tinyxml2::XMLNode* node)
{
    std::vector<std::string> names;
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling())
        names.push_back(child->Value());
    return names;
}

// The n-th child element (0-based) along a path of names.
const tinyxml2::XMLElement* Find(const tinyxml2::XMLNode& from,
                                 std::initializer_list<std::pair<const char*, int>> path)
{
    const tinyxml2::XMLNode* node = &from;
    // Each step begins at the element the last one found. The index counts only siblings of the
    // given name: {"track", 3} takes the first track and moves on three times. A missing step ends
    // the search with null, so callers that may miss have to check.
    for (const auto& [name, index] : path)
    {
        const tinyxml2::XMLElement* element = node->FirstChildElement(name);
        for (int i = 0; element && i < index; ++i)
            element = element->NextSiblingElement(name);
        if (!element)
            return nullptr;
        node = element;
    }
    return node->ToElement();
}

// Track(doc, "back", "right", 3) is the fourth track of label/details/back/right. The row is
// 0-based, like the rows of Entry.
const tinyxml2::XMLElement* Track(const tinyxml2::XMLDocument& doc, const char* list,
                                  const char* side, int row)
{
    return Find(doc, {{"label", 0}, {"details", 0}, {list, 0}, {side, 0}, {"track", row}});
}

// Owns a fresh folder for one test and removes it with its contents at the end. If the folder
// can't be made the path stays empty, which the fixture checks before the test body runs and which
// keeps the destructor from removing anything.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the name must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/qb-labelfile-XXXXXX";
        if (mkdtemp(name))
            m_path = name;
    }
    ~TempFolder()
    {
        if (!m_path.empty())
            wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }
    const wxString& Path() const { return m_path; }
    wxString File(const wxString& name) const { return m_path + "/" + name; }

private:
    wxString m_path;
};

class LabelFileTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to build paths
    // from an empty folder name.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    // Picture paths are made relative to the folder passed here. It is the same folder RoundTrip
    // saves into, and that is what lets the reader turn them back into the paths of the record.
    std::string Write(const LabelRecord& record)
    {
        wxString error;
        const std::string xml = WriteLabelXml(record, folder.Path(), Version, Notice, &error);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_FALSE(xml.empty());
        return xml;
    }

    // Writes the record to a real file, then reads it back.
    LabelReadResult RoundTrip(const LabelRecord& record, std::string* xml = nullptr)
    {
        const std::string bytes = Write(record);
        if (xml)
            *xml = bytes;
        // The name is the same on each call, so a later round trip in one test replaces the file
        // of the earlier one. The test that moves a label relies on this name as well.
        const wxString path = folder.File("label.lbl");
        wxString error;
        EXPECT_TRUE(SaveFileAtomically(path, bytes, &error)) << error;
        LabelReadResult result = ReadLabelFile(path);
        EXPECT_TRUE(result.ok) << result.error;
        return result;
    }

    // Saves the text as a real file before reading, so relative picture paths in it have a folder
    // to be resolved against. The result is returned unchecked, because some callers expect the
    // read to fail.
    LabelReadResult ReadText(const std::string& text, const wxString& name = "snippet.lbl")
    {
        const wxString path = folder.File(name);
        wxString error;
        EXPECT_TRUE(SaveFileAtomically(path, text, &error)) << error;
        return ReadLabelFile(path);
    }

    TempFolder folder;
};

// Parses the output with tinyxml2 directly, so the checks on what was written don't depend on the
// label reader. Whitespace is preserved, or leading and trailing blanks in texts could not be
// compared. The document owns its elements: a caller that keeps an element pointer must keep the
// returned document too.
std::unique_ptr<tinyxml2::XMLDocument> Parse(const std::string& xml)
{
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    EXPECT_EQ(tinyxml2::XML_SUCCESS, doc->Parse(xml.data(), xml.size())) << doc->ErrorStr();
    return doc;
}

} // namespace

// An empty record still writes title, details and graphics, and each of the four sides with its
// full number of rows, because a row is identified by its position. Flags and the position element
// are left out altogether while they have nothing to say.
TEST_F(LabelFileTest, NewLabelIsTheBareSkeleton)
{
    const LabelRecord record;
    const std::string xml = Write(record);
    const auto doc = Parse(xml);
    const tinyxml2::XMLElement* label = doc->FirstChildElement("label");
    ASSERT_NE(nullptr, label);

    EXPECT_TRUE(AttributesOf(label).empty());
    EXPECT_EQ((std::vector<std::string>{"title", "details", "graphics"}), ChildNames(label));
    EXPECT_TRUE(ChildNames(label->FirstChildElement("title")).empty());
    EXPECT_TRUE(ChildNames(label->FirstChildElement("graphics")).empty());
    const tinyxml2::XMLElement* details = label->FirstChildElement("details");
    EXPECT_EQ((std::vector<std::string>{"front", "back"}), ChildNames(details));
    for (const char* list : {"front", "back"})
    {
        const tinyxml2::XMLElement* element = details->FirstChildElement(list);
        EXPECT_EQ((std::vector<std::string>{"left", "right"}), ChildNames(element));
        for (const char* side : {"left", "right"})
        {
            SCOPED_TRACE(std::string(list) + "/" + side);
            const tinyxml2::XMLElement* sideElement = element->FirstChildElement(side);
            // This is the count constructor: it makes Entry::Rows copies of "track", so one row
            // too many or too few fails.
            EXPECT_EQ(std::vector<std::string>(Entry::Rows, "track"), ChildNames(sideElement));
            for (int row = 0; row < Entry::Rows; ++row)
            {
                const tinyxml2::XMLElement* track = Track(*doc, list, side, row);
                EXPECT_TRUE(AttributesOf(track).empty());
                EXPECT_EQ(nullptr, track->FirstChild());
            }
        }
    }

    const LabelReadResult back = RoundTrip(record);
    EXPECT_FALSE(back.excess);
    EXPECT_TRUE(back.colourValues.empty());
    ExpectSameRecord(record, back.record);
}

TEST_F(LabelFileTest, FileStartsWithDeclarationAndCommentsAndIndentsFourSpaces)
{
    LabelRecord record;
    record.layout.frontHideLine = true;
    record.text[Entry::Title] = "Summer Mix";
    record.style[Entry::Title].pointSize = 12;
    record.style[Entry::Title].weight = wxFONTWEIGHT_BOLD;
    record.text[Entry::Details] = "Chrome C90";
    record.style[Entry::Details].style = wxFONTSTYLE_ITALIC;
    // Left is the alignment that is never written, so the expected details element below has a
    // style but no align. The title's own centred alignment differs from left and does appear,
    // although this test doesn't set it.
    record.style[Entry::Details].align = wxTEXT_ALIGNMENT_LEFT;
    record.text[Entry::FrontLeft(0)] = "First song";
    record.style[Entry::FrontLeft(0)].face = "Times New Roman";
    record.text[Entry::FrontRight(0)] = "Second song";
    record.style[Entry::FrontRight(0)].colour = wxColour(0, 0, 128);
    record.style[Entry::FrontRight(0)].align = wxTEXT_ALIGNMENT_RIGHT;
    // The record holds the full path; the expected text further down has only pictures/front.jpg,
    // since the label is written for this same folder.
    record.imagePath[SlotFront] = folder.File("pictures/front.jpg");
    record.layout.topLeft = true;

    const std::string xml = Write(record);
    const std::string expectedStart =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
        "<!-- Generated by Quillbox V:4.1.0 -->\n"
        "<!-- Copyright \xC2\xA9 2024 Corvantis -->\n"
        "<label FrontHideLine=\"true\">\n"
        "    <title>\n"
        "        <left ptsize=\"12\" weight=\"BOLD\" align=\"CENTRE\">Summer Mix</left>\n"
        "        <right style=\"ITALIC\">Chrome C90</right>\n"
        "    </title>\n"
        "    <details>\n"
        "        <front>\n"
        "            <left>\n"
        "                <track face=\"Times New Roman\">First song</track>\n"
        "                <track/>\n";
    EXPECT_EQ(expectedStart, xml.substr(0, expectedStart.size()));
    EXPECT_NE(std::string::npos,
              xml.find("            <right>\n"
                       "                <track colour=\"NAVY\" align=\"RIGHT\">Second song</track>\n"));
    // Comparing the tail fixes the order details, graphics, position and the line feed after the
    // closing tag. The size is asserted first, because substr with a start beyond the end would
    // throw.
    const std::string expectedEnd = "    </details>\n"
                                    "    <graphics>\n"
                                    "        <front>pictures/front.jpg</front>\n"
                                    "    </graphics>\n"
                                    "    <position top-left=\"true\"/>\n"
                                    "</label>\n";
    ASSERT_GE(xml.size(), expectedEnd.size());
    EXPECT_EQ(expectedEnd, xml.substr(xml.size() - expectedEnd.size()));
}

TEST_F(LabelFileTest, ReadsTheDocumentedExample)
{
    const LabelReadResult result = ReadLabelFile(QB_TEST_DATA "/example.lbl");
    ASSERT_TRUE(result.ok) << result.error;
    const LabelRecord& r = result.record;
    EXPECT_EQ("Summer Mix", r.text[Entry::Title]);
    EXPECT_EQ(12, r.style[Entry::Title].pointSize);
    EXPECT_EQ(wxFONTWEIGHT_BOLD, r.style[Entry::Title].weight);
    EXPECT_EQ(wxTEXT_ALIGNMENT_CENTRE, r.style[Entry::Title].align);
    EXPECT_EQ("Chrome C90", r.text[Entry::Details]);
    EXPECT_EQ(wxFONTSTYLE_ITALIC, r.style[Entry::Details].style);
    EXPECT_EQ(wxTEXT_ALIGNMENT_CENTRE, r.style[Entry::Details].align);
    EXPECT_EQ("First song", r.text[Entry::FrontLeft(0)]);
    EXPECT_EQ("Times New Roman", r.style[Entry::FrontLeft(0)].face);
    EXPECT_EQ("Second song", r.text[Entry::FrontRight(0)]);
    EXPECT_EQ(wxColour(0, 0, 128), r.style[Entry::FrontRight(0)].colour);
    EXPECT_EQ(wxTEXT_ALIGNMENT_RIGHT, r.style[Entry::FrontRight(0)].align);
    EXPECT_TRUE(r.layout.frontHideLine);
    EXPECT_FALSE(r.layout.backHideLine);
    EXPECT_TRUE(r.layout.topLeft);
    // The path is resolved against the folder of the label file, not against the working directory
    // of the test.
    EXPECT_EQ(wxString(QB_TEST_DATA "/pictures/front.jpg"), r.imagePath[SlotFront]);
    // Colour values are collected as spelled in the file, while the style above holds the colour
    // that the name stands for.
    EXPECT_EQ(std::vector<wxString>{"NAVY"}, result.colourValues);
    EXPECT_FALSE(result.excess);
}

namespace
{

// One row of the style table. The change is applied to a fresh default style, the written list is
// what the track element must then carry, and readBack is applied to a copy of the written style
// to get the expected result. A null readBack means the style must come back unchanged.
struct StyleCase
{
    const char* name;
    std::function<void(FieldStyle&)> change;
    Attributes written;
    // What reading gives when it differs from what was written.
    std::function<void(FieldStyle&)> readBack;
};

const StyleCase StyleCases[] = {
    {"default", [](FieldStyle&) {}, {}, nullptr},
    {"every attribute",
     [](FieldStyle& s) {
         // Sets each of the eight fields away from its default, so the expected list fixes the
         // order in which attributes are written. The colour 255,0,0 goes out under its table name
         // RED, not as hex digits.
         s.pointSize = 10;
         s.family = wxFONTFAMILY_ROMAN;
         s.style = wxFONTSTYLE_ITALIC;
         s.underline = true;
         s.weight = wxFONTWEIGHT_BOLD;
         s.face = "Times New Roman";
         s.colour = wxColour(255, 0, 0);
         s.align = wxTEXT_ALIGNMENT_RIGHT;
     },
     {{"ptsize", "10"},
      {"family", "ROMAN"},
      {"style", "ITALIC"},
      {"underline", "true"},
      {"weight", "BOLD"},
      {"face", "Times New Roman"},
      {"colour", "RED"},
      {"align", "RIGHT"}},
     nullptr},
    {"swiss family is never written",
     [](FieldStyle& s) { s.face = "Liberation Sans"; },
     {{"face", "Liberation Sans"}},
     nullptr},
    {"slanted and light",
     [](FieldStyle& s) {
         // Both fields have a third value besides the usual pair: slanted next to normal and
         // italic, light next to normal and bold. They need their own names in the file to come
         // back as themselves.
         s.style = wxFONTSTYLE_SLANT;
         s.weight = wxFONTWEIGHT_LIGHT;
     },
     {{"style", "SLANT"}, {"weight", "LIGHT"}},
     nullptr},
    {"default family and alignment",
     [](FieldStyle& s) {
         // DEFAULT is a value of its own for both fields. What goes unwritten is the swiss family
         // and left alignment, so a default family has to be stated or it would read back as
         // swiss.
         s.family = wxFONTFAMILY_DEFAULT;
         s.align = wxTEXT_ALIGNMENT_DEFAULT;
     },
     {{"family", "DEFAULT"}, {"align", "DEFAULT"}},
     nullptr},
    {"teletype justified",
     [](FieldStyle& s) {
         s.family = wxFONTFAMILY_TELETYPE;
         s.align = wxTEXT_ALIGNMENT_JUSTIFIED;
     },
     {{"family", "TELETYPE"}, {"align", "JUSTIFIED"}},
     nullptr},
    {"other families",
     [](FieldStyle& s) { s.family = wxFONTFAMILY_MAX; },
     {{"family", "MAX"}},
     nullptr},
    {"size zero reads back as the smallest font",
     [](FieldStyle& s) { s.pointSize = 0; },
     {{"ptsize", "0"}},
     [](FieldStyle& s) { s.pointSize = FieldStyle::MinPointSize; }},
    {"negative size keeps its minus sign",
     [](FieldStyle& s) { s.pointSize = -12; },
     {{"ptsize", "-12"}},
     [](FieldStyle& s) { s.pointSize = FieldStyle::MinPointSize; }},
    {"smallest size there is",
     [](FieldStyle& s) { s.pointSize = INT_MIN; },
     {{"ptsize", "-2147483648"}},
     [](FieldStyle& s) { s.pointSize = FieldStyle::MinPointSize; }},
    {"largest font size", [](FieldStyle& s) { s.pointSize = 400; }, {{"ptsize", "400"}}, nullptr},
    {"face Arial in any case reads back as Arial",
     [](FieldStyle& s) { s.face = "ARIAL"; },
     {},
     [](FieldStyle& s) { s.face = "Arial"; }},
    {"colour without a name",
     [](FieldStyle& s) { s.colour = wxColour(18, 52, 86); },
     {{"colour", "#123456"}},
     nullptr},
    {"colour names the program adds",
     [](FieldStyle& s) { s.colour = wxColour(0, 128, 0); },
     {{"colour", "GREEN"}},
     nullptr},
    {"lime replaces the table's green",
     [](FieldStyle& s) { s.colour = wxColour(0, 255, 0); },
     {{"colour", "LIME"}},
     nullptr},
    {"invalid colour reads back black",
     [](FieldStyle& s) { s.colour = wxColour(); },
     {},
     [](FieldStyle& s) { s.colour = wxColour(0, 0, 0); }},
};

} // namespace

TEST_F(LabelFileTest, StyleAttributesFollowTheTableAndReadBack)
{
    for (const StyleCase& c : StyleCases)
    {
        SCOPED_TRACE(c.name);
        LabelRecord record;
        // Row 3 of the back's right side is the last place in the walk through sides and rows that
        // the Track call below has to agree with. A style written to the wrong side or row would
        // leave this track without its attributes.
        const int entry = Entry::BackRight(3);
        record.text[entry] = "styled";
        c.change(record.style[entry]);

        std::string xml;
        const LabelReadResult result = RoundTrip(record, &xml);
        const auto doc = Parse(xml);
        const tinyxml2::XMLElement* track = Track(*doc, "back", "right", 3);
        ASSERT_NE(nullptr, track);
        EXPECT_EQ(c.written, AttributesOf(track));

        // The expectation starts from the style as it was written, and readBack changes only what
        // reading is known to alter. With a point size of 0, for example, only the size becomes
        // MinPointSize and the other fields must still match.
        FieldStyle expected = record.style[entry];
        if (c.readBack)
            c.readBack(expected);
        EXPECT_EQ(Describe(expected), Describe(result.record.style[entry]));
    }
}

// Left alignment is not written, and a missing align means centred for the title but left for a
// track. So a left-aligned title can't be told from a centred one by its absence and comes back
// centred, while right alignment is written and survives.
TEST_F(LabelFileTest, LeftAlignedTitleReadsBackCentredWhileATrackStaysLeft)
{
    LabelRecord record;
    record.text[Entry::Title] = "Title";
    record.style[Entry::Title].align = wxTEXT_ALIGNMENT_LEFT;
    record.text[Entry::Details] = "Details";
    record.style[Entry::Details].align = wxTEXT_ALIGNMENT_RIGHT;
    record.text[Entry::FrontLeft(0)] = "Track";

    std::string xml;
    const LabelReadResult result = RoundTrip(record, &xml);
    const auto doc = Parse(xml);
    EXPECT_TRUE(AttributesOf(Find(*doc, {{"label", 0}, {"title", 0}, {"left", 0}})).empty());
    EXPECT_EQ(wxTEXT_ALIGNMENT_CENTRE, result.record.style[Entry::Title].align);
    EXPECT_EQ(wxTEXT_ALIGNMENT_RIGHT, result.record.style[Entry::Details].align);
    EXPECT_EQ(wxTEXT_ALIGNMENT_LEFT, result.record.style[Entry::FrontLeft(0)].align);
}

// Only the end of the title and details is trimmed: the two leading blanks stay, the blank, tab
// and line feed after the word go. Details of blanks alone become empty, and then no right element
// is written, which the list of title children shows. Tracks are written with their blanks
// untouched.
TEST_F(LabelFileTest, TitleAndDetailsAreTrimmedAtTheEndTracksAreNot)
{
    LabelRecord record;
    record.text[Entry::Title] = "  Word \t\n";
    record.text[Entry::Details] = "   ";
    record.text[Entry::FrontLeft(0)] = "  song ";
    record.text[Entry::FrontLeft(1)] = "   ";
    // Without an attribute there would be no style to lose. The bold weight is seen in the written
    // track and then seen missing after the read.
    record.style[Entry::FrontLeft(1)].weight = wxFONTWEIGHT_BOLD;

    std::string xml;
    const LabelReadResult result = RoundTrip(record, &xml);
    const auto doc = Parse(xml);
    const tinyxml2::XMLElement* title = Find(*doc, {{"label", 0}, {"title", 0}});
    EXPECT_EQ((std::vector<std::string>{"left"}), ChildNames(title));
    EXPECT_STREQ("  Word", title->FirstChildElement("left")->GetText());
    EXPECT_NE(std::string::npos, xml.find("<track>  song </track>"));
    EXPECT_NE(std::string::npos, xml.find("<track weight=\"BOLD\">   </track>"));

    EXPECT_EQ("  Word", result.record.text[Entry::Title]);
    EXPECT_EQ("", result.record.text[Entry::Details]);
    EXPECT_EQ("  song ", result.record.text[Entry::FrontLeft(0)]);
    // The parser drops text of spaces only, and with it the style of that row.
    EXPECT_EQ("", result.record.text[Entry::FrontLeft(1)]);
    EXPECT_EQ(wxFONTWEIGHT_NORMAL, result.record.style[Entry::FrontLeft(1)].weight);
}

TEST_F(LabelFileTest, FlagsAndPositionAreWrittenInOrderAndReadBack)
{
    LabelRecord record;
    record.layout.datLabel = true;
    record.layout.frontHideLine = true;
    record.layout.backHideLine = true;
    record.layout.topLeft = true;
    record.layout.bottomRight = true;
    record.text[Entry::Title] = "x";

    std::string xml;
    const LabelReadResult result = RoundTrip(record, &xml);
    const auto doc = Parse(xml);
    // The list comparison depends on order: DAT comes first, then the two hide flags, whatever
    // order the record was filled in.
    EXPECT_EQ((Attributes{{"DAT", "true"}, {"FrontHideLine", "true"}, {"BackHideLine", "true"}}),
              AttributesOf(doc->FirstChildElement("label")));
    EXPECT_EQ((Attributes{{"top-left", "true"}, {"bottom-right", "true"}}),
              AttributesOf(Find(*doc, {{"label", 0}, {"position", 0}})));
    ExpectSameRecord(record, result.record);

    // Sets one corner at a time on a new record. Comparing the whole layout then shows a corner
    // that is read as another one, which the test above with two corners set could miss.
    for (int corner = 0; corner < 4; ++corner)
    {
        LabelRecord one;
        bool* flags[] = {&one.layout.topLeft, &one.layout.topRight, &one.layout.bottomLeft, &one.layout.bottomRight};
        *flags[corner] = true;
        const LabelReadResult single = RoundTrip(one);
        ExpectSameRecord(one, single.record);
    }
}

// Fills each entry with a different text and style, so that two entries swapped on the way out or
// in can't compare equal. The texts contain the characters XML reserves, both kinds of quotes, and
// UTF-8 sequences of two, three and four bytes.
TEST_F(LabelFileTest, EveryEntryRoundTripsWithTextsThatNeedEscaping)
{
    LabelRecord record;
    for (int e = 0; e < Entry::Count; ++e)
    {
        record.text[e] = wxString::FromUTF8("<&> \"quoted\" 'single' äöü € \xF0\x9F\x8E\xB5 #") +
                         wxString::Format("%d", e);
        FieldStyle& s = record.style[e];
        // The remainders vary the fields at different rates: sizes run through 8 to 12, each third
        // entry is bold and each fourth is underlined, so neighbouring entries differ in more than
        // their text.
        s.pointSize = 8 + e % 5;
        s.weight = e % 3 == 0 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
        s.underline = e % 4 == 0;
        s.colour = wxColour(static_cast<unsigned char>(e * 3), 40, 200);
        s.face = e % 2 ? "Liberation Serif" : wxString::FromUTF8("Schrift äöü");
    }
    record.text[Entry::BackRight(17)] = "last";
    record.layout.fullSheet = true; // text in back rows past 5
    record.imagePath[SlotFrontRight] = folder.File(wxString::FromUTF8("Bild äöü.png"));
    record.imagePath[SlotBackRight] = folder.File("sub/back right.jpg");

    const LabelReadResult result = RoundTrip(record);
    EXPECT_FALSE(result.excess);
    // None of these colours is the default black, since green is 40 and blue 200 throughout. Each
    // entry therefore writes a colour attribute, and the reader must report exactly one value for
    // each.
    EXPECT_EQ(static_cast<std::size_t>(Entry::Count), result.colourValues.size());
    ExpectSameRecord(record, result.record);
}

// XML reads a raw carriage return as a line feed, so a CR that came from "&#13;"
// must be written back as a reference, or each save turns one more into a line feed.
TEST_F(LabelFileTest, CarriageReturnsSurviveAnyNumberOfSaves)
{
    // The references &#13; and &#10; put real CR and LF characters into the texts, at the start,
    // in the middle, at the end, doubled, and on both sides of each other.
    const LabelReadResult first = ReadText("<label><title><left>A&#13;B</left><right>&#13;x&#13;&#10;y</right>"
                                           "</title><details><front><left><track>one&#13;</track>"
                                           "<track>&#13;&#13;two&#10;&#13;</track></left>"
                                           "</front></details></label>");
    ASSERT_TRUE(first.ok) << first.error;
    const struct
    {
        int entry;
        const char* text;
    } expected[] = {
        {Entry::Title, "A\rB"},
        {Entry::Details, "\rx\r\ny"},
        {Entry::FrontLeft(0), "one\r"},
        {Entry::FrontLeft(1), "\r\rtwo\n\r"},
    };
    LabelRecord record = first.record;
    // Checks before it saves: round 0 looks at the first read, rounds 1 and 2 at the result of one
    // and two saves. The record after the third save is covered by the comparison that follows the
    // loop.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(testing::Message() << "after " << round << " saves");
        for (const auto& e : expected)
            EXPECT_EQ(wxString(e.text), record.text[e.entry]) << "entry " << e.entry;
        record = RoundTrip(record).record;
    }
    ExpectSameRecord(first.record, record);
}

// Opening a FIFO for reading waits for a writer for ever; a device may do things
// of its own when opened. Neither is a label, so neither is opened.
TEST_F(LabelFileTest, WhatIsNotARegularFileIsRefusedUnopened)
{
    for (const specialfiles::Kind& kind : specialfiles::Kinds())
    {
        SCOPED_TRACE(kind.what);
        const std::string path = Utf8(folder.File(wxString(kind.what) + ".lbl"));
        // A kind that can't be made is skipped, but only for an ordinary user. For root the
        // assertion fails, so a kind can't go untested there unnoticed.
        if (!kind.make(path))
        {
            ASSERT_NE(0u, geteuid()) << "only a device node may be beyond an ordinary user";
            continue;
        }
        // The watch has to be in place before the reader runs, or it would miss the opening it is
        // there to detect.
        specialfiles::OpenWatch watch(path);
        const LabelReadResult result = ReadLabelFile(wxString::FromUTF8(path));
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_FALSE(watch.Opened());
    }
    for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/null"})
        EXPECT_FALSE(ReadLabelFile(device).ok) << device;
}

TEST_F(LabelFileTest, PicturesAreWrittenRelativeAndFollowAMovedLabel)
{
    LabelRecord record;
    record.imagePath[SlotFront] = folder.File("front.jpg");
    record.imagePath[SlotSpine] = folder.File("pics/spine.png");
    // This picture lies outside the label's folder. It is written as a relative path as well,
    // which the check on the first character shows, and the first read must still restore the
    // absolute path.
    record.imagePath[SlotBack] = "/usr/share/pixmaps/back.png";

    std::string xml;
    const LabelReadResult first = RoundTrip(record, &xml);
    const auto doc = Parse(xml);
    const tinyxml2::XMLElement* graphics = Find(*doc, {{"label", 0}, {"graphics", 0}});
    EXPECT_EQ((std::vector<std::string>{"front", "spine", "back"}), ChildNames(graphics));
    EXPECT_STREQ("front.jpg", graphics->FirstChildElement("front")->GetText());
    EXPECT_STREQ("pics/spine.png", graphics->FirstChildElement("spine")->GetText());
    EXPECT_NE('/', graphics->FirstChildElement("back")->GetText()[0]);
    ExpectSameRecord(record, first.record);

    // Label and pictures moved together into a folder one level deeper.
    const wxString moved = folder.File("moved/deeper");
    // The full flag creates the missing parent folder moved along with deeper; the rename below
    // would fail without its target folder.
    ASSERT_TRUE(wxFileName::Mkdir(moved, 0777, wxPATH_MKDIR_FULL));
    ASSERT_EQ(0, rename(NativeFileName(folder.File("label.lbl")).c_str(),
                        NativeFileName(moved + "/label.lbl").c_str()));
    // No picture file exists in this test, so the paths are worked out from the text in the label
    // and its new folder, not by looking for the files. The outside picture isn't compared again,
    // because its relative path still climbs from the old folder and leads elsewhere from the
    // deeper one.
    const LabelReadResult second = ReadLabelFile(moved + "/label.lbl");
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(moved + "/front.jpg", second.record.imagePath[SlotFront]);
    EXPECT_EQ(moved + "/pics/spine.png", second.record.imagePath[SlotSpine]);
    EXPECT_TRUE(second.record.imagePath[SlotFrontRight].empty());
}

TEST_F(LabelFileTest, VersionTextsThatBreakTheCommentsAreReported)
{
    wxString error;
    EXPECT_TRUE(WriteLabelXml(LabelRecord(), folder.Path(), Version, "a -- b", &error).size() > 0)
        << "two hyphens are accepted inside a comment";
    EXPECT_TRUE(error.empty());

    // The arrow ends the comment early and leaves the rest of the text standing as markup. The
    // writer must then return an empty string together with a message that names the XML error,
    // not a file that can't be read.
    const std::string broken = WriteLabelXml(LabelRecord(), folder.Path(), Version, "x --> <", &error);
    EXPECT_TRUE(broken.empty());
    EXPECT_NE(wxString::npos, error.find("XML_ERROR")) << error;

    // The message of the failure above is still in the variable. Uncleared, it would satisfy the
    // check below even if the second failure reported nothing.
    error.clear();
    const std::string stray = WriteLabelXml(LabelRecord(), folder.Path(), "1 --> 2", Notice, &error);
    EXPECT_TRUE(stray.empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(LabelFileTest, NumbersIgnoreTheLocale)
{
    // The result is copied into a string because setlocale may reuse its buffer on the next call,
    // and the name is needed again at the end.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // Streams follow the C++ global locale and the printf family the C one, so both are switched.
    // German groups digits with a point, which could turn 12000 into 12.000 in the output.
    const std::locale previousCpp = std::locale::global(std::locale("de_DE.UTF-8"));

    LabelRecord record;
    record.text[Entry::FrontLeft(0)] = "ten";
    record.style[Entry::FrontLeft(0)].pointSize = 10;
    record.text[Entry::FrontLeft(1)] = "large";
    record.style[Entry::FrontLeft(1)].pointSize = 12000;
    record.style[Entry::FrontLeft(1)].colour = wxColour(18, 52, 86);
    std::string xml;
    const LabelReadResult result = RoundTrip(record, &xml);

    // The order matters: setting a named C++ global locale sets the C locale too, so the C locale
    // has to be restored last. Both are back before the checks, so a failing one can't leave
    // German number formatting to later tests.
    std::locale::global(previousCpp);
    std::setlocale(LC_ALL, previous.c_str());

    EXPECT_NE(std::string::npos, xml.find("<track ptsize=\"10\">ten</track>"));
    EXPECT_NE(std::string::npos, xml.find("<track ptsize=\"12000\" colour=\"#123456\">large</track>"));
    record.style[Entry::FrontLeft(1)].pointSize = FieldStyle::MaxPointSize; // as every size is read
    ExpectSameRecord(record, result.record);
}

namespace
{

// One row of the reader table: a whole document as text and a function that inspects the result.
// The check is called only after the read has succeeded, so it needn't look at ok itself.
struct ReaderCase
{
    const char* name;
    const char* body; // inside <label ...>, the label start tag included
    std::function<void(const LabelReadResult&)> check;
};

const LabelRecord& R(const LabelReadResult& r)
{
    return r.record;
}

const ReaderCase ReaderCases[] = {
    {"DAT with any value", "<label DAT=\"false\"/>",
     [](const LabelReadResult& r) { EXPECT_TRUE(R(r).layout.datLabel); }},
    {"hide flags exact case", "<label FrontHideLine=\"yes\" BackHideLine=\"True\"/>",
     [](const LabelReadResult& r) {
         // The value yes sets a hide flag just like true, but the comparison is case-sensitive, so
         // True leaves the flag off.
         EXPECT_TRUE(R(r).layout.frontHideLine);
         EXPECT_FALSE(R(r).layout.backHideLine);
     }},
    {"hide flags other values", "<label FrontHideLine=\"TRUE\" BackHideLine=\"true\" dat=\"1\"/>",
     [](const LabelReadResult& r) {
         // Attribute names are matched by case as well: dat is not DAT and sets nothing.
         EXPECT_FALSE(R(r).layout.frontHideLine);
         EXPECT_TRUE(R(r).layout.backHideLine);
         EXPECT_FALSE(R(r).layout.datLabel);
     }},
    {"back right row 7 makes a full sheet",
     "<label><details><back><left/><right><track/><track/><track/><track/><track/><track/>"
     "<track/><track>seven</track></right></back></details></label>",
     [](const LabelReadResult& r) {
         // Seven empty tracks come first, so the text is at index 7. The empty left element still
         // takes the first place, or the right one would be read as the left side.
         EXPECT_TRUE(R(r).layout.fullSheet);
         EXPECT_EQ("seven", R(r).text[Entry::BackRight(7)]);
     }},
    {"back row 6 makes a full sheet",
     "<label><details><back><left><track/><track/><track/><track/><track/><track/>"
     "<track>six</track></left></back></details></label>",
     [](const LabelReadResult& r) { EXPECT_TRUE(R(r).layout.fullSheet); }},
    {"back row 5 does not",
     "<label><details><back><left><track/><track/><track/><track/><track/>"
     "<track>five</track></left><right><track/><track/><track/><track/><track/>"
     "<track>five</track></right></back></details></label>",
     [](const LabelReadResult& r) {
         // Five empty tracks put the text at index 5 on both sides. With the case above this sets
         // the limit: text in back row 5 still fits the normal card, text in row 6 needs the full
         // sheet.
         EXPECT_FALSE(R(r).layout.fullSheet);
         EXPECT_EQ("five", R(r).text[Entry::BackLeft(5)]);
     }},
    {"front row 10 does not",
     "<label><details><front><left><track/><track/><track/><track/><track/><track/><track/>"
     "<track/><track/><track/><track>ten</track></left></front></details></label>",
     [](const LabelReadResult& r) { EXPECT_FALSE(R(r).layout.fullSheet); }},
    {"sides and rows count by position whatever their names",
     "<label><details><front><a><x/><row>one</row><!-- two --><track>three</track></a>"
     "<b><track>right</track></b></front><rear><one/><two><t>back right</t></two></rear>"
     "</details></label>",
     [](const LabelReadResult& r) {
         // Positions count child nodes, not just elements. The first side holds x at 0, row at 1,
         // the comment at 2 and track at 3, so row 2 stays empty and the last text is in row 3.
         // The rear element is read as the back.
         EXPECT_EQ("one", R(r).text[Entry::FrontLeft(1)]);
         EXPECT_EQ("three", R(r).text[Entry::FrontLeft(3)]);
         EXPECT_EQ("right", R(r).text[Entry::FrontRight(0)]);
         EXPECT_EQ("back right", R(r).text[Entry::BackRight(0)]);
         EXPECT_FALSE(r.excess);
     }},
    {"a second front starts again at the left side",
     "<label><details><front><left><track weight=\"BOLD\" colour=\"RED\">A</track>"
     "<track>B</track></left></front><front><left><track style=\"ITALIC\">C</track></left>"
     "</front></details></label>",
     [](const LabelReadResult& r) {
         // The second front writes over the first one instead of replacing it. Row 0 gets the new
         // text and italic but keeps bold and red, which the later track doesn't mention, and row
         // 1 is untouched.
         EXPECT_EQ("C", R(r).text[Entry::FrontLeft(0)]);
         EXPECT_EQ("B", R(r).text[Entry::FrontLeft(1)]);
         const FieldStyle& s = R(r).style[Entry::FrontLeft(0)];
         EXPECT_EQ(wxFONTWEIGHT_BOLD, s.weight);
         EXPECT_EQ(wxFONTSTYLE_ITALIC, s.style);
         EXPECT_EQ(wxColour(255, 0, 0), s.colour);
     }},
    {"title children: left is the title, any other name the details",
     "<label><title><right>D</right><left align=\"RIGHT\">T1</left><other>D2</other>"
     "<left weight=\"bold\">T2</left></title></label>",
     [](const LabelReadResult& r) {
         // When a name occurs more than once the last one wins, so T2 replaces T1 and D2 replaces
         // D.
         EXPECT_EQ("T2", R(r).text[Entry::Title]);
         EXPECT_EQ("D2", R(r).text[Entry::Details]);
         // The second left starts from the first one's font but from centred alignment.
         EXPECT_EQ(wxTEXT_ALIGNMENT_CENTRE, R(r).style[Entry::Title].align);
         EXPECT_EQ(wxFONTWEIGHT_BOLD, R(r).style[Entry::Title].weight);
     }},
    {"title read only when its first child is an element",
     "<label><title>lead<left>T</left><right>D</right></title></label>",
     [](const LabelReadResult& r) {
         // The text in front of the left element is the title's first child, so neither of the two
         // elements after it is read.
         EXPECT_EQ("", R(r).text[Entry::Title]);
         EXPECT_EQ("", R(r).text[Entry::Details]);
     }},
    {"a comment first in the title also stops it",
     "<label><title><!-- c --><left>T</left></title></label>",
     [](const LabelReadResult& r) { EXPECT_EQ("", R(r).text[Entry::Title]); }},
    {"text is the first child only when it is text",
     "<label><title><left>Known <b>and</b> more</left></title><details><front><left>"
     "<track weight=\"BOLD\"><b>inner</b></track></left></front></details></label>",
     [](const LabelReadResult& r) {
         // Reading stops at the first child: the text ends before the b element, with its trailing
         // blank kept because the trimming happens on writing. A track that starts with an element
         // has no text, but its attributes are still applied.
         EXPECT_EQ("Known ", R(r).text[Entry::Title]);
         EXPECT_EQ("", R(r).text[Entry::FrontLeft(0)]);
         EXPECT_EQ(wxFONTWEIGHT_BOLD, R(r).style[Entry::FrontLeft(0)].weight);
     }},
    {"enumerated values in any case",
     "<label><details><front><left><track family=\"roman\" style=\"italic\" underline=\"TRUE\" "
     "weight=\"bold\" colour=\"navy\" align=\"right\">x</track><track family=\"Teletype\" "
     "style=\"slant\" weight=\"Light\" align=\"justified\" colour=\"gray\">y</track>"
     "<track align=\"default\" colour=\"#AbCdEf\" family=\"decorative\">z</track>"
     "</left></front></details></label>",
     [](const LabelReadResult& r) {
         const FieldStyle& x = R(r).style[Entry::FrontLeft(0)];
         EXPECT_EQ(wxFONTFAMILY_ROMAN, x.family);
         EXPECT_EQ(wxFONTSTYLE_ITALIC, x.style);
         EXPECT_TRUE(x.underline);
         EXPECT_EQ(wxFONTWEIGHT_BOLD, x.weight);
         EXPECT_EQ(wxColour(0, 0, 128), x.colour);
         EXPECT_EQ(wxTEXT_ALIGNMENT_RIGHT, x.align);
         const FieldStyle& y = R(r).style[Entry::FrontLeft(1)];
         EXPECT_EQ(wxFONTFAMILY_TELETYPE, y.family);
         EXPECT_EQ(wxFONTSTYLE_SLANT, y.style);
         EXPECT_EQ(wxFONTWEIGHT_LIGHT, y.weight);
         EXPECT_EQ(wxTEXT_ALIGNMENT_JUSTIFIED, y.align);
         EXPECT_EQ(wxColour(128, 128, 128), y.colour);
         const FieldStyle& z = R(r).style[Entry::FrontLeft(2)];
         EXPECT_EQ(wxTEXT_ALIGNMENT_DEFAULT, z.align);
         EXPECT_EQ(wxColour(0xAB, 0xCD, 0xEF), z.colour);
         EXPECT_EQ(wxFONTFAMILY_DECORATIVE, z.family);
         // The spellings are kept as they stand in the file, in document order, even though the
         // lookups above ignore case.
         EXPECT_EQ((std::vector<wxString>{"navy", "gray", "#AbCdEf"}), r.colourValues);
     }},
    {"unknown values fall back as the table says",
     "<label><details><front><left><track ptsize=\"12pt\" family=\"SWISS\" style=\"oblique\" "
     "weight=\"heavy\" underline=\"yes\" face=\"\" colour=\"nonsense\" align=\"LEFT\">a</track>"
     "<track ptsize=\"abc\" family=\"\" style=\"\" weight=\"\" colour=\"#12345\">b</track>"
     "<track ptsize=\" -3\" colour=\"#1234567\">c</track><track ptsize=\"99999999999\" "
     "colour=\"\">d</track></left></front></details></label>",
     [](const LabelReadResult& r) {
         // The digits at the start of 12pt are used and the rest dropped. SWISS is not a family
         // name the reader knows, so it gives the default family, whereas the empty family
         // attribute on the second track leaves the style as it was. The other values of the first
         // track change nothing.
         FieldStyle a;
         a.pointSize = 12;
         a.family = wxFONTFAMILY_DEFAULT;
         EXPECT_EQ(Describe(a), Describe(R(r).style[Entry::FrontLeft(0)]));
         FieldStyle b;
         b.pointSize = FieldStyle::MinPointSize; // "abc" reads as 0
         EXPECT_EQ(Describe(b), Describe(R(r).style[Entry::FrontLeft(1)]));
         // A leading blank is skipped, so this reads as -3 and is raised to the minimum. The
         // fourth track's size is too large for an int and must end at the maximum, not wrap round
         // to some other number.
         EXPECT_EQ(FieldStyle::MinPointSize, R(r).style[Entry::FrontLeft(2)].pointSize);
         EXPECT_EQ(FieldStyle::MaxPointSize, R(r).style[Entry::FrontLeft(3)].pointSize);
         // Values that name no colour are still listed. The empty one on the fourth track is not.
         EXPECT_EQ((std::vector<wxString>{"nonsense", "#12345", "#1234567"}), r.colourValues);
     }},
    {"align LEFT on a track keeps what an earlier element set",
     "<label><details><front><left><track align=\"RIGHT\">a</track></left></front>"
     "<front><left><track align=\"LEFT\">b</track></left></front></details></label>",
     [](const LabelReadResult& r) {
         // LEFT is treated as if the attribute weren't there, so it can't undo the RIGHT that the
         // earlier track set for this row.
         EXPECT_EQ(wxTEXT_ALIGNMENT_RIGHT, R(r).style[Entry::FrontLeft(0)].align);
     }},
    {"position attributes by exact name whatever their value",
     "<label><position top-right=\"no\" bottom-left=\"\" Top-Left=\"true\" centre=\"true\"/>"
     "</label>",
     [](const LabelReadResult& r) {
         // The attribute being there is enough, so even no and an empty value switch a corner on.
         // Top-Left differs in case and centre is no corner, and both are passed over.
         EXPECT_FALSE(R(r).layout.topLeft);
         EXPECT_TRUE(R(r).layout.topRight);
         EXPECT_TRUE(R(r).layout.bottomLeft);
         EXPECT_FALSE(R(r).layout.bottomRight);
     }},
    {"graphics paths", "<label><graphics><front>pics/a.jpg</front><spine>/abs/b.png</spine>"
                       "<back></back><Back-Right>c.jpg</Back-Right><back-right>../d.jpg</back-right>"
                       "</graphics></label>",
     [](const LabelReadResult& r) {
         // A relative path is joined to the label's folder and comes back absolute, an absolute
         // one stays as it is, and an empty element leaves the slot empty. The path with two dots
         // is resolved, so none are left in the result.
         EXPECT_TRUE(R(r).imagePath[SlotFront].EndsWith("/pics/a.jpg"));
         EXPECT_TRUE(wxFileName(R(r).imagePath[SlotFront]).IsAbsolute());
         EXPECT_EQ("/abs/b.png", R(r).imagePath[SlotSpine]);
         EXPECT_EQ("", R(r).imagePath[SlotBack]);
         EXPECT_EQ("", R(r).imagePath[SlotFrontRight]);
         EXPECT_FALSE(R(r).imagePath[SlotBackRight].Contains(".."));
         EXPECT_TRUE(R(r).imagePath[SlotBackRight].EndsWith("/d.jpg"));
     }},
    {"everything missing", "<label/>",
     [](const LabelReadResult& r) { ExpectSameRecord(LabelRecord(), R(r)); }},
};

} // namespace

TEST_F(LabelFileTest, ReaderRules)
{
    for (const ReaderCase& c : ReaderCases)
    {
        SCOPED_TRACE(c.name);
        const LabelReadResult result = ReadText(c.body);
        // A document that can't be read ends the whole test here, since the checks assume a
        // successful read. A failed expectation inside a check doesn't, and the following rows
        // still run.
        ASSERT_TRUE(result.ok) << result.error;
        c.check(result);
    }
}

// The options of fitting, cropping and the footer follow the older ones on the label
// element, each only when it differs from its default: the footer as "false".
TEST_F(LabelFileTest, CardOptionsAreWrittenOnlyWhenTheyDifferFromTheDefault)
{
    LabelRecord plain;
    std::string xml;
    ExpectSameRecord(plain, RoundTrip(plain, &xml).record);
    EXPECT_EQ(Attributes{}, AttributesOf(Parse(xml)->FirstChildElement("label")));

    LabelRecord record;
    record.layout.datLabel = true;
    record.layout.fitEntries = true;
    record.layout.cropPictures = true;
    // The footer is the one option here that is on by default, so switching it off is the
    // difference that has to be written.
    record.layout.footer = false;
    const LabelReadResult result = RoundTrip(record, &xml);
    // The parsed document is a temporary that lives until the end of this statement. That is long
    // enough, because AttributesOf returns copies of the strings.
    EXPECT_EQ((Attributes{{"DAT", "true"}, {"FitEntries", "true"}, {"CropPictures", "true"}, {"Footer", "false"}}),
              AttributesOf(Parse(xml)->FirstChildElement("label")));
    ExpectSameRecord(record, result.record);

    LabelRecord footerOnly;
    footerOnly.layout.footer = false;
    EXPECT_TRUE(RoundTrip(footerOnly, &xml).record.layout == footerOnly.layout);
    EXPECT_EQ((Attributes{{"Footer", "false"}}), AttributesOf(Parse(xml)->FirstChildElement("label")));
}

// Every option is written as "true", the footer as "false". The two hide-line flags, the
// fitting and the cropping are set by "true" or "yes" alone; DAT and the sheet positions
// by the attribute being there, whatever its value; the footer is left off by "false" alone.
TEST_F(LabelFileTest, OptionsAreReadByTheirOwnRule)
{
    enum Rule
    {
        TrueOrYes,
        Presence,
        UnlessFalse
    };
    const struct
    {
        const char* value;
        bool trueOrYes;
    } values[] = {{"true", true}, {"yes", true}, {"false", false}, {"no", false},
                  {"", false},    {"True", false}, {"1", false}};
    const struct
    {
        const char* element; // null: the label element itself
        const char* attribute;
        // A pointer to member lets each row name the option it is about, so one loop can set the
        // expected value for whichever field that is.
        bool LayoutOptions::*member;
        Rule rule;
    } options[] = {{nullptr, "DAT", &LayoutOptions::datLabel, Presence},
                   {nullptr, "FrontHideLine", &LayoutOptions::frontHideLine, TrueOrYes},
                   {nullptr, "BackHideLine", &LayoutOptions::backHideLine, TrueOrYes},
                   {"position", "top-left", &LayoutOptions::topLeft, Presence},
                   {"position", "bottom-right", &LayoutOptions::bottomRight, Presence},
                   {nullptr, "FitEntries", &LayoutOptions::fitEntries, TrueOrYes},
                   {nullptr, "CropPictures", &LayoutOptions::cropPictures, TrueOrYes},
                   {nullptr, "Footer", &LayoutOptions::footer, UnlessFalse}};
    // Pairs each of the eight options with each of the seven values, 56 documents in all.
    for (const auto& option : options)
        for (const auto& v : values)
        {
            const std::string attribute = std::string(option.attribute) + "=\"" + v.value + "\"";
            SCOPED_TRACE(attribute);
            // Without an element name the attribute goes on the label itself, as in <label
            // DAT="no"/>. Otherwise it goes on a child, as in <label><position
            // top-left="no"/></label>.
            const LabelReadResult result =
                ReadText(option.element ? "<label><" + std::string(option.element) + " " + attribute + "/></label>"
                                        : "<label " + attribute + "/>");
            ASSERT_TRUE(result.ok) << result.error;
            // Starts from the defaults and changes one field. Comparing the whole layout then also
            // catches an attribute that switches some other option.
            LayoutOptions expected;
            switch (option.rule)
            {
            case Presence:
                expected.*option.member = true;
                break;
            case TrueOrYes:
                expected.*option.member = v.trueOrYes;
                break;
            case UnlessFalse:
                // The footer stays on for no, 1 and the empty value. Only the exact word false
                // turns it off.
                expected.*option.member = std::string(v.value) != "false";
                break;
            }
            EXPECT_TRUE(expected == result.record.layout);
        }
}

// A size from the file is held to the sizes fonts are made at, so that the renderer's
// one point smaller cannot overflow.
TEST_F(LabelFileTest, PointSizesAreHeldToTheFontSizes)
{
    // The outermost values don't fit a 32-bit int, so the conversion has to stop at the limits and
    // not wrap. At the edges, 0 is raised while 1 is kept, and 400 is kept while 401 is held to
    // the maximum.
    const struct
    {
        const char* ptsize;
        int read;
    } cases[] = {{"-99999999999", FieldStyle::MinPointSize},
                 {"-2147483648", FieldStyle::MinPointSize},
                 {"-5", FieldStyle::MinPointSize},
                 {"0", FieldStyle::MinPointSize},
                 {"1", 1},
                 {"12", 12},
                 {"400", 400},
                 {"401", FieldStyle::MaxPointSize},
                 {"99999999999", FieldStyle::MaxPointSize}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ptsize);
        const LabelReadResult result = ReadText(std::string("<label><title><left ptsize=\"") + c.ptsize +
                                                "\">T</left></title></label>");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(c.read, result.record.style[Entry::Title].pointSize);
    }
}

// A colour that is not exactly "#rrggbb" or a name of the table is ignored: the entry
// keeps the colour an earlier element gave it.
TEST_F(LabelFileTest, ColoursWithTrailingCharactersAreIgnored)
{
    // Blue is given by a first left element and is neither the default black nor a colour any row
    // asks for. An ignored value therefore shows as blue, and a fall back to the default would be
    // noticed.
    const wxColour blue(0, 0, 255);
    const struct
    {
        const char* colour;
        wxColour read;
    } cases[] = {{"#ff0000", wxColour(255, 0, 0)}, {"#FF0000", wxColour(255, 0, 0)}, {"RED", wxColour(255, 0, 0)},
                 {"#ff0000junk", blue},           {"#ff0000 ", blue},              {"#ff00000", blue},
                 {"#ff00", blue},                 {"RED junk", blue},              {" RED", blue}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.colour);
        const LabelReadResult result =
            ReadText(std::string("<label><title><left colour=\"#0000ff\">T</left><left colour=\"") + c.colour +
                     "\">T</left></title></label>");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(c.read, result.record.style[Entry::Title].colour);
        // The second value is reported even when it was ignored, with its trailing or leading
        // characters intact.
        EXPECT_EQ((std::vector<wxString>{"#0000ff", c.colour}), result.colourValues);
    }
}

namespace
{

// Builds a left element whose tracks hold t0, t1 and so on, so a text tells which row it came
// from. Side(3, true) gives t0, t1 and an empty third track: the last one keeps its place but
// loses its text.
std::string Side(int tracks, bool lastEmpty)
{
    std::string side = "<left>";
    for (int i = 0; i < tracks; ++i)
        side += lastEmpty && i == tracks - 1 ? "<track/>" : "<track>t" + std::to_string(i) + "</track>";
    return side + "</left>";
}

} // namespace

TEST_F(LabelFileTest, ExcessRowsAndSidesAreDroppedAndReported)
{
    // Rows 0 to 17 are kept. With 19 tracks the text t18 has no row and counts as excess, while an
    // empty nineteenth track loses nothing and isn't reported. A third side follows the same rule:
    // it is dropped either way, but only its text raises the flag.
    const struct
    {
        const char* name;
        std::string body;
        bool excess;
        int frontLeftRows; // rows of front left that hold text
    } cases[] = {
        {"19 tracks", Side(19, false), true, 18},
        {"19 tracks, the last empty", Side(19, true), false, 18},
        {"1000 tracks", Side(1000, false), true, 18},
        {"third side", Side(2, false) + "<right/>" + Side(1, false), true, 2},
        {"third side without text", Side(2, false) + "<right/><left><track/></left>", false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LabelReadResult result =
            ReadText("<label><details><front>" + c.body + "</front></details></label>");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(c.excess, result.excess);
        // Walks through all rows, so the ones beyond the expected count are checked to be empty
        // and the others to hold their own number.
        for (int row = 0; row < Entry::Rows; ++row)
            EXPECT_EQ(row < c.frontLeftRows ? wxString::Format("t%d", row) : wxString(),
                      result.record.text[Entry::FrontLeft(row)]);
        // The third side's text must not end up on the right side, which is empty in all of these
        // documents.
        EXPECT_TRUE(result.record.text[Entry::FrontRight(0)].empty());
    }
}

TEST_F(LabelFileTest, BadFilesFailCleanlyOrReadWhatTheyCan)
{
    // The data files cover two outcomes. A file that can't be read as a label gives an error and
    // an empty title; one that can be read in part succeeds. Bytes that are no valid UTF-8 are
    // each replaced by U+FFFD, written here as EF BF BD, so one stands after Caf and two more
    // after the blank.
    const struct
    {
        const char* file;
        bool ok;
        const char* title;
    } cases[] = {
        {"empty.lbl", false, ""},
        {"truncated.lbl", false, ""},
        {"binary.lbl", false, ""},
        {"plain_text.lbl", false, ""},
        {"wrong_root.lbl", false, ""},
        {"missing.lbl", false, ""},
        {"bom.lbl", true, "With BOM"},
        {"invalid_utf8.lbl", true, "Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"unknown_content.lbl", true, "Known "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const LabelReadResult result = ReadLabelFile(wxString(QB_TEST_DATA "/") + c.file);
        EXPECT_EQ(c.ok, result.ok) << result.error;
        // A message has to be present exactly when the read failed, so a caller may rely on either
        // the flag or the text.
        EXPECT_EQ(c.ok, result.error.empty()) << result.error;
        EXPECT_EQ(wxString::FromUTF8(c.title), result.record.text[Entry::Title]);
    }

    const LabelReadResult invalid = ReadLabelFile(QB_TEST_DATA "/invalid_utf8.lbl");
    // Replacing the broken bytes in the title must not disturb the valid multi-byte characters
    // elsewhere in the same file.
    EXPECT_EQ(wxString::FromUTF8("Straße"), invalid.record.text[Entry::Details]);

    const LabelReadResult unknown = ReadLabelFile(QB_TEST_DATA "/unknown_content.lbl");
    EXPECT_EQ("A & B", unknown.record.text[Entry::FrontLeft(0)]);
    EXPECT_EQ(wxColour(0, 128, 128), unknown.record.style[Entry::FrontLeft(0)].colour);
    EXPECT_EQ(11, unknown.record.style[Entry::Title].pointSize);
    EXPECT_TRUE(unknown.record.layout.datLabel) << "DAT=\"\" is a DAT label";
    EXPECT_TRUE(unknown.record.layout.topRight);
    EXPECT_TRUE(unknown.record.imagePath[SlotFront].empty());

    EXPECT_FALSE(ReadLabelFile(QB_TEST_DATA).ok) << "a folder";
}

TEST_F(LabelFileTest, HostileFilesAreRefusedWithoutHangingOrExhaustingMemory)
{
    // The parser goes one call deeper for each nested element, so without a depth limit input like
    // this could use up the stack. The elements are left unclosed as well.
    std::string deep = "<label><title>";
    for (int i = 0; i < 20000; ++i)
        deep += "<x>";
    EXPECT_FALSE(ReadText(deep, "deep.lbl").ok);

    // The parser's duplicate check is quadratic: 200000 attributes on one element
    // take minutes. Small enough here to parse quickly should the guard fail.
    std::string attributes = "<label><title><left";
    for (int i = 0; i < 5000; ++i)
        attributes += " a" + std::to_string(i) + "='1'";
    attributes += ">T</left></title></label>";
    const LabelReadResult many = ReadText(attributes, "attributes.lbl");
    EXPECT_FALSE(many.ok);
    // The exact message shows that the attribute count turned the file away, and not some
    // complaint from the parser.
    EXPECT_EQ("The file has far more attributes than a label.", many.error);

    // Many attributes hidden in comments, CDATA and quoted values are not counted.
    std::string hidden = "<label><!--";
    for (int i = 0; i < 5000; ++i)
        hidden += " a=1";
    // The comment is closed here, and the second run of 5000 equals signs goes into the quoted
    // face value. The document has a single real attribute, so a count that looked only for equals
    // signs would wrongly refuse it.
    hidden += "--><title><left face=\"";
    for (int i = 0; i < 5000; ++i)
        hidden += "=";
    hidden += "\">T</left></title></label>";
    const LabelReadResult readable = ReadText(hidden, "hidden.lbl");
    EXPECT_TRUE(readable.ok) << readable.error;

    // A sparse 100 MB file costs no disk space and must be refused unread.
    const wxString huge = folder.File("huge.lbl");
    {
        const int fd = open(NativeFileName(huge).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate extends the new, empty file to its full length without writing data. The
        // descriptor is closed before the reader opens the file by name.
        ASSERT_EQ(0, ftruncate(fd, 100 * 1024 * 1024));
        close(fd);
    }
    EXPECT_FALSE(ReadLabelFile(huge).ok);

    // One byte over the limit, handed straight to the XML reader. The limit has to hold there too,
    // not only where a file's size is looked at.
    const std::string tooLong(MaxLabelFileSize + 1, ' ');
    EXPECT_FALSE(ReadLabelXml(tooLong.data(), tooLong.size(), folder.Path()).ok);
    // A null pointer with length 0 is a valid call and must be answered like an empty file, with a
    // failed result.
    EXPECT_FALSE(ReadLabelXml(nullptr, 0, folder.Path()).ok);
}

#include "label/LabelFile.h"

#include "label/SafeFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <tinyxml2.h>
#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace
{

// Element names of the picture slots, in ImageSlot order.
const char* const SlotNames[SlotCount] = {"front", "front-right", "spine", "back", "back-right"};

// Pairs an enum value with its word in the file. The value is a plain int so that one type serves
// several wx enums; ReadStyleAttributes casts it back.
struct NamedValue
{
    int value;
    const char* name;
};

// Swiss, the default family of FieldStyle, is not listed: NameOf then gives null, no attribute is
// written, and the reader keeps the default. The normal style, the normal weight and left
// alignment are absent from the tables below in the same way.
const NamedValue Families[] = {
    {wxFONTFAMILY_DEFAULT, "DEFAULT"}, {wxFONTFAMILY_DECORATIVE, "DECORATIVE"},
    {wxFONTFAMILY_ROMAN, "ROMAN"},     {wxFONTFAMILY_SCRIPT, "SCRIPT"},
    {wxFONTFAMILY_MODERN, "MODERN"},   {wxFONTFAMILY_TELETYPE, "TELETYPE"},
    {wxFONTFAMILY_MAX, "MAX"},
};
const NamedValue Styles[] = {{wxFONTSTYLE_ITALIC, "ITALIC"}, {wxFONTSTYLE_SLANT, "SLANT"}};
const NamedValue Weights[] = {{wxFONTWEIGHT_LIGHT, "LIGHT"}, {wxFONTWEIGHT_BOLD, "BOLD"}};
const NamedValue Alignments[] = {
    {wxTEXT_ALIGNMENT_DEFAULT, "DEFAULT"},
    {wxTEXT_ALIGNMENT_CENTRE, "CENTRE"},
    {wxTEXT_ALIGNMENT_RIGHT, "RIGHT"},
    {wxTEXT_ALIGNMENT_JUSTIFIED, "JUSTIFIED"},
};

// The word for a value, or null when the table has none, which the writer takes as a sign to leave
// the attribute out. The array is passed by reference so that its length is deduced.
template <std::size_t N> const char* NameOf(const NamedValue (&table)[N], int value)
{
    for (const NamedValue& entry : table)
        if (entry.value == value)
            return entry.name;
    return nullptr;
}

// ASCII only: the file's enumerated values are English words, and the C
// library's case folding would follow the user's locale.
bool SameNoCase(const char* a, const char* b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b))
            return false;
    // The loop ends with the shorter string, so both must have ended here: "BOLD" against "BOLDER"
    // compares a terminator with 'E' and fails.
    return *a == *b;
}

// The reverse of NameOf, ignoring ASCII case. Null means an unknown word, and each caller decides
// what that stands for.
template <std::size_t N> const NamedValue* FindNamed(const NamedValue (&table)[N], const char* name)
{
    for (const NamedValue& entry : table)
        if (SameNoCase(entry.name, name))
            return &entry;
    return nullptr;
}

std::string Utf8(const wxString& text)
{
    // Keeps the converted buffer alive while its bytes are copied; the pointer from data() is
    // valid no longer than the buffer.
    const auto utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// wx turns invalid UTF-8 into an empty string; keep the readable part and mark
// each bad byte with U+FFFD instead.
wxString FromUtf8Lossy(const char* text)
{
    const std::size_t size = std::strlen(text);
    wxString result = wxString::FromUTF8(text, size);
    // An empty result from empty input is no error; an empty result from anything else means that
    // the bytes were not valid UTF-8.
    if (!result.empty() || size == 0)
        return result;
    for (std::size_t i = 0; i < size;)
    {
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass for
        // ASCII in the test below.
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The sequence length that the lead byte promises; 0 marks a continuation byte with no
        // lead. The bytes 41 80 42 thus become "A", U+FFFD, "B".
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const wxString one = length && i + length <= size ? wxString::FromUTF8(text + i, length)
                                                           : wxString();
        if (one.empty())
        {
            // Moves on by one byte, not by the promised length, so that a good character after a
            // broken sequence survives: E2 41 gives U+FFFD and then "A".
            result += wxUniChar(0xFFFD);
            ++i;
        }
        else
        {
            result += one;
            i += length;
        }
    }
    return result;
}

// Written without the locale: a German locale must not turn 1000 into "1.000".
std::string IntegerText(int value)
{
    // Enough for any 32-bit int, whose longest text, "-2147483648", has 11 characters. to_chars
    // adds no terminator, so the string is cut at end.ptr.
    char buffer[16];
    const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end.ptr);
}

// The leading decimal integer, as atoi would read it but saturating; 0 when none.
int LeadingInteger(const char* text)
{
    // Skips the characters that isspace accepts in the C locale, without asking the current one.
    while (*text == ' ' || (*text >= '\t' && *text <= '\r'))
        ++text;
    // from_chars takes a minus sign but no plus.
    if (*text == '+' && text[1] >= '0' && text[1] <= '9')
        ++text;
    int value = 0;
    // Stops at the first character that is no digit, so "12pt" gives 12.
    const std::from_chars_result end = std::from_chars(text, text + std::strlen(text), value);
    // from_chars leaves the value alone on overflow, so the sign has to come from the text:
    // "-99999999999" becomes INT_MIN.
    if (end.ec == std::errc::result_out_of_range)
        return *text == '-' ? INT_MIN : INT_MAX;
    return end.ec == std::errc() ? value : 0;
}

// The value of one hex digit, or -1 for any other character, the terminating zero included;
// ParseColour relies on that to stop in time.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "#rrggbb" in either case, or a name of the colour table; invalid otherwise.
wxColour ParseColour(const char* value)
{
    if (value[0] == '#')
    {
        int digits[6];
        // A short value such as "#12" fails at its terminator, so nothing behind the end of the
        // string is read.
        for (int i = 0; i < 6; ++i)
            if ((digits[i] = HexDigit(value[i + 1])) < 0)
                return wxColour();
        // Six digits and no more: "#1234567" is refused.
        if (value[7] != '\0')
            return wxColour();
        // Two digits make one channel: "#0080ff" gives 0, 8 * 16 + 0 = 128 and 15 * 16 + 15 = 255.
        return wxColour(static_cast<unsigned char>(digits[0] * 16 + digits[1]),
                        static_cast<unsigned char>(digits[2] * 16 + digits[3]),
                        static_cast<unsigned char>(digits[4] * 16 + digits[5]));
    }
    return wxTheColourDatabase ? wxTheColourDatabase->Find(FromUtf8Lossy(value)) : wxColour();
}

// Prefers the name in the colour table and falls back to "#rrggbb"; ParseColour takes both forms.
wxString ColourText(const wxColour& colour)
{
    const wxString name = wxTheColourDatabase ? wxTheColourDatabase->FindName(colour) : wxString();
    if (!name.empty())
        return name;
    return wxString::Format("#%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
}

// ---- Reading ----

// TinyXML-2 compares every attribute with all earlier ones of its element, so
// one element with a hundred thousand attributes takes minutes. Estimate that
// work with the parser's own tokens (comments, CDATA, declarations, quoted
// values) and refuse a file far beyond any label before parsing it.
constexpr std::size_t MaxAttributeWork = std::size_t(1) << 22;

// The position just behind the next marker, or end when there is none, so an unclosed comment or
// CDATA section finishes the scan.
const char* SkipPast(const char* p, const char* end, const char* marker)
{
    const std::size_t length = std::strlen(marker);
    const char* found = std::search(p, end, marker, marker + length);
    return found == end ? end : found + length;
}

bool StartsWith(const char* p, const char* end, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    // The length is compared first, so that memcmp does not run past the end of the data.
    return static_cast<std::size_t>(end - p) >= length && std::memcmp(p, prefix, length) == 0;
}

// Adds up the square of each tag's attribute count as a measure of the parser's comparisons. It
// needs no well-formed input and stays within the given range.
std::size_t AttributeWork(const char* p, const char* end)
{
    std::size_t work = 0;
    while ((p = std::find(p, end, '<')) != end)
    {
        // Comments and CDATA sections also begin with "<!", so they are tested before it;
        // otherwise they would end at the first ">" inside them and their text would be scanned as
        // tags.
        if (StartsWith(p, end, "<!--"))
            p = SkipPast(p + 4, end, "-->");
        else if (StartsWith(p, end, "<![CDATA["))
            p = SkipPast(p + 9, end, "]]>");
        else if (StartsWith(p, end, "<?"))
            p = SkipPast(p + 2, end, "?>");
        else if (StartsWith(p, end, "<!"))
            p = SkipPast(p + 2, end, ">");
        else
        {
            std::size_t attributes = 0;
            // Counts the equals signs up to the closing ">". Quoted values are jumped over whole,
            // so a ">" or "=" inside one neither ends the tag nor counts.
            for (++p; p != end && *p != '>'; ++p)
            {
                // With no closing quote p is already at end, and the break keeps the loop's ++p
                // from stepping beyond it.
                if (*p == '=')
                    ++attributes;
                else if ((*p == '"' || *p == '\'') && (p = std::find(p + 1, end, *p)) == end)
                    break;
            }
            // The limit is 2048 squared: one tag with 2048 attributes still passes, one with 2049
            // does not. Many small tags add little: 1000 tags of 8 attributes make 64,000.
            work += attributes * attributes;
            if (work > MaxAttributeWork)
                break;
        }
    }
    return work;
}

// The text of a node is its first child when that is a text node.
wxString NodeText(const XMLNode& node)
{
    const XMLNode* first = node.FirstChild();
    return first && first->ToText() ? FromUtf8Lossy(first->Value()) : wxString();
}

// A later element for the same entry starts from what the earlier one set, except
// that the title and details fall back to centred alignment.
void ApplyStyle(const XMLElement& element, int entry, LabelReadResult& result)
{
    FieldStyle style = result.record.style[entry];
    // ReadStyleAttributes leaves the alignment alone when there is no align attribute, so it is
    // reset beforehand. If a first "left" element sets RIGHT and a second sets nothing, the title
    // ends up centred but keeps the first one's typeface.
    if (Entry::IsHeader(entry))
        style.align = wxTEXT_ALIGNMENT_CENTRE;
    ReadStyleAttributes(element, style, &result.colourValues);
    result.record.style[entry] = style;
}

// Read only when the first child of title is an element: "left" is the title,
// any other name the details.
void ReadTitle(const XMLElement* title, LabelReadResult& result)
{
    const XMLNode* first = title ? title->FirstChild() : nullptr;
    if (!first || !first->ToElement())
        return;
    for (const XMLElement* element = first->ToElement(); element;
         element = element->NextSiblingElement())
    {
        const int entry = std::strcmp(element->Name(), "left") == 0 ? Entry::Title : Entry::Details;
        // A repeated element replaces the earlier text, even with an empty one.
        result.record.text[entry] = NodeText(*element);
        ApplyStyle(*element, entry, result);
    }
}

// Sides and rows count by position whatever their names; an empty row node
// still takes its row number.
void ReadSide(const XMLNode& side, bool front, int sideIndex, LabelReadResult& result)
{
    int row = 0;
    for (const XMLNode* node = side.FirstChild(); node; node = node->NextSibling(), ++row)
    {
        if (!node->FirstChild())
            continue;
        if (row >= Entry::Rows || sideIndex >= 2)
        {
            result.excess = true;
            return;
        }
        const int entry = front ? (sideIndex == 0 ? Entry::FrontLeft(row) : Entry::FrontRight(row))
                                : (sideIndex == 0 ? Entry::BackLeft(row) : Entry::BackRight(row));
        result.record.text[entry] = NodeText(*node);
        if (const XMLElement* element = node->ToElement())
            ApplyStyle(*element, entry, result);
        // Text in row 5 alone keeps the normal size: labels have always opened that way.
        if (!front && row >= 6 && !result.record.text[entry].empty())
            result.record.layout.fullSheet = true;
    }
}

void ReadDetails(const XMLElement* details, LabelReadResult& result)
{
    if (!details)
        return;
    for (const XMLNode* list = details->FirstChild(); list; list = list->NextSibling())
    {
        // Any list not called "front" is read as the back.
        const bool front = std::strcmp(list->Value(), "front") == 0;
        // Starts again for each list, so a second list of the same kind writes over the entries of
        // the first.
        int sideIndex = 0;
        for (const XMLNode* side = list->FirstChild(); side; side = side->NextSibling(), ++sideIndex)
            ReadSide(*side, front, sideIndex, result);
    }
}

void ReadGraphics(const XMLElement* graphics, const wxString& labelFolder, LabelRecord& record)
{
    if (!graphics)
        return;
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        // Slots are found by name, so their order in the file does not matter; of several elements
        // with one name the first is used.
        const XMLElement* element = graphics->FirstChildElement(SlotNames[slot]);
        const XMLNode* first = element ? element->FirstChild() : nullptr;
        if (!first || !first->ToText())
            continue;
        wxFileName path(FromUtf8Lossy(first->Value()));
        // Relative paths count from the label's folder, not from the program's working directory:
        // "cover.png" in /labels/mixes becomes /labels/mixes/cover.png. An absolute path keeps its
        // place.
        path.MakeAbsolute(labelFolder);
        record.imagePath[slot] = path.GetFullPath();
    }
}

// ---- Writing ----

// The declaration, the two comments and a label with empty title and details.
std::string StartText(const wxString& productVersion, const wxString& legalNotice)
{
    // The two texts go in unescaped, because XML comments have no escapes. What they may do to the
    // markup is caught by the parse and HasStartFrame in WriteLabelXml.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
           "<!-- Generated by Quillbox V:" + Utf8(productVersion) + " -->\n"
           "<!-- " + Utf8(legalNotice) + " -->\n"
           "<label><title/><details/></label>\n";
}

// A version text holding "-->" parses, but leaves stray text beside the label.
bool HasStartFrame(const XMLDocument& doc)
{
    // Accepts exactly one shape: the declaration, two comments, then the label as the last node.
    const XMLNode* node = doc.FirstChild();
    if (!node || !node->ToDeclaration())
        return false;
    for (int comment = 0; comment < 2; ++comment)
        if (!(node = node->NextSibling()) || !node->ToComment())
            return false;
    node = node->NextSibling();
    return node && node->ToElement() && std::strcmp(node->Value(), "label") == 0 &&
           !node->NextSibling();
}

// Title and details are written trimmed at the end, and only when something is left.
void WriteHeader(XMLElement& title, const LabelRecord& record, int entry, const char* name)
{
    // Trims a copy; the caller's record stays as it is.
    wxString text = record.text[entry];
    text.Trim(true);
    if (text.empty())
        return;
    XMLElement* element = title.InsertNewChildElement(name);
    WriteStyleAttributes(*element, record.style[entry]);
    element->SetText(Utf8(text).c_str());
}

// Writes one column of rows. firstEntry + row is enough to reach each of them because the entries
// of a column have consecutive numbers.
void WriteSide(XMLElement& list, const char* name, const LabelRecord& record, int firstEntry)
{
    XMLElement* side = list.InsertNewChildElement(name);
    for (int row = 0; row < Entry::Rows; ++row)
    {
        // An empty row still gets its element, since ReadSide counts rows by position: without it,
        // a text in row 3 under three empty rows would come back in row 0.
        XMLElement* track = side->InsertNewChildElement("track");
        const wxString& text = record.text[firstEntry + row];
        if (text.empty())
            continue;
        WriteStyleAttributes(*track, record.style[firstEntry + row]);
        track->SetText(Utf8(text).c_str());
    }
}

wxString RelativePath(const wxString& path, const wxString& labelFolder)
{
    // No folder: the paths stay as they are (a copy kept away from the label's own folder).
    if (labelFolder.empty())
        return path;
    // The reverse of the MakeAbsolute step in ReadGraphics: /labels/mixes/cover.png becomes
    // cover.png. When no relative path exists, as between two Windows drives, the full path is
    // kept.
    wxFileName name(path);
    return name.MakeRelativeTo(labelFolder) ? name.GetFullPath() : path;
}

void WriteGraphics(XMLElement& graphics, const LabelRecord& record, const wxString& labelFolder)
{
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        // Unlike a track, an empty slot needs no placeholder, because ReadGraphics looks slots up
        // by name.
        if (record.imagePath[slot].empty())
            continue;
        XMLElement* element = graphics.InsertNewChildElement(SlotNames[slot]);
        element->SetText(Utf8(RelativePath(record.imagePath[slot], labelFolder)).c_str());
    }
}

// XML reads a raw carriage return as a line feed, so the printer writes each one in
// an entry's text as a character reference and the text reads back as it was.
class LabelPrinter : public tinyxml2::XMLPrinter
{
public:
    bool Visit(const tinyxml2::XMLText& text) override
    {
        const char* value = text.Value();
        // CDATA goes the usual way because a character reference would not be resolved inside it.
        if (text.CData() || !std::strchr(value, '\r'))
            return XMLPrinter::Visit(text);
        std::string piece;
        // Runs up to and including the terminator, so that the piece behind the last carriage
        // return is written as well: "a\rb" comes out as "a", the reference, "b".
        for (const char* p = value;; ++p)
        {
            if (*p != '\r' && *p != '\0')
            {
                piece += *p;
                continue;
            }
            PushText(piece.c_str()); // escapes, and closes the start tag before the first piece
            piece.clear();
            if (*p == '\0')
                return true;
            // Written raw, since PushText would escape the ampersand and the reference would read
            // back as literal text.
            Write("&#13;");
        }
    }
};

// ---- Layout options ----

// How the file keeps an option: as an attribute of the label element (element null) or of
// a child element, which is written only when it holds an option that is set.
struct StoredOption
{
    bool LayoutOptions::*member;
    const char* element;
    const char* attribute;
    enum Rule
    {
        TrueOrYes, // set when the value is "true" or "yes"
        Present,   // set by the attribute whatever its value
        UnlessFalse // on by default: cleared by "false" alone, and written only when cleared
    } rule;
};

// Every option the file keeps, in the order they are written; an option is written, as
// "true", only when it is set (one that is on by default as "false", only when cleared). The full-sheet size is not stored: text in the back rows
// that only a full sheet has makes a label full-sheet (see ReadSide).
const StoredOption StoredOptions[] = {
    // A DAT attribute makes a DAT label whatever its value, as labels have always been read.
    {&LayoutOptions::datLabel, nullptr, "DAT", StoredOption::Present},
    {&LayoutOptions::frontHideLine, nullptr, "FrontHideLine", StoredOption::TrueOrYes},
    {&LayoutOptions::backHideLine, nullptr, "BackHideLine", StoredOption::TrueOrYes},
    {&LayoutOptions::topLeft, "position", "top-left", StoredOption::Present},
    {&LayoutOptions::topRight, "position", "top-right", StoredOption::Present},
    {&LayoutOptions::bottomLeft, "position", "bottom-left", StoredOption::Present},
    {&LayoutOptions::bottomRight, "position", "bottom-right", StoredOption::Present},
    {&LayoutOptions::fitEntries, nullptr, "FitEntries", StoredOption::TrueOrYes},
    {&LayoutOptions::cropPictures, nullptr, "CropPictures", StoredOption::TrueOrYes},
    {&LayoutOptions::footer, nullptr, "Footer", StoredOption::UnlessFalse},
};

void ReadOptions(const XMLElement& label, LayoutOptions& options)
{
    for (const StoredOption& stored : StoredOptions)
    {
        const XMLElement* element = stored.element ? label.FirstChildElement(stored.element) : &label;
        const char* value = element ? element->Attribute(stored.attribute) : nullptr;
        if (stored.rule == StoredOption::UnlessFalse)
        {
            if (value && std::strcmp(value, "false") == 0)
                options.*stored.member = false;
            continue;
        }
        const bool set = stored.rule == StoredOption::Present
                             ? value != nullptr
                             : value && (std::strcmp(value, "true") == 0 || std::strcmp(value, "yes") == 0);
        if (set)
            options.*stored.member = true;
    }
}

void WriteOptions(XMLElement& label, const LayoutOptions& options)
{
    for (const StoredOption& stored : StoredOptions)
    {
        const bool byDefault = stored.rule == StoredOption::UnlessFalse;
        if (options.*stored.member == byDefault)
            continue;
        XMLElement* element = &label;
        if (stored.element && !(element = label.FirstChildElement(stored.element)))
            element = label.InsertNewChildElement(stored.element);
        element->SetAttribute(stored.attribute, byDefault ? "false" : "true");
    }
}

} // namespace

// Writes just what differs from a default FieldStyle. The 8 points, Arial and black tested here
// must match the defaults in that struct, because an attribute left out is read back as the
// default.
void WriteStyleAttributes(XMLElement& element, const FieldStyle& style)
{
    if (style.pointSize != 8)
        element.SetAttribute("ptsize", IntegerText(style.pointSize).c_str());
    if (const char* family = NameOf(Families, style.family))
        element.SetAttribute("family", family);
    if (const char* fontStyle = NameOf(Styles, style.style))
        element.SetAttribute("style", fontStyle);
    if (style.underline)
        element.SetAttribute("underline", "true");
    if (const char* weight = NameOf(Weights, style.weight))
        element.SetAttribute("weight", weight);
    // Case is ignored, so "arial" is left out too and reads back as "Arial".
    if (!style.face.IsSameAs("Arial", false))
        element.SetAttribute("face", Utf8(style.face).c_str());
    // An invalid colour has no text form and is left out like black.
    if (style.colour.IsOk() && style.colour != wxColour(0, 0, 0))
        element.SetAttribute("colour", Utf8(ColourText(style.colour)).c_str());
    if (const char* align = NameOf(Alignments, style.align))
        element.SetAttribute("align", align);
}

void ReadStyleAttributes(const XMLElement& element, FieldStyle& style,
                         std::vector<wxString>* colourValues)
{
    if (const char* size = element.Attribute("ptsize"))
        style.pointSize = std::clamp(LeadingInteger(size), FieldStyle::MinPointSize, FieldStyle::MaxPointSize);
    if (const char* family = element.Attribute("family"); family && *family)
    {
        const NamedValue* found = FindNamed(Families, family);
        style.family = found ? wxFontFamily(found->value) : wxFONTFAMILY_DEFAULT;
    }
    if (const char* fontStyle = element.Attribute("style"); fontStyle && *fontStyle)
    {
        const NamedValue* found = FindNamed(Styles, fontStyle);
        style.style = found ? wxFontStyle(found->value) : wxFONTSTYLE_NORMAL;
    }
    if (const char* underline = element.Attribute("underline"); underline && SameNoCase(underline, "true"))
        style.underline = true;
    if (const char* weight = element.Attribute("weight"); weight && *weight)
    {
        const NamedValue* found = FindNamed(Weights, weight);
        style.weight = found ? wxFontWeight(found->value) : wxFONTWEIGHT_NORMAL;
    }
    if (const char* face = element.Attribute("face"); face && *face)
        style.face = FromUtf8Lossy(face);
    if (const char* colour = element.Attribute("colour"); colour && *colour)
    {
        if (colourValues)
            colourValues->push_back(FromUtf8Lossy(colour));
        const wxColour parsed = ParseColour(colour);
        if (parsed.IsOk())
            style.colour = parsed;
    }
    if (const char* align = element.Attribute("align"))
        if (const NamedValue* found = FindNamed(Alignments, align))
            style.align = wxTextAttrAlignment(found->value);
}

LabelReadResult ReadLabelXml(const char* data, std::size_t size, const wxString& labelFolder)
{
    LabelReadResult result;
    if (!data)
        size = 0;
    if (size > MaxLabelFileSize)
    {
        result.error = "The file is far larger than a label.";
        return result;
    }
    if (AttributeWork(data, data + size) > MaxAttributeWork)
    {
        result.error = "The file has far more attributes than a label.";
        return result;
    }
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS)
    {
        result.error = FromUtf8Lossy(doc.ErrorStr());
        return result;
    }
    const XMLElement* label = doc.FirstChildElement("label");
    if (!label)
    {
        result.error = "The file has no label element.";
        return result;
    }
    ReadOptions(*label, result.record.layout);
    ReadTitle(label->FirstChildElement("title"), result);
    ReadDetails(label->FirstChildElement("details"), result);
    ReadGraphics(label->FirstChildElement("graphics"), labelFolder, result.record);
    result.ok = true;
    return result;
}

LabelReadResult ReadLabelFile(const wxString& path)
{
    std::string bytes;
    wxString error;
    if (!ReadFileLimited(path, MaxLabelFileSize, bytes, &error))
    {
        LabelReadResult result;
        result.error = error;
        return result;
    }
    // The file's own folder is the base for its relative picture paths.
    return ReadLabelXml(bytes.data(), bytes.size(), wxFileName(path).GetPath());
}

std::string WriteLabelXml(const LabelRecord& record, const wxString& labelFolder,
                          const wxString& productVersion, const wxString& legalNotice,
                          wxString* error)
{
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    const std::string start = StartText(productVersion, legalNotice);
    if (doc.Parse(start.data(), start.size()) != tinyxml2::XML_SUCCESS || !HasStartFrame(doc))
    {
        if (error)
            *error = doc.Error() ? FromUtf8Lossy(doc.ErrorStr())
                                 : wxString("The version texts do not fit into XML comments.");
        return std::string();
    }
    doc.SetBOM(false);

    XMLElement* label = doc.FirstChildElement("label");
    XMLElement* title = label->FirstChildElement("title");
    WriteHeader(*title, record, Entry::Title, "left");
    WriteHeader(*title, record, Entry::Details, "right");

    XMLElement* details = label->FirstChildElement("details");
    XMLElement* front = details->InsertNewChildElement("front");
    WriteSide(*front, "left", record, Entry::FrontLeft(0));
    WriteSide(*front, "right", record, Entry::FrontRight(0));
    XMLElement* back = details->InsertNewChildElement("back");
    WriteSide(*back, "left", record, Entry::BackLeft(0));
    WriteSide(*back, "right", record, Entry::BackRight(0));

    WriteGraphics(*label->InsertNewChildElement("graphics"), record, labelFolder);
    WriteOptions(*label, record.layout);

    LabelPrinter printer;
    doc.Print(&printer);
    return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

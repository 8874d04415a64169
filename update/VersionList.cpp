/*
 * Turns the raw bytes of a version list into text and looks up one key in it. Decoding comes first
 * and can fail; the lookup then walks the text once, line by line, and cannot fail, giving an
 * empty string when the key is absent. Names and values are cut out of the line still escaped and
 * are unescaped only afterwards, so an escaped '=' does not split a line.
 */
#include "update/VersionList.h"

#include <wx/convauto.h>

namespace VersionList
{
namespace
{
bool IsSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// The key as the framework takes it: backslashes escape the next character.
std::wstring Unescaped(const std::wstring& name)
{
    std::wstring key;
    for (size_t i = 0; i < name.size(); ++i)
    {
        // Steps over the backslash and takes the next character as it is: `a\=b` becomes `a=b`. A
        // backslash at the very end is dropped.
        if (name[i] == L'\\' && ++i == name.size())
            break;
        key += name[i];
    }
    return key;
}

// The value as the framework takes it: one pair of enclosing quotes and the escapes
// \n \r \t \\ \" go; a backslash before anything else drops both.
std::wstring Value(const wchar_t* from, const wchar_t* end)
{
    std::wstring value;
    // Only a quote in first place makes the value quoted. Unescaped quotes are then dropped
    // wherever they stand, while in an unquoted value such as `5" disk` they are kept.
    const bool quoted = from != end && *from == L'"';
    if (quoted)
        ++from;
    for (const wchar_t* c = from; c != end; ++c)
    {
        if (*c == L'\\')
        {
            if (++c == end)
                break;
            switch (*c)
            {
            case L'n':
                value += L'\n';
                break;
            case L'r':
                value += L'\r';
                break;
            case L't':
                value += L'\t';
                break;
            case L'\\':
            case L'"':
                value += *c;
                break;
            default:
                break;
            }
        }
        else if (*c != L'"' || !quoted)
            value += *c;
    }
    return value;
}
} // namespace

bool Decode(const std::string& bytes, wxString* text)
{
    text->clear();
    if (bytes.empty())
        return true;
    // A byte-order mark with nothing after it is an empty list, which the conversion
    // would call a failure.
    static const std::string marks[] = {{"\xEF\xBB\xBF", 3}, {"\xFF\xFE", 2}, {"\xFE\xFF", 2},
                                        {"\xFF\xFE\0\0", 4}, {"\0\0\xFE\xFF", 4}};
    // Some marks contain zero bytes, so the table gives their lengths and whole strings are
    // compared.
    for (const std::string& mark : marks)
        if (bytes == mark)
            return true;
    wxConvAuto conversion;
    // The call without a buffer only measures. Its result counts wide characters, not bytes, and
    // sizes the buffer for the second call.
    const size_t length = conversion.ToWChar(nullptr, 0, bytes.data(), bytes.size());
    if (length == wxCONV_FAILED)
        return false;
    if (length == 0)
        return true;
    std::wstring wide(length, L'\0');
    if (conversion.ToWChar(&wide[0], length, bytes.data(), bytes.size()) == wxCONV_FAILED)
        return false;
    *text = wxString(wide);
    return true;
}

wxString RootValue(const wxString& text, const wxString& key)
{
    const std::wstring wanted = key.ToStdWstring();
    const std::wstring all = text.ToStdWstring();
    const wchar_t* at = all.data();
    const wchar_t* const end = at + all.size();
    std::wstring found;
    while (at < end)
    {
        const wchar_t* lineEnd = at;
        while (lineEnd < end && *lineEnd != L'\n' && *lineEnd != L'\r')
            ++lineEnd;
        const wchar_t* next = lineEnd;
        if (next < end && *next == L'\r' && next + 1 < end && next[1] == L'\n')
            ++next;
        if (next < end)
            ++next;

        const wchar_t* start = at;
        // Moved on before any `continue` below, so a skipped line cannot be read again. CRLF was
        // stepped over as one line end; a last line without one ends at `end`.
        at = next;
        while (start < lineEnd && IsSpace(*start))
            ++start;
        if (start == lineEnd || *start == L';' || *start == L'#')
            continue;
        if (*start == L'[')
            break; // the root group ends at the first heading

        // Finds the '=' that ends the key, passing over escaped characters: in `a\=b=c` the key is
        // `a\=b` and the value `c`.
        const wchar_t* nameEnd = start;
        while (nameEnd < lineEnd && *nameEnd != L'=')
        {
            if (*nameEnd == L'\\' && nameEnd + 1 < lineEnd)
                ++nameEnd;
            ++nameEnd;
        }
        if (nameEnd == lineEnd)
            continue; // no '='
        const wchar_t* nameLast = nameEnd;
        while (nameLast > start && IsSpace(nameLast[-1]))
            --nameLast;
        const std::wstring name = Unescaped(std::wstring(start, nameLast));
        if (name.empty() || name != wanted)
            continue;

        const wchar_t* value = nameEnd + 1;
        while (value < lineEnd && IsSpace(*value))
            ++value;
        // No early exit here: a later line with the same key replaces this value.
        found = Value(value, lineEnd);
    }
    return wxString(found);
}
} // namespace VersionList

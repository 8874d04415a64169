/*
 * Decides whether one version number is newer than another. Both texts are split into digit
 * strings without leading zeros, which are compared pair by pair until one pair differs.
 * Unreadable text gives no order, and the newer-or-not test turns that into a plain yes or no.
 */
#include "update/VersionCompare.h"

#include <vector>

namespace VersionCompare
{
namespace
{
// Splits into parts with leading zeros removed ("007" -> "7", "0" -> ""), so parts of any
// length compare as numbers: the longer part is larger, equal lengths compare as text.
bool Split(const wxString& version, std::vector<wxString>* parts)
{
    parts->clear();
    wxString part;
    bool digitSeen = false;
    // The end of the text closes a part just as a dot does, so "", "4." and "4..1" fail on a part
    // without digits.
    for (wxString::const_iterator it = version.begin();; ++it)
    {
        if (it == version.end() || *it == '.')
        {
            if (!digitSeen)
                return false;
            parts->push_back(part);
            if (it == version.end())
                return true;
            part.clear();
            digitSeen = false;
            continue;
        }
        const wxUniChar c = *it;
        if (c < '0' || c > '9')
            return false;
        digitSeen = true;
        if (!(part.empty() && c == '0'))
            part += c;
    }
}

int ComparePart(const wxString& a, const wxString& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;
    return a.compare(b);
}
} // namespace

bool IsValid(const wxString& version)
{
    std::vector<wxString> parts;
    return Split(version, &parts);
}

std::optional<int> Compare(const wxString& a, const wxString& b)
{
    std::vector<wxString> left, right;
    if (!Split(a, &left) || !Split(b, &right))
        return std::nullopt;
    // Split turns "0" into an empty string too, so 4.1 against 4.1.0 compares two empty parts and
    // comes out equal.
    const wxString zero;
    for (size_t i = 0; i < left.size() || i < right.size(); ++i)
    {
        const int order = ComparePart(i < left.size() ? left[i] : zero, i < right.size() ? right[i] : zero);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool IsNewer(const wxString& installed, const wxString& latest)
{
    if (!IsValid(latest))
        return false;
    const std::optional<int> order = Compare(installed, latest);
    // `latest` is valid by now, so a missing order can only mean that `installed` is not.
    return !order || *order < 0;
}
} // namespace VersionCompare

#pragma once

#include <optional>
#include <wx/string.h>

// Versions are dot-separated decimal numbers ("4.1.0"), compared part by part as numbers;
// missing trailing parts count as 0, so 4.1 equals 4.1.0 and 4.10.0 is newer than 4.9.0.
namespace VersionCompare
{
// True when `version` is one or more dot-separated runs of ASCII digits and nothing else.
bool IsValid(const wxString& version);

// Negative, zero or positive as `a` is older than, equal to or newer than `b`;
// no value when either is not a valid version.
std::optional<int> Compare(const wxString& a, const wxString& b);

// Whether `latest` names a newer version than `installed`. A latest version that is empty
// or not a valid version is never newer; a valid one is newer than an unreadable installed one.
bool IsNewer(const wxString& installed, const wxString& latest);
} // namespace VersionCompare

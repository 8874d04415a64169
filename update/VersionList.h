#pragma once

#include <string>
#include <wx/string.h>

// Reads the maker's version list: configuration-file lines of key=value, of which only
// the root group (the lines before the first group heading) counts.
//
// The lines are read here instead of by wxFileConfig: the list comes over plain HTTP,
// and the framework's parser recurses once per level of a nested group heading (a stack
// overflow for "[a/a/a/...]"), splits lines in quadratic time and asserts on an empty key.
namespace VersionList
{
// Decodes the list's bytes as wxConvAuto does: a UTF-8, UTF-16 or UTF-32 byte-order mark
// selects that encoding, text without one is UTF-8, or ISO 8859-1 where it is not valid
// UTF-8. False when the bytes do not decode in the encoding their mark names.
bool Decode(const std::string& bytes, wxString* text);

// The value of `key` in the root group, as wxFileConfig reads it: lines split at CR, LF
// or CRLF; blank lines and lines starting with ';' or '#' skipped; the key ends at the
// first '=' not escaped by a backslash and is trimmed; the value loses leading spaces,
// one pair of enclosing quotes and its escapes (\n \r \t \\ \"). An empty key, a line
// without '=' and a key given twice (the last one counts) are as the framework treats
// them. Any group heading ends the root group, even one naming the root again.
// Empty when the key is not there.
wxString RootValue(const wxString& text, const wxString& key);
} // namespace VersionList

#pragma once

#include "label/LabelRecord.h"

#include <cstddef>
#include <string>
#include <vector>
#include <wx/string.h>

namespace tinyxml2
{
class XMLElement;
}

// A label is a few kilobytes; anything this large is refused unread.
constexpr std::size_t MaxLabelFileSize = 16 * 1024 * 1024;

struct LabelReadResult
{
    bool ok = false;     // false: not a label file (missing, unreadable, broken XML, no label)
    bool excess = false; // rows past 18 or a third side held text and were dropped
    LabelRecord record;
    // Every non-empty colour attribute value in file order, valid or not; the
    // window shows each one as it is met, so the last stays visible.
    std::vector<wxString> colourValues;
    wxString error; // why ok is false, for logs and tests; the user sees a fixed message
};

// Reads a label from XML text. Relative picture paths are resolved against
// labelFolder. Never fails on content beyond the reasons given for ok.
LabelReadResult ReadLabelXml(const char* data, std::size_t size, const wxString& labelFolder);
// Reads the label file at path; pictures are resolved against the file's folder.
LabelReadResult ReadLabelFile(const wxString& path);

// The complete label file as UTF-8 bytes (no byte-order mark). Picture paths
// are written relative to labelFolder where possible, and as they are when
// labelFolder is empty. When the version texts
// break the XML frame, returns an empty string and sets *error to the XML
// library's description.
std::string WriteLabelXml(const LabelRecord& record, const wxString& labelFolder,
                          const wxString& productVersion, const wxString& legalNotice,
                          wxString* error);

// The style attributes of one entry, written in their fixed order; defaults are omitted.
void WriteStyleAttributes(tinyxml2::XMLElement& element, const FieldStyle& style);
// Applies the style attributes of element onto style. Alignment is touched only
// by a recognised align value, so the caller presets the alignment the entry
// falls back to. Non-empty colour values are appended to colourValues when given.
void ReadStyleAttributes(const tinyxml2::XMLElement& element, FieldStyle& style,
                         std::vector<wxString>* colourValues);

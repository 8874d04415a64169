#pragma once

// Front covers the program keeps as picture files for labels to refer to: downloaded
// ones and the album art found inside audio files, under $XDG_DATA_HOME/quillbox/covers
// (~/.local/share/quillbox/covers by default). The bytes are stored as they came; the
// picture loader decodes them like any picture file.

#include <string>
#include <wx/string.h>

wxString DefaultCoversFolder();

// "jpg", "png" or "gif" from the first bytes (formats the picture reader takes); empty when the bytes are none of those.
std::string CoverExtension(const std::string& bytes);

// A name made of the bytes themselves ("art-<64-bit hash in hex>"), for art without an id.
std::string CoverNameOfBytes(const std::string& bytes);

// Writes the cover as <folder>/<name>.<extension> (atomically, the folder made first) and
// gives its path. `name` is an MBID or a CoverNameOfBytes name; anything else with a
// character other than [0-9a-z-] is refused, and so are bytes of no known picture format.
bool SaveCoverFile(const wxString& folder, const std::string& name, const std::string& bytes, wxString* path,
                   wxString* error);

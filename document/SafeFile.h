#pragma once

#include <cstddef>
#include <string>
#include <wx/string.h>

// The name as the file system takes it. wx's file-name conversion (UTF-8 in
// the C locale too); UTF-8 should that conversion ever fail.
std::string NativeFileName(const wxString& path);

// Replaces path with bytes so that it holds either the old or the new content,
// never a mix: a temporary file in the same folder is written, flushed to disk
// and renamed over the target. A symbolic link is followed and kept. The
// target's permission bits are kept; a new file gets 0666 less the umask.
// A target that is not a regular file, or not writable, is refused. On failure
// the target is untouched, no temporary file remains, and *error says why.
bool SaveFileAtomically(const wxString& path, const std::string& bytes, wxString* error);

// Reads a whole regular file of at most maxSize bytes into bytes.
bool ReadFileLimited(const wxString& path, std::size_t maxSize, std::string& bytes,
                     wxString* error);

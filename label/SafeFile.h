#pragma once

#include <cstddef>
#include <string>
#include <wx/string.h>

struct stat;

// The name as the file system takes it. wx's file-name conversion (UTF-8 in
// the C locale too); UTF-8 should that conversion ever fail.
std::string NativeFileName(const wxString& path);

// Replaces path with bytes so that it holds either the old or the new content,
// never a mix: a temporary file in the same folder is written, flushed to disk
// and renamed over the target. A symbolic link is followed and kept. The
// target's permission bits are kept; a new file gets 0666 less the umask.
// Where no temporary file can be made beside an existing target, or the target
// has several hard links, the target itself is rewritten and flushed instead;
// a failed rewrite puts the old bytes back. A target that is not a regular
// file, or not writable, is refused. On failure the target is untouched (as far
// as the failure allows), no temporary file remains, and *error says why. The first save
// into a folder removes the temporary files that saves killed half way left there, once
// their process is gone.
bool SaveFileAtomically(const wxString& path, const std::string& bytes, wxString* error);

// True when name (followed through links) is a regular file; looked at without
// opening it, since opening a FIFO waits for a writer and a device may act on it.
// Otherwise false with errno set when the look failed, 0 when it is something else.
bool IsRegularFile(const std::string& name, struct stat* st = nullptr);

// The reason an error number gives, in the user's language.
wxString SystemErrorText(int err);

// Reads a whole regular file of at most maxSize bytes into bytes.
bool ReadFileLimited(const wxString& path, std::size_t maxSize, std::string& bytes,
                     wxString* error);

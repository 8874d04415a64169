#pragma once

// The reading of audio tags as quillbox-tags does it, away from the program: TagLib
// only ever sees a regular file of a size it can read in reasonable time. Standard
// library, POSIX and TagLib only (the helper links no wxWidgets).

#include "tracks/TagProtocol.h"

#include <cstddef>
#include <string>

// One file's tags and length. The file is opened without blocking and looked at
// (fstat) before TagLib reads that very file; FIFOs, devices, folders and sockets are
// refused, and so is a file over its format's size bound unless its tags can be read
// without scanning it. The format follows the extension, as the import lists them.
// With `cover`, the record also holds the file's front cover (TagLimits::MaxCoverBytes
// at most).
TagRecord ReadAudioTags(const std::string& path, bool cover = false);

// The same reading of bytes in memory, in the format of the extension `ext` (lower
// case, without the dot).
TagRecord ReadAudioTagBytes(const std::string& ext, const char* data, size_t size, bool cover = false);

// The helper's limits: address space, processor time, open files, no core dumps and
// no files written. False when one cannot be set.
bool ApplyTagReaderLimits();

// The helper's work: answers every path read from `in` with one record on `out`, until
// `in` ends (0) or `out` cannot be written (1). After a record saying a file needs more
// memory than allowed it stops (3), so that the next file gets a fresh process.
int ServeTagRequests(int in, int out);

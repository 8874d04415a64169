#pragma once

// What a label knows of its file on disk and what a recovery snapshot's sidecar says of
// its label: the two small values the document keeps, apart from the snapshot store's
// folder, locks and writer thread (label/RecoveryStore.h; defined in RecoveryStore.cpp).

#include <string>
#include <wx/string.h>

// What a label file on disk looked like when the label last read or wrote it.
struct FileStamp
{
    long long mtimeNs = -1; // -1: no such regular file (or never looked at)
    long long size = -1;
    // A file put in its place by a rename (another program's save): -1 when not known.
    long long inode = -1;
    long long device = -1;

    bool Known() const { return mtimeNs >= 0; }
    bool operator==(const FileStamp& other) const
    {
        const bool sameNode = inode < 0 || other.inode < 0 || (inode == other.inode && device == other.device);
        return mtimeNs == other.mtimeNs && size == other.size && sameNode;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
FileStamp StampOfFile(const wxString& path);

// The sidecar of a snapshot.
struct RecoveryInfo
{
    wxString file;        // the label's file, empty when it was never saved
    wxString title;       // the label's title as its frame shows it
    long long changedMs = 0; // the time of the last change, ms since the epoch
    FileStamp fileStamp;  // the file as the label last read or wrote it
};
std::string WriteRecoveryInfo(const RecoveryInfo& info);
bool ReadRecoveryInfo(const std::string& text, RecoveryInfo& info);

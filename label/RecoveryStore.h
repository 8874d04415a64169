#pragma once

// Recovery snapshots of unsaved labels, without any window: where they live, what
// each one says about its label, which running instance owns them, and the worker
// that writes them away from the GUI thread.
//
// The folder holds, per running instance, a lock file "<instance>.lock" (its process
// id and start time, locked for as long as the instance runs) and per unsaved label a
// snapshot "<instance>-<n>.lbl" (the label file) with its sidecar "<instance>-<n>.info".

#include "label/RecoveryInfo.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <wx/string.h>

// $XDG_STATE_HOME/quillbox/recovery, or ~/.local/state/quillbox/recovery.
wxString DefaultRecoveryFolder();

// This process's claim on the folder: its lock file, held until Close().
class RecoveryInstance
{
public:
    RecoveryInstance() = default;
    ~RecoveryInstance();
    RecoveryInstance(const RecoveryInstance&) = delete;
    RecoveryInstance& operator=(const RecoveryInstance&) = delete;

    // Makes the folder (and its parents) and takes the lock; id names the instance
    // (by default "<process id>-<start time>").
    bool Open(const wxString& folder, wxString* error, const wxString& id = wxString());
    bool IsOpen() const { return m_fd >= 0; }
    // Releases the lock and removes the lock file.
    void Close();

    const wxString& Folder() const { return m_folder; }
    const wxString& Id() const { return m_id; }
    wxString SnapshotPath(int number) const;
    wxString InfoPath(int number) const;
    // "<instance>.open": the label files the instance has open.
    wxString OpenListPath() const;

private:
    wxString m_folder;
    wxString m_id;
    wxString m_lockPath;
    int m_fd = -1;
};

// True while the instance that wrote lockPath still runs: it holds the lock, or,
// where the file system keeps no locks, its process id runs with the same start time.
bool IsInstanceRunning(const wxString& lockPath);
// The start time of a process in clock ticks since boot; -1 when it does not run.
long long ProcessStartTime(long pid);

// The text of an open list: the label files an instance has open.
std::string WriteOpenList(const std::vector<wxString>& files);
// True when an instance other than ownId, still running, has the file at path open.
bool IsOpenElsewhere(const wxString& folder, const wxString& path, const wxString& ownId);

// A snapshot left by an instance that is gone.
struct FoundSnapshot
{
    wxString instance;
    wxString labelPath; // the snapshot (may be missing when only its sidecar is left)
    wxString infoPath;
    bool readable = false;       // the snapshot is a label that can be opened
    bool changedOnDisk = false;  // the label's file is no longer as the label last saw it
    bool olderThanFile = false;  // the label's file was written after the snapshot's last change
    RecoveryInfo info;
};

// The snapshots in folder of instances that no longer run, oldest change first.
std::vector<FoundSnapshot> FindOrphanedSnapshots(const wxString& folder);
// Deletes a snapshot and its sidecar; true when neither is left.
bool RemoveSnapshot(const FoundSnapshot& snapshot);
// Deletes the lock files of instances that are gone and left no snapshot, and their open lists.
void RemoveStaleLocks(const wxString& folder);

// Writes snapshots one after the other on a thread of its own, so that neither the
// writing nor a slow disk holds up the caller. Jobs run in the order given.
class SnapshotWriter
{
public:
    // Called on the writer's thread after each write: ok, and why not.
    using Report = std::function<void(bool ok, const wxString& error)>;
    // Makes a file's bytes on the writer's thread; false (and why) when it cannot.
    using MakeBytes = std::function<bool(std::string& bytes, wxString& error)>;

    explicit SnapshotWriter(Report report = {});
    ~SnapshotWriter(); // finishes the jobs given
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Replaces the snapshot at labelPath and its sidecar (none when infoPath is empty), each
    // atomically.
    void Write(const wxString& labelPath, std::string label, const wxString& infoPath, std::string info);
    // The same with the snapshot's bytes made on the writer's thread.
    void Write(const wxString& labelPath, MakeBytes label, const wxString& infoPath, std::string info);
    // Deletes them.
    void Remove(const wxString& labelPath, const wxString& infoPath);
    // Deletes them before it returns, for good: a write of them under way finishes first,
    // writes of them still waiting are dropped.
    void RemoveNow(const wxString& labelPath, const wxString& infoPath);
    // Waits until every job given so far is done.
    void Flush();

private:
    struct Job
    {
        wxString labelPath, infoPath;
        std::string label, info;
        MakeBytes makeLabel;
        bool remove = false;
    };
    void Run();

    Report m_report;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    wxString m_current; // the snapshot of the job being done
    bool m_stop = false;
    std::thread m_thread;
};

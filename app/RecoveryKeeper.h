#pragma once

#include "label/LabelDocument.h"
#include "label/RecoveryStore.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>
#include <wx/event.h>
#include <wx/timer.h>

class wxDocManager;
class wxWindow;

// Keeps a recovery snapshot of every label with unsaved changes, and offers the
// snapshots of an instance that ended without closing them at the next start.
//
// Typing only counts the label's changes; a timer looks at the labels, and once a label
// has been quiet for a moment (or has kept changing for a few seconds) its record is taken
// here and handed to a writer thread, which makes the file of it and puts it on disk.
// A save drops the label's snapshot before it returns; a label closed with changes that
// nobody let go keeps it for the next start.
class RecoveryKeeper : public wxEvtHandler, public LabelWatcher
{
public:
    // A snapshot follows a label's changes: once they have paused for QuietMs, and while
    // they keep coming, MaxPendingMs after the first one it lacks was seen. A change is seen
    // within PollMs and the snapshot taken at the next look, so a kill at any instant loses
    // at most PollMs + MaxPendingMs + PollMs (4 s) of typing and the time of the write, which
    // leaves a busy machine a second to keep the promise of 5 s.
    static constexpr long long QuietMs = 2000;
    static constexpr long long MaxPendingMs = 3000;
    static constexpr int PollMs = 500;

    RecoveryKeeper(wxDocManager* manager, const wxString& folder);
    ~RecoveryKeeper() override;

    // Writes the snapshots that are due, deletes those of labels saved or closed.
    void Check(long long nowMs);
    // Writes the label's snapshot now, whether or not it is due.
    void SnapshotNow(LabelDocument* doc);
    // Waits until the snapshots handed to the writer are on disk (or failed).
    void Flush();
    // A normal exit: this instance's snapshots and its lock file go.
    void Shutdown();

    // The start-up question: when an instance that is gone left snapshots, "Recover
    // Labels" lists them and recovers, discards or keeps them.
    void OfferRecovery(wxWindow* parent);

    // The label is saved: its snapshot goes now.
    void LabelSaved(LabelDocument& doc) override;
    // No to the save question: its snapshot goes; closed with changes kept: it stays.
    void LabelClosing(LabelDocument& doc, bool unsavedChanges) override;

    // Lists the label files open here for other instances, when that changed.
    void ListOpenFiles();
    // True when another running instance has the file at path open.
    bool IsOpenElsewhere(const wxString& path) const;

    const wxString& Folder() const { return m_folder; }
    // The snapshot this instance keeps of doc, or empty.
    wxString SnapshotPathOf(const LabelDocument* doc) const;

private:
    struct Kept
    {
        int number = 0;                // 0: no snapshot file yet
        bool written = false;          // a snapshot is on disk (or on its way)
        unsigned long changeCount = 0; // the label's change count it shows
        long long pendingSinceMs = 0;  // first change seen since, 0: none
    };
    void OnTimer(wxTimerEvent& event);
    bool OpenInstance();
    void Write(LabelDocument* doc, Kept& kept);
    void Forget(Kept& kept);
    void ShowTrouble(const wxString& why);

    wxDocManager* m_manager;
    wxString m_folder;
    RecoveryInstance m_instance;
    std::unique_ptr<SnapshotWriter> m_writer;
    std::map<unsigned long, Kept> m_kept; // by the label's serial
    std::set<unsigned long> m_closed;     // labels that have gone (or are going)
    std::vector<wxString> m_listed;       // the open files as last listed
    int m_lastNumber = 0;
    wxTimer m_timer;

    // What the writer thread reports, shown by the timer on the GUI thread.
    std::mutex m_reportMutex;
    wxString m_writeError;
    std::atomic<bool> m_writeFailed{false};
    bool m_troubleShown = false;
};

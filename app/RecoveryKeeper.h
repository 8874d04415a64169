#pragma once

#include "label/RecoveryStore.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <wx/event.h>
#include <wx/timer.h>

class LabelDocument;
class wxDocManager;
class wxWindow;

// Keeps a recovery snapshot of every label with unsaved changes, and offers the
// snapshots of an instance that ended without closing them at the next start.
//
// Typing only counts the label's changes; a timer looks at the labels, and once a label
// has been quiet for a few seconds (or has kept changing for a minute) its content is
// written into a string here and handed to a writer thread, which puts it on disk.
class RecoveryKeeper : public wxEvtHandler
{
public:
    // A snapshot follows a label's last change within these times.
    static constexpr long long QuietMs = 4500;
    static constexpr long long MaxPendingMs = 59500;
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
    int m_lastNumber = 0;
    wxTimer m_timer;

    // What the writer thread reports, shown by the timer on the GUI thread.
    std::mutex m_reportMutex;
    wxString m_writeError;
    std::atomic<bool> m_writeFailed{false};
    bool m_troubleShown = false;
};

/*
 * Keeps copies of modified labels on disk, so that unsaved changes outlive a run that ends
 * abruptly, and offers what such a run left behind. A timer drives Check, which compares the open
 * labels with their entries in m_kept, keyed by document serial, and queues writes and removals on
 * a writer thread. Saving and closing come in through LabelSaved and LabelClosing, which do not
 * wait for the timer. The writer reports back through m_writeFailed and m_writeError, guarded by
 * m_reportMutex. Shutdown removes the copies of labels still tracked, so an orderly exit leaves
 * none of those to offer.
 */
#include "app/RecoveryKeeper.h"

#include "app/RecoverLabelsDialog.h"
#include "label/LabelDocument.h"
#include "label/LabelFile.h"
#include "version/RunningProgram.h"
#include "version/vversioninfo.h"

#include <algorithm>
#include <vector>
#include <wx/app.h>
#include <wx/colour.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

RecoveryKeeper::RecoveryKeeper(wxDocManager* manager, const wxString& folder)
    : m_manager(manager), m_folder(folder), m_timer(this)
{
    // The callback only notes the outcome; the next Check tells the user. A later success clears
    // the flag but leaves the old error text.
    m_writer = std::make_unique<SnapshotWriter>([this](bool ok, const wxString& error) {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        m_writeFailed = !ok;
        if (!ok)
            m_writeError = error;
    });
    Bind(wxEVT_TIMER, &RecoveryKeeper::OnTimer, this);
    m_timer.Start(PollMs);
}

RecoveryKeeper::~RecoveryKeeper()
{
    // The timer stops first, so that no Check reaches for a writer that is gone. The writer goes
    // here in the body, while the mutex and flags it reports to still exist.
    m_timer.Stop();
    m_writer.reset(); // finishes what it was given
}

void RecoveryKeeper::OnTimer(wxTimerEvent&)
{
    Check(wxGetUTCTimeMillis().GetValue());
}

// Speaks up once, then stays quiet until Write releases m_troubleShown. Check calls this with
// m_reportMutex held, so the message box has to wait for CallAfter: shown here, its event loop
// could run the timer into a second lock of the same mutex.
void RecoveryKeeper::ShowTrouble(const wxString& why)
{
    if (m_troubleShown)
        return;
    m_troubleShown = true;
    SetMainStatusText(wxString::Format(_("Unsaved labels cannot be kept for recovery: %s"), why), 1);
    // The status bar cuts a long reason off: said once in full, after the look that found it.
    CallAfter([why] {
        wxMessageDialog box(wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                            _("Unsaved labels cannot be kept for recovery."), _("Quillbox"),
                            wxOK | wxICON_WARNING);
        box.SetExtendedMessage(why + "\n\n" + _("Until this is put right, only saving keeps your changes."));
        box.ShowModal();
    });
}

// Opens the instance at first need; code that builds a path to write to calls this first. A failed
// opening is tried again at the next call.
bool RecoveryKeeper::OpenInstance()
{
    if (m_instance.IsOpen())
        return true;
    wxString error;
    if (m_instance.Open(m_folder, &error))
        return true;
    ShowTrouble(error);
    return false;
}

void RecoveryKeeper::Check(long long nowMs)
{
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        if (m_writeFailed)
            ShowTrouble(m_writeError);
    }

    // Built afresh on each run: a serial in m_kept but not in here belongs to a label that is
    // gone.
    std::map<unsigned long, Kept> seen;
    for (wxDocument* d : m_manager->GetDocumentsVector())
    {
        auto* doc = wxDynamicCast(d, LabelDocument);
        // The manager may still list a label that is closing; without this test it would get a new
        // entry and a second snapshot.
        if (!doc || m_closed.count(doc->GetSerial()))
            continue;
        // A label not met before gets a fresh entry. This is a copy, and its changes take effect
        // through the swap below.
        Kept kept = m_kept[doc->GetSerial()];
        if (!doc->IsModified())
        {
            // Saved, or taken back to where it was saved.
            Forget(kept);
            kept.changeCount = doc->GetChangeCount();
        }
        else if (!kept.written || kept.changeCount != doc->GetChangeCount())
        {
            if (kept.pendingSinceMs == 0)
                kept.pendingSinceMs = nowMs;
            // Waits for a pause in the changes, but not for ever. If changes are first seen at
            // 10000 and never pause, the quiet test keeps failing and the label is written at the
            // first check from 10000 + MaxPendingMs on.
            if (nowMs - doc->GetLastChangeMs() >= QuietMs || nowMs - kept.pendingSinceMs >= MaxPendingMs)
                Write(doc, kept);
        }
        seen[doc->GetSerial()] = kept;
    }
    // Labels closed since: saved, or their changes thrown away.
    for (auto& [serial, kept] : m_kept)
        if (!seen.count(serial))
            Forget(kept);
    m_kept.swap(seen);
    ListOpenFiles();
}

void RecoveryKeeper::LabelSaved(LabelDocument& doc)
{
    // Before Save returns: a snapshot outliving the save would be offered as newer than it.
    const auto found = m_kept.find(doc.GetSerial());
    if (found == m_kept.end())
        return;
    Kept& kept = found->second;
    if (kept.written)
        m_writer->RemoveNow(m_instance.SnapshotPath(kept.number), m_instance.InfoPath(kept.number));
    // The number stays, so the next snapshot of this label reuses the same two paths.
    kept.written = false;
    kept.pendingSinceMs = 0;
    kept.changeCount = doc.GetChangeCount();
}

void RecoveryKeeper::LabelClosing(LabelDocument& doc, bool unsavedChanges)
{
    m_closed.insert(doc.GetSerial());
    // Taken out of m_kept before anything is written: neither Check nor Shutdown then knows the
    // entry, and that is what lets a snapshot with unsaved changes survive the exit.
    Kept kept = m_kept[doc.GetSerial()];
    m_kept.erase(doc.GetSerial());
    if (unsavedChanges)
    {
        // Closed with changes nobody let go (a close that could not be refused): the snapshot,
        // with what the label holds now, stays for the next start.
        Write(&doc, kept);
        return;
    }
    if (kept.written)
        m_writer->RemoveNow(m_instance.SnapshotPath(kept.number), m_instance.InfoPath(kept.number));
}

void RecoveryKeeper::ListOpenFiles()
{
    std::vector<wxString> files;
    for (wxDocument* d : m_manager->GetDocumentsVector())
    {
        auto* doc = wxDynamicCast(d, LabelDocument);
        if (doc && !m_closed.count(doc->GetSerial()) && doc->GetDocumentSaved() && !doc->GetFilename().empty())
            files.push_back(doc->GetFilename());
    }
    // Sorted, so that opening b before a gives the same list as a before b and causes no rewrite.
    // m_listed changes only once the instance is open, so a failed opening is retried at the next
    // check.
    std::sort(files.begin(), files.end());
    if (files == m_listed || !OpenInstance())
        return;
    m_listed = files;
    m_writer->Write(m_instance.OpenListPath(), WriteOpenList(files), wxString(), std::string());
}

bool RecoveryKeeper::IsOpenElsewhere(const wxString& path) const
{
    // The leading :: is needed because the member hides the free function of the same name. The
    // instance's own id goes along, or an empty one while it is not open.
    return ::IsOpenElsewhere(m_folder, path, m_instance.IsOpen() ? m_instance.Id() : wxString());
}

void RecoveryKeeper::SnapshotNow(LabelDocument* doc)
{
    // A reference, so that what Write notes stays in m_kept. The file is only queued; call Flush
    // when it has to be on disk.
    Kept& kept = m_kept[doc->GetSerial()];
    Write(doc, kept);
}

void RecoveryKeeper::Write(LabelDocument* doc, Kept& kept)
{
    // Tried once per change: a folder that cannot be written is tried again at the next one.
    kept.changeCount = doc->GetChangeCount();
    kept.pendingSinceMs = 0;
    if (!OpenInstance())
        return;

    // Only the record is taken here; the writer thread makes the file of it, away from typing.
    LabelRecord record = doc->CurrentRecord();
    // A colour shares its data under a count that is not thread-safe: the writer's are its own.
    for (FieldStyle& style : record.style)
        style.colour = style.colour.IsOk()
                           ? wxColour(style.colour.Red(), style.colour.Green(), style.colour.Blue(), style.colour.Alpha())
                           : wxColour();
    const RunningProgram* program = RunningProgram::Get();
    const wxString version = program ? program->GetVersionInfo().GetProductVersion() : wxString();
    const wxString notice = program ? program->GetVersionInfo().GetLegalCopyright() : wxString();
    // The record moves into the closure, so later edits to the label cannot reach it. Empty bytes
    // count as failure.
    auto makeLabel = [record = std::move(record), version, notice](std::string& bytes, wxString& error) {
        bytes = WriteLabelXml(record, wxString(), version, notice, &error);
        return !bytes.empty();
    };
    RecoveryInfo info;
    // Left empty for a label never saved; the recovery dialog then shows its title and "untitled".
    info.file = doc->GetDocumentSaved() ? doc->GetFilename() : wxString();
    info.title = doc->GetUserReadableName();
    info.changedMs = doc->GetLastChangeMs();
    info.fileStamp = doc->GetDiskStamp();
    // Zero means no number yet; one given is kept for the life of the entry.
    if (kept.number == 0)
        kept.number = ++m_lastNumber;
    m_writer->Write(m_instance.SnapshotPath(kept.number), SnapshotWriter::MakeBytes(std::move(makeLabel)),
                    m_instance.InfoPath(kept.number), WriteRecoveryInfo(info));
    // Set when the write is queued, not when it is done, so that a save or close right after still
    // asks for the removal.
    kept.written = true;
    m_troubleShown = m_troubleShown && m_writeFailed;
}

void RecoveryKeeper::Forget(Kept& kept)
{
    // Only queues the removal, unlike LabelSaved, which must have the files gone before it
    // returns.
    if (kept.written)
        m_writer->Remove(m_instance.SnapshotPath(kept.number), m_instance.InfoPath(kept.number));
    kept.written = false;
    kept.pendingSinceMs = 0;
}

void RecoveryKeeper::Flush()
{
    m_writer->Flush();
}

void RecoveryKeeper::Shutdown()
{
    // Stopped first, so that no Check fills m_kept again. The flush comes before Close so that the
    // queued removals are carried out while the instance is still open.
    m_timer.Stop();
    for (auto& [serial, kept] : m_kept)
        Forget(kept);
    m_kept.clear();
    m_writer->Flush();
    m_instance.Close();
}

wxString RecoveryKeeper::SnapshotPathOf(const LabelDocument* doc) const
{
    // Also answers for a snapshot still in the queue; empty when none has been asked for.
    const auto kept = m_kept.find(doc->GetSerial());
    return kept != m_kept.end() && kept->second.written ? m_instance.SnapshotPath(kept->second.number) : wxString();
}

void RecoveryKeeper::OfferRecovery(wxWindow* parent)
{
    const std::vector<FoundSnapshot> found = FindOrphanedSnapshots(m_folder);
    if (!found.empty())
    {
        RecoverLabelsDialog dialog(parent, found);
        const int answer = dialog.ShowModal();
        // Unticked snapshots stay on disk whatever the answer: with rows 0 and 2 of three ticked,
        // Discard removes those two and leaves row 1. Later removes none.
        for (size_t i = 0; i < found.size(); ++i)
        {
            if (!dialog.IsTicked(i))
                continue;
            if (answer == RecoverLabelsDialog::Discard)
                RemoveSnapshot(found[i]);
            if (answer != RecoverLabelsDialog::Recover || !found[i].readable)
                continue;
            wxDocument* created = m_manager->CreateDocument(wxString(), wxDOC_NEW);
            auto* doc = wxDynamicCast(created, LabelDocument);
            if (!doc || !doc->OpenRecovered(found[i].labelPath, found[i].info))
            {
                if (created)
                {
                    // Marked unmodified so that closing it does not ask about saving. The snapshot
                    // stays on disk.
                    created->Modify(false);
                    m_manager->CloseDocument(created, true);
                }
                continue;
            }
            // The old snapshot goes once this instance holds its own copy.
            SnapshotNow(doc);
            Flush();
            // After the flush the flag speaks for this write. The path is empty if the instance
            // could not be opened, and then the old snapshot is the only copy.
            if (!m_writeFailed && !SnapshotPathOf(doc).empty())
                RemoveSnapshot(found[i]);
        }
    }
    RemoveStaleLocks(m_folder);
}

#pragma once

#include "label/LabelContent.h"
#include "label/RecoveryStore.h"

#include <functional>
#include <memory>
#include <wx/docview.h>

class LabelFields;
class LabelHistory;
class MDIChild;

class LabelDocument : public wxDocument
{
public:
    LabelDocument();
    ~LabelDocument() override;

    bool IsModified() const override;
    void Modify(bool modified) override;
    bool OnSaveDocument(const wxString& filename) override;
    bool OnCreate(const wxString& path, long flags) override;
    bool OnOpenDocument(const wxString& filename) override;
    wxCommandProcessor* OnCreateCommandProcessor() override;

    // The label's undo history (the document's command processor), or null.
    LabelHistory* GetHistory() const;

    // The editor frame of the first view, or null.
    MDIChild* GetEditorFrame() const;
    // The entry fields of that frame, or null.
    LabelFields* GetFields() const;

    // The label as it stands, fields included, as a file would hold it. Touches nothing.
    LabelRecord CurrentRecord() const;
    // The same with the entry texts that `text` gives (the fields' styles, flags and pictures
    // as they stand).
    LabelRecord RecordWithTexts(const std::function<wxString(int entry)>& text) const;
    // Shows the recovery snapshot at snapshotPath as this (new) label: modified, with the
    // file name and title the label had, its file on disk untouched until the user saves.
    bool OpenRecovered(const wxString& snapshotPath, const RecoveryInfo& info);

    // Counts the label's changes (steps done, undone or redone; marks of modified);
    // the time of the last one in ms since the epoch. For the recovery snapshots.
    unsigned long GetChangeCount() const { return m_changeCount; }
    long long GetLastChangeMs() const { return m_lastChangeMs; }
    // Tells the labels apart for their whole life (an address may be used again).
    unsigned long GetSerial() const { return m_serial; }
    // The label's file as the label last read or wrote it.
    const FileStamp& GetDiskStamp() const { return m_diskStamp; }

    LabelContent content;
    bool frontHideLine = false;
    bool backHideLine = false;
    bool fullSheet = false;
    bool datLabel = false;
    bool topLeft = false;
    bool topRight = false;
    bool bottomLeft = false;
    bool bottomRight = false;

private:
    void FollowHistory();
    void NoteChange();
    // The editor frame as a parent for messages, or null.
    wxWindow* GetEditorWindow() const;

    // A label file read, and its pictures loading, while the editor frame is made.
    struct OpeningLabel;
    std::unique_ptr<OpeningLabel> m_opening;

    unsigned long m_changeCount = 0;
    long long m_lastChangeMs = 0;
    unsigned long m_serial;
    FileStamp m_diskStamp;

    wxDECLARE_DYNAMIC_CLASS(LabelDocument);
};

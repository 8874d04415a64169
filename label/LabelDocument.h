#pragma once

#include "label/LabelContent.h"
#include "label/LayoutOptions.h"
#include "label/RecoveryInfo.h"

#include <functional>
#include <memory>
#include <wx/docview.h>

class LabelFields;
class LabelHistory;
class MDIChild;
class UndoStepKey;
class LabelDocument;

// Told of a label's saves and closes as they happen, before the framework goes on, so
// that what is kept of the label elsewhere (its recovery copy) follows it.
class LabelWatcher
{
public:
    virtual ~LabelWatcher() = default;
    // The label's file now holds the label as it stands.
    virtual void LabelSaved(LabelDocument& doc) = 0;
    // The label goes; unsavedChanges: with changes the user did not let go (a close that
    // could not be refused).
    virtual void LabelClosing(LabelDocument& doc, bool unsavedChanges) = 0;
};

class LabelDocument : public wxDocument
{
public:
    LabelDocument();
    ~LabelDocument() override;

    // The one watcher of every label (null: none).
    static void SetWatcher(LabelWatcher* watcher);

    bool IsModified() const override;
    void Modify(bool modified) override;
    bool OnSaveDocument(const wxString& filename) override;
    // Asks before a file that changed on disk since the label read or wrote it is replaced.
    bool Save() override;
    // A close whose save fails is refused: closing never loses what was not saved.
    bool OnSaveModified() override;
    bool OnCloseDocument() override;
    bool DeleteAllViews() override;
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

    // What the label holds besides its entries' styles, and how it is laid out. Read
    // freely; they change only through the operations below.
    const LabelContent& GetContent() const { return m_content; }
    const LayoutOptions& GetLayout() const { return m_layout; }

    // Gives the label these layout options as one undo step named `name` (the Edit menu's
    // "Undo <name>"), which marks it modified; the views follow. Without a history the
    // label takes them and is marked modified.
    void ChangeLayout(const LayoutOptions& after, const wxString& name);

    // The string the entry field of `entry` binds its validator to: the frame copies the
    // field's text into it at every save and drawing, and out of it at every open.
    wxString* FieldText(int entry) { return &m_content.EntryText(entry); }

    // For undo steps, which the history marks modified: the change alone, without a step
    // of its own. Views are not told; the step updates them when it is done.
    void SetLayout(const LayoutOptions& layout, const UndoStepKey&) { m_layout = layout; }
    void SetPicture(ImageSlot slot, const wxString& path, const wxImage& image, const UndoStepKey&);
    // Whether the slot holds only the part of its picture that Keep Picture Proportions
    // draws (as a label opened with the option loads it).
    bool IsPictureCropped(ImageSlot slot) const { return m_pictureCropped[slot]; }
    // Loads again, whole, the pictures held cropped, for a label without Keep Picture
    // Proportions. One that no longer loads keeps its part, and the loader says why.
    void LoadWholePictures(const UndoStepKey&);

private:
    void FollowHistory();
    void NoteChange();
    // The editor frame as a parent for messages, or null.
    wxWindow* GetEditorWindow() const;
    // Says that the file could not be written and why; what it returns is OnSaveDocument's.
    bool SaveFailed(const wxString& filename, const wxString& reason);
    void TellClosing();

    // A label file read, and its pictures loading, while the editor frame is made.
    struct OpeningLabel;
    std::unique_ptr<OpeningLabel> m_opening;

    LabelContent m_content;
    LayoutOptions m_layout;
    std::array<bool, SlotCount> m_pictureCropped{};

    unsigned long m_changeCount = 0;
    long long m_lastChangeMs = 0;
    unsigned long m_serial;
    FileStamp m_diskStamp;
    bool m_closing = false;     // inside the save question of a close
    bool m_closingTold = false;
    bool m_closeRefused = false; // the last save question kept the label's changes
    static LabelWatcher* s_watcher;

    wxDECLARE_DYNAMIC_CLASS(LabelDocument);
};

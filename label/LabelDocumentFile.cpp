// Saving and opening a label: the document side of the label file, between the
// entry fields and the display-free reader and writer.

#include "editor/LabelFields.h"
#include "label/LabelDocument.h"
#include "label/LabelFile.h"
#include "label/LabelHistory.h"
#include "label/SafeFile.h"
#include "pictures/PictureFile.h"
#include "print/LabelLayout.h"
#include "version/RunningProgram.h"
#include "version/vversioninfo.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace
{
wxString FolderOf(const wxString& path)
{
    return wxFileName(path).GetPath();
}

// All pictures of a label at once, each to be held at the size its slot can print.
// With Keep Picture Proportions only the part of each picture that can be drawn is
// decoded and held.
std::vector<PictureRequest> PictureRequests(const LabelRecord& record, std::vector<int>* slots)
{
    std::vector<PictureRequest> requests;
    for (int slot = 0; slot < SlotCount; ++slot)
    {
        if (record.imagePath[slot].empty())
            continue;
        const auto s = static_cast<ImageSlot>(slot);
        requests.push_back({record.imagePath[slot], LabelLayout::PictureTarget(s),
                            record.layout.cropPictures ? LabelLayout::KeptProportions(s) : PictureCrop()});
        slots->push_back(slot);
    }
    return requests;
}
} // namespace

struct LabelDocument::OpeningLabel
{
    wxString path;
    LabelReadResult result;
    std::vector<int> slots;
    std::unique_ptr<PictureLoad> pictures;
};

LabelDocument::LabelDocument()
{
    static unsigned long lastSerial = 0;
    m_serial = ++lastSerial;
}

LabelDocument::~LabelDocument() = default;

bool LabelDocument::OnCreate(const wxString& path, long flags)
{
    // Opening a file: the label is read and its pictures start decoding before the
    // editor frame is made, so that the two go on at the same time.
    if (!(flags & wxDOC_NEW) && !path.empty())
    {
        m_opening = std::make_unique<OpeningLabel>();
        m_opening->path = path;
        m_opening->result = ReadLabelFile(path);
        if (m_opening->result.ok)
            m_opening->pictures =
                std::make_unique<PictureLoad>(PictureRequests(m_opening->result.record, &m_opening->slots));
    }
    return wxDocument::OnCreate(path, flags);
}

bool LabelDocument::OnSaveDocument(const wxString& filename)
{
    LabelFields* fields = GetFields();
    if (fields)
        fields->TakeFieldTexts();
    m_content.title.Trim(true);
    m_content.details.Trim(true);

    const LabelRecord record = RecordWithTexts([&](int entry) { return m_content.EntryText(entry); });

    const RunningProgram* program = RunningProgram::Get();
    const wxString productVersion = program ? program->GetVersionInfo().GetProductVersion() : wxString();
    const wxString copyright = program ? program->GetVersionInfo().GetLegalCopyright() : wxString();
    wxString error;
    const std::string xml = WriteLabelXml(record, FolderOf(filename), productVersion, copyright, &error);
    if (xml.empty())
    {
        const wxString message = wxString::Format(_("Error in %s: %s\n"), filename, error);
        SetMainStatusText(message, 1);
        wxMessageBox(message, _("Save Error"), wxOK | wxICON_ERROR, GetEditorWindow());
        return false;
    }

    if (!SaveFileAtomically(filename, xml, &error))
        return SaveFailed(filename, error);
    m_diskStamp = StampOfFile(filename);
    Modify(false);
    // As the framework's own save does: from now on Save writes this file without asking.
    SetDocumentSaved(true);
    if (s_watcher)
        s_watcher->LabelSaved(*this);
    return true;
}

bool LabelDocument::SaveFailed(const wxString& filename, const wxString& reason)
{
    // The previous file is untouched.
    if (m_closing)
    {
        // Whatever is answered, a close must not lose what could not be saved.
        wxMessageDialog box(GetEditorWindow(),
                            _("Save failed!\nThe label stays open with its changes.\nUse Save As to save it "
                              "elsewhere."),
                            _("Save Error"), wxOK | wxICON_ERROR);
        box.SetExtendedMessage(reason);
        box.ShowModal();
        return false;
    }
    // OK keeps the label modified, Cancel lets the user Save As.
    wxMessageDialog box(nullptr, _("Save failed!\nClick OK to ignore\nor Cancel and use SaveAs."), _("Save Error"),
                        wxOK | wxCANCEL | wxICON_ERROR);
    box.SetExtendedMessage(reason);
    const bool ignored = box.ShowModal() == wxID_OK;
    // Ignored under the label's own name only: a new name it could not be saved under is not taken.
    return ignored && GetDocumentSaved() && filename == GetFilename();
}

bool LabelDocument::Save()
{
    if (!AlreadySaved() && GetDocumentSaved() && !GetFilename().empty() && m_diskStamp.Known())
    {
        // Changed by another program (or another Quillbox) since: a file gone since is simply written again.
        const FileStamp now = StampOfFile(GetFilename());
        if (now.Known() && now != m_diskStamp)
        {
            wxMessageDialog ask(GetEditorWindow(),
                                wxString::Format(_("%s has changed on disk since this label was opened or last saved."),
                                                 GetFilename()),
                                _("Save"), wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
            ask.SetExtendedMessage(_("Overwrite replaces the file with this label, Save As keeps both, Cancel saves "
                                     "nothing."));
            ask.SetYesNoCancelLabels(_("&Overwrite"), _("Save &As..."), wxID_CANCEL);
            switch (ask.ShowModal())
            {
            case wxID_YES:
                break;
            case wxID_NO:
                return SaveAs();
            default:
                return false;
            }
        }
    }
    return wxDocument::Save();
}

bool LabelDocument::OnOpenDocument(const wxString& filename)
{
    m_layout.fullSheet = false;
    m_layout.datLabel = false;
    SetMainStatusText(_("Loading..."), 1);

    LabelFields* fields = GetFields();
    // What OnCreate read ahead for this file, or else the file read now.
    std::unique_ptr<OpeningLabel> opening = std::move(m_opening);
    if (!opening || opening->path != filename)
    {
        opening = std::make_unique<OpeningLabel>();
        opening->result = ReadLabelFile(filename);
    }
    const LabelReadResult& result = opening->result;
    if (!result.ok)
    {
        wxMessageBox(_("This is not a correct Cassette Label."), _("Load Error"), wxOK | wxICON_ERROR,
                     GetEditorWindow());
        SetMainStatusText(_("Load failed."), 1);
        return false;
    }

    SetFilename(filename, true);
    const LabelRecord& record = result.record;
    for (int entry = 0; entry < Entry::Count; ++entry)
    {
        m_content.EntryText(entry) = record.text[entry];
        if (fields)
            fields->SetEntryStyle(entry, record.style[entry]);
    }
    // Each colour value read is echoed in the status bar; only the last one stays visible.
    if (!result.colourValues.empty())
        SetMainStatusText(result.colourValues.back(), 0);

    m_layout = record.layout;
    // A DAT label has no full-sheet form (a file may set both).
    if (m_layout.datLabel)
        m_layout.fullSheet = false;

    if (!opening->pictures)
        opening->pictures = std::make_unique<PictureLoad>(PictureRequests(record, &opening->slots));

    Modify(false);
    bool excess = result.excess;
    if (fields)
    {
        fields->ShowFieldTexts();
        // A field holds fewer characters than a file can (a GTK entry 65,534); what it
        // cut is gone for the next save, so it counts as ignored.
        for (int entry = 0; entry < Entry::Count && !excess; ++entry)
            excess = fields->GetEntryValue(entry) != m_content.EntryText(entry);
    }
    // The pictures last, so that the fields are filled while they decode. One that
    // cannot be read (or is far too large) leaves its slot empty, and the loader says why.
    std::vector<wxImage> pictures;
    opening->pictures->Finish(pictures);
    m_pictureCropped.fill(false);
    for (size_t i = 0; i < opening->slots.size(); ++i)
    {
        m_content.imagePath[opening->slots[i]] = record.imagePath[opening->slots[i]];
        m_content.image[opening->slots[i]] = pictures[i];
        m_pictureCropped[opening->slots[i]] = record.layout.cropPictures && IsValidPicture(pictures[i]);
    }
    UpdateAllViews();
    SetDocumentSaved(true);
    m_diskStamp = StampOfFile(filename);
    SetMainStatusText(excess ? _("Excess information was ignored.") : wxString(), 1);
    return true;
}

void LabelDocument::LoadWholePictures(const UndoStepKey&)
{
    std::vector<PictureRequest> requests;
    std::vector<int> slots;
    for (int slot = 0; slot < SlotCount; ++slot)
        if (m_pictureCropped[slot] && !m_content.imagePath[slot].empty())
        {
            requests.push_back({m_content.imagePath[slot], LabelLayout::PictureTarget(static_cast<ImageSlot>(slot))});
            slots.push_back(slot);
        }
    if (requests.empty())
        return;
    std::vector<wxImage> pictures;
    const std::vector<bool> loaded = LoadBackgroundPictures(requests, pictures);
    for (size_t i = 0; i < slots.size(); ++i)
        if (loaded[i])
        {
            m_content.image[slots[i]] = pictures[i];
            m_pictureCropped[slots[i]] = false;
        }
}

bool LabelDocument::OpenRecovered(const wxString& snapshotPath, const RecoveryInfo& info)
{
    if (!OnOpenDocument(snapshotPath))
        return false;
    // The label's own name from here on: Save writes to its file (or asks for one).
    m_diskStamp = info.fileStamp;
    if (info.file.empty())
    {
        if (!info.title.empty())
            SetTitle(info.title);
        SetFilename(wxString(), true);
        SetDocumentSaved(false);
    }
    else
    {
        SetTitle(wxFileName(info.file).GetFullName());
        SetFilename(info.file, true);
        SetDocumentSaved(true);
    }
    // Nothing in this label's history is as saved: undoing never makes it unmodified.
    if (LabelHistory* history = GetHistory())
        history->ForgetSavedState();
    Modify(true);
    return true;
}

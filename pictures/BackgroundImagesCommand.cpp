/*
 * Shows the background images dialog for the active label and puts what the user confirms into the
 * document at once, then records the change as an undo step. The step keeps two snapshots of paths
 * and flags, one taken before the document is touched and one after. Undo and redo hand one of
 * them to Apply, which compares it with the document's present state and reads again only the
 * pictures of slots that differ. Both paths end by updating the document's views and any open
 * print previews of it.
 */
#include "pictures/BackgroundImagesCommand.h"

#include "label/LabelDocument.h"
#include "label/LabelHistory.h"
#include "pictures/labelOptions.h"

#include <array>
#include <wx/docmdi.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/prntbase.h>

namespace
{
// Open print previews of the label draw it again, so that they show its new pictures.
void RefreshPreviews(const wxDocument* doc)
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        // Any link of this chain may be missing, as most top-level windows are no previews; each
        // null is passed on to the single test below.
        auto* previewFrame = wxDynamicCast(window, wxPreviewFrame);
        wxPreviewControlBar* bar = previewFrame ? previewFrame->GetControlBar() : nullptr;
        wxPrintPreviewBase* preview = bar ? bar->GetPrintPreview() : nullptr;
        if (!preview || !preview->IsOk())
            continue;
        auto* printout = wxDynamicCast(preview->GetPrintout(), wxDocPrintout);
        // Previews of other documents are left alone.
        if (!printout || !printout->GetView() || printout->GetView()->GetDocument() != doc)
            continue;
        // The preview keeps the page as a bitmap, so it has to be rendered again first; a refresh
        // alone would paint the old one.
        preview->RenderPage(preview->GetCurrentPage());
        if (wxPreviewCanvas* canvas = preview->GetCanvas())
            canvas->Refresh();
    }
}
// The pictures part of a label as an undo step holds it: paths and flags, not pictures.
struct PictureSettings
{
    std::array<wxString, SlotCount> path;
    std::array<bool, SlotCount> hasPicture;
    // These have no initial value; Of sets them, so a snapshot should come from there.
    bool frontHideLine, backHideLine;

    static PictureSettings Of(const LabelDocument& doc)
    {
        PictureSettings s;
        for (int slot = 0; slot < SlotCount; ++slot)
        {
            s.path[slot] = doc.content.imagePath[slot];
            // Recorded apart from the path, because a slot can have a path whose picture failed to
            // load.
            s.hasPicture[slot] = IsValidPicture(doc.content.image[slot]);
        }
        s.frontHideLine = doc.frontHideLine;
        s.backHideLine = doc.backHideLine;
        return s;
    }
    bool operator==(const PictureSettings& o) const
    {
        return path == o.path && hasPicture == o.hasPicture && frontHideLine == o.frontHideLine &&
               backHideLine == o.backHideLine;
    }
};

// The background images dialog's OK as an undo step. A picture that has to come back is
// read again from its path (the loader says so when the file is gone), so the history
// stays small however large the pictures are.
class PicturesStep : public SettingsStep<LabelDocument, PictureSettings>
{
public:
    PicturesStep(LabelDocument* doc, const PictureSettings& before, const PictureSettings& after)
        : SettingsStep(doc, _("Background Images"), before, after)
    {
    }

private:
    // Brings the document to `target`, for undo as well as redo. If a file cannot be read, its
    // slot keeps the path but has no picture, so the state still differs from `target` and a later
    // call tries the file again.
    void Apply(const PictureSettings& target) override
    {
        const PictureSettings now = PictureSettings::Of(*m_doc);
        if (now == target)
            return; // done already (the dialog's OK applied it with the pictures it loaded)
        LabelContent& content = m_doc->content;
        for (int slot = 0; slot < SlotCount; ++slot)
        {
            // Both must match: with the same path but a picture on one side only, the slot still
            // has to be loaded or emptied.
            const bool same = now.path[slot] == target.path[slot] && now.hasPicture[slot] == target.hasPicture[slot];
            content.imagePath[slot] = target.path[slot];
            if (same)
                continue;
            // Emptied first, so a slot that `target` records without a picture ends up with none.
            content.image[slot] = wxImage();
            if (target.hasPicture[slot] && !target.path[slot].empty())
                LoadBackgroundPicture(target.path[slot], content.image[slot]);
        }
        m_doc->frontHideLine = target.frontHideLine;
        m_doc->backHideLine = target.backHideLine;
        m_doc->UpdateAllViews();
        RefreshPreviews(m_doc);
    }
};
} // namespace

void SelectBackgroundImages(wxMDIParentFrame& mainFrame)
{
    auto* child = wxDynamicCast(mainFrame.GetActiveChild(), wxDocMDIChildFrame);
    auto* doc = child ? wxDynamicCast(child->GetDocument(), LabelDocument) : nullptr;
    if (!doc)
        return;
    LabelContent& content = doc->content;

    labelOptions dialog;
    dialog.SetFrontPath(content.imagePath[SlotFront]);
    dialog.SetFrontRightPath(content.imagePath[SlotFrontRight]);
    dialog.SetSpinePath(content.imagePath[SlotSpine]);
    dialog.SetBackPath(content.imagePath[SlotBack]);
    dialog.SetBackRightPath(content.imagePath[SlotBackRight]);
    // Whether a right-hand picture is in use is not stored; it follows from the slot holding a
    // valid picture.
    dialog.SetUseFrontRight(IsValidPicture(content.image[SlotFrontRight]));
    dialog.SetUseBackRight(IsValidPicture(content.image[SlotBackRight]));
    dialog.SetDatLabel(doc->datLabel);
    dialog.SetFrontHideSeparator(doc->frontHideLine);
    dialog.SetBackHideSeparator(doc->backHideLine);
    dialog.Create(&mainFrame, 10075, _("Options"), wxDefaultPosition, wxSize(450, 450),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.TransferDataToWindow();
    if (dialog.ShowModal() != wxID_OK)
        return;

    const bool useFrontRight = dialog.GetUseFrontRight();
    const bool useBackRight = dialog.GetUseBackRight();
    // Compares paths and flags, not pixels. An OK that changes none of them leaves no undo step
    // and does not mark the label modified.
    const bool differs = dialog.GetFrontPath() != content.imagePath[SlotFront] ||
                         useFrontRight != IsValidPicture(content.image[SlotFrontRight]) ||
                         dialog.GetFrontRightPath() != content.imagePath[SlotFrontRight] ||
                         dialog.GetSpinePath() != content.imagePath[SlotSpine] ||
                         dialog.GetBackPath() != content.imagePath[SlotBack] ||
                         useBackRight != IsValidPicture(content.image[SlotBackRight]) ||
                         dialog.GetBackRightPath() != content.imagePath[SlotBackRight] ||
                         dialog.GetFrontHideSeparator() != doc->frontHideLine ||
                         dialog.GetBackHideSeparator() != doc->backHideLine;
    if (!differs)
        return;

    // Has to be taken before the first assignment below, or undo would have nothing to go back to.
    const PictureSettings before = PictureSettings::Of(*doc);
    // Without a history no step is submitted at the end, so the label is marked modified here.
    LabelHistory* history = doc->GetHistory();
    if (!history)
        doc->Modify(true);
    doc->frontHideLine = dialog.GetFrontHideSeparator();
    doc->backHideLine = dialog.GetBackHideSeparator();
    content.imagePath[SlotFront] = dialog.GetFrontPath();
    if (useFrontRight)
        content.imagePath[SlotFrontRight] = dialog.GetFrontRightPath();
    else
    {
        // Path and picture go together: a picture left behind would make the slot count as in use
        // when the dialog opens next.
        content.imagePath[SlotFrontRight].clear();
        content.image[SlotFrontRight] = wxImage();
    }
    content.imagePath[SlotSpine] = dialog.GetSpinePath();
    content.imagePath[SlotBack] = dialog.GetBackPath();
    if (useBackRight)
        content.imagePath[SlotBackRight] = dialog.GetBackRightPath();
    else
    {
        content.imagePath[SlotBackRight].clear();
        content.image[SlotBackRight] = wxImage();
    }

    for (int i = 0; i < SlotCount; ++i)
    {
        const auto slot = static_cast<ImageSlot>(i);
        // Only the two right-hand slots can be switched off; the others are always in use.
        const bool inUse = slot == SlotFrontRight ? useFrontRight : slot == SlotBackRight ? useBackRight : true;
        const wxImage& chosen = dialog.GetPicture(slot);
        if (inUse && IsValidPicture(chosen))
            content.image[slot] = chosen; // shared with the dialog's copy, not duplicated
        else if (content.imagePath[slot].empty())
            content.image[slot] = wxImage();
    }

    // Done here because Apply returns before its own updates when the document already matches the
    // step.
    doc->UpdateAllViews();
    RefreshPreviews(doc);
    // The dialog's pictures are in place; the step records the change (and marks the
    // label modified) without reading them again.
    if (history)
        history->Submit(new PicturesStep(doc, before, PictureSettings::Of(*doc)));
}

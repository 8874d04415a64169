/*
 * Lets the user choose the background pictures of a label and makes the outcome one undoable step.
 * SelectBackgroundImages fills the dialog from the document, compares what comes back and takes a
 * PictureSettings snapshot of the label before and after. PicturesStep carries both snapshots, and
 * its Apply brings the document to one of them: pictures first, then the two line flags, then the
 * views and open previews. The dialog's own images serve the first Apply; later ones find their
 * pictures in the document or load them from the paths.
 */
#include "pictures/BackgroundImagesCommand.h"

#include "label/LabelDocument.h"
#include "label/LabelHistory.h"
#include "pictures/labelOptions.h"

#include <array>
#include <optional>
#include <wx/docmdi.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/prntbase.h>

namespace
{
// Open print previews of the label draw it again, so that they show its new pictures.
void RefreshPreviews(const wxDocument* doc)
{
    // wxTopLevelWindows lists the open frames and dialogs of the program, so previews are found
    // without the document keeping track of them.
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* previewFrame = wxDynamicCast(window, wxPreviewFrame);
        wxPreviewControlBar* bar = previewFrame ? previewFrame->GetControlBar() : nullptr;
        wxPrintPreviewBase* preview = bar ? bar->GetPrintPreview() : nullptr;
        if (!preview || !preview->IsOk())
            continue;
        // Only a printout of the document/view framework leads back to a document; other previews
        // are left as they are.
        auto* printout = wxDynamicCast(preview->GetPrintout(), wxDocPrintout);
        if (!printout || !printout->GetView() || printout->GetView()->GetDocument() != doc)
            continue;
        // A preview paints from a bitmap it keeps. RenderPage draws that bitmap anew; Refresh
        // alone would only put the old one on the screen again.
        preview->RenderPage(preview->GetCurrentPage());
        if (wxPreviewCanvas* canvas = preview->GetCanvas())
            canvas->Refresh();
    }
}
// The pictures part of a label as an undo step holds it: paths and flags, not pictures.
struct PictureSettings
{
    std::array<wxString, SlotCount> path;
    // Kept apart from the path because a slot can have a path and yet no valid picture.
    std::array<bool, SlotCount> hasPicture;
    bool frontHideLine, backHideLine;

    static PictureSettings Of(const std::array<wxString, SlotCount>& paths,
                              const std::array<wxImage, SlotCount>& images, const LayoutOptions& layout)
    {
        PictureSettings s;
        s.path = paths;
        for (int slot = 0; slot < SlotCount; ++slot)
            s.hasPicture[slot] = IsValidPicture(images[slot]);
        s.frontHideLine = layout.frontHideLine;
        s.backHideLine = layout.backHideLine;
        return s;
    }
    static PictureSettings Of(const LabelDocument& doc)
    {
        return Of(doc.GetContent().imagePath, doc.GetContent().image, doc.GetLayout());
    }
    // Compares paths and flags, never pixels: two pictures under the same path count as equal.
    bool operator==(const PictureSettings& o) const
    {
        return path == o.path && hasPicture == o.hasPicture && frontHideLine == o.frontHideLine &&
               backHideLine == o.backHideLine;
    }
};

// The background images dialog's OK as an undo step. Done the first time, it takes the
// pictures the dialog loaded; a picture that has to come back later is read again from
// its path (the loader says so when the file is gone), so the history stays small
// however large the pictures are.
class PicturesStep : public SettingsStep<LabelDocument, PictureSettings>
{
public:
    // Copying the array copies wxImage handles, which share their pixels, so the step costs no
    // second set of pictures.
    PicturesStep(LabelDocument* doc, const PictureSettings& before, const PictureSettings& after,
                 const std::array<wxImage, SlotCount>& chosen)
        : SettingsStep(doc, _("Background Images"), before, after), m_chosen(chosen)
    {
    }

private:
    void Apply(const PictureSettings& target) override
    {
        const LabelContent& content = m_doc->GetContent();
        if (m_chosen)
        {
            for (int slot = 0; slot < SlotCount; ++slot)
                m_doc->SetPicture(static_cast<ImageSlot>(slot), target.path[slot], (*m_chosen)[slot], StepKey());
            // From now on Apply takes the other branch, and the step no longer holds on to the
            // pixels.
            m_chosen.reset();
        }
        else
        {
            const PictureSettings now = PictureSettings::Of(*m_doc);
            // The document is already as wanted, so no file is read and no view redrawn.
            if (now == target)
                return;
            for (int slot = 0; slot < SlotCount; ++slot)
            {
                const bool same =
                    now.path[slot] == target.path[slot] && now.hasPicture[slot] == target.hasPicture[slot];
                // A slot that does not change keeps the image in memory, so undoing a change of
                // the spine alone reads at most the spine's file.
                wxImage image = same ? content.image[slot] : wxImage();
                // Without a picture or a path in the target the image stays empty, and SetPicture
                // below clears the slot.
                if (!same && target.hasPicture[slot] && !target.path[slot].empty())
                    LoadBackgroundPicture(target.path[slot], image);
                m_doc->SetPicture(static_cast<ImageSlot>(slot), target.path[slot], image, StepKey());
            }
        }
        // Starts from the current layout, so that only the two flags change and the other options
        // keep their present values.
        LayoutOptions layout = m_doc->GetLayout();
        layout.frontHideLine = target.frontHideLine;
        layout.backHideLine = target.backHideLine;
        m_doc->SetLayout(layout, StepKey());
        // Comes after the last change, so that views and previews draw the finished state and not
        // a mixture of old and new slots.
        m_doc->UpdateAllViews();
        RefreshPreviews(m_doc);
    }

    // The pictures the dialog showed, until the step is first done.
    std::optional<std::array<wxImage, SlotCount>> m_chosen;
};
} // namespace

void SelectBackgroundImages(wxMDIParentFrame& mainFrame)
{
    // With no label window active, or a document of another kind in it, the command does nothing.
    auto* child = wxDynamicCast(mainFrame.GetActiveChild(), wxDocMDIChildFrame);
    auto* doc = child ? wxDynamicCast(child->GetDocument(), LabelDocument) : nullptr;
    if (!doc)
        return;
    const LabelContent& content = doc->GetContent();
    const LayoutOptions& layout = doc->GetLayout();

    labelOptions dialog;
    dialog.SetFrontPath(content.imagePath[SlotFront]);
    dialog.SetFrontRightPath(content.imagePath[SlotFrontRight]);
    dialog.SetSpinePath(content.imagePath[SlotSpine]);
    dialog.SetBackPath(content.imagePath[SlotBack]);
    dialog.SetBackRightPath(content.imagePath[SlotBackRight]);
    // The switches follow the picture, not the path: a right-hand slot whose picture is not valid
    // starts switched off.
    dialog.SetUseFrontRight(IsValidPicture(content.image[SlotFrontRight]));
    dialog.SetUseBackRight(IsValidPicture(content.image[SlotBackRight]));
    dialog.SetDatLabel(layout.datLabel);
    dialog.SetFrontHideSeparator(layout.frontHideLine);
    dialog.SetBackHideSeparator(layout.backHideLine);
    dialog.Create(&mainFrame, 10075, _("Options"), wxDefaultPosition, wxSize(450, 450),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.TransferDataToWindow();
    if (dialog.ShowModal() != wxID_OK)
        return;

    const bool useFrontRight = dialog.GetUseFrontRight();
    const bool useBackRight = dialog.GetUseBackRight();
    const bool differs = dialog.GetFrontPath() != content.imagePath[SlotFront] ||
                         useFrontRight != IsValidPicture(content.image[SlotFrontRight]) ||
                         dialog.GetFrontRightPath() != content.imagePath[SlotFrontRight] ||
                         dialog.GetSpinePath() != content.imagePath[SlotSpine] ||
                         dialog.GetBackPath() != content.imagePath[SlotBack] ||
                         useBackRight != IsValidPicture(content.image[SlotBackRight]) ||
                         dialog.GetBackRightPath() != content.imagePath[SlotBackRight] ||
                         dialog.GetFrontHideSeparator() != layout.frontHideLine ||
                         dialog.GetBackHideSeparator() != layout.backHideLine;
    if (!differs)
        return;

    // The label as the dialog leaves it: the dialog's own picture (shared, not
    // duplicated) where it shows one, none where the slot is cleared, else the label's.
    std::array<wxString, SlotCount> paths = content.imagePath;
    std::array<wxImage, SlotCount> images = content.image;
    paths[SlotFront] = dialog.GetFrontPath();
    if (useFrontRight)
        paths[SlotFrontRight] = dialog.GetFrontRightPath();
    else
    {
        // Switching a right-hand slot off drops its path too, whatever path the dialog still
        // shows.
        paths[SlotFrontRight].clear();
        images[SlotFrontRight] = wxImage();
    }
    paths[SlotSpine] = dialog.GetSpinePath();
    paths[SlotBack] = dialog.GetBackPath();
    if (useBackRight)
        paths[SlotBackRight] = dialog.GetBackRightPath();
    else
    {
        paths[SlotBackRight].clear();
        images[SlotBackRight] = wxImage();
    }
    for (int i = 0; i < SlotCount; ++i)
    {
        const auto slot = static_cast<ImageSlot>(i);
        // Front, spine and back have no switch and always count as in use.
        const bool inUse = slot == SlotFrontRight ? useFrontRight : slot == SlotBackRight ? useBackRight : true;
        const wxImage& chosen = dialog.GetPicture(slot);
        if (inUse && IsValidPicture(chosen))
            images[slot] = chosen;
        else if (paths[slot].empty())
            images[slot] = wxImage();
    }
    LayoutOptions after = layout;
    after.frontHideLine = dialog.GetFrontHideSeparator();
    after.backHideLine = dialog.GetBackHideSeparator();

    // Nothing has touched the document yet, so its present state is the one to return to. The
    // images go in twice: to record which slots have a picture, and as pixels for the first Apply.
    auto* step = new PicturesStep(doc, PictureSettings::Of(*doc), PictureSettings::Of(paths, images, after), images);
    if (LabelHistory* history = doc->GetHistory())
    {
        // The step belongs to the history from here on and is not used again in this function.
        history->Submit(step);
        return;
    }
    doc->Modify(true);
    // Without a history the step is done once, cannot be undone and is deleted here.
    step->Do();
    delete step;
}

// The document is only read here; it changes when the step is done. The caller receives the step
// as a raw pointer and has to pass it on or delete it.
wxCommand* NewFrontPictureStep(LabelDocument& doc, const wxString& path, const wxImage& picture)
{
    const LabelContent& content = doc.GetContent();
    std::array<wxString, SlotCount> paths = content.imagePath;
    std::array<wxImage, SlotCount> images = content.image;
    paths[SlotFront] = path;
    images[SlotFront] = picture;
    // Both snapshots take the same layout, so the hide-line flags do not change with this step.
    return new PicturesStep(&doc, PictureSettings::Of(doc), PictureSettings::Of(paths, images, doc.GetLayout()),
                            images);
}

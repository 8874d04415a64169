/*
 * Runs the options dialog for the active label and writes its result back into the document.
 * OnSelectBackgroundImages copies paths and flags into the dialog, shows it, and touches the
 * document only after OK and only if a path or flag differs. Paths are written first, since the
 * loop that then settles each slot's picture reads them. At the end the document's views and any
 * open previews are redrawn.
 */
#include "app/MainWindow.h"

#include "dialogs/labelOptions.h"
#include "document/LabelDocument.h"

#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/prntbase.h>

namespace
{
// Open print previews of the label draw it again, so that they show its new pictures.
void RefreshPreviews(const wxDocument* doc)
{
    // wxTopLevelWindows lists every top-level window of the program, so each step down from window
    // to document may find nothing and then skips to the next window.
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* previewFrame = wxDynamicCast(window, wxPreviewFrame);
        wxPreviewControlBar* bar = previewFrame ? previewFrame->GetControlBar() : nullptr;
        wxPrintPreviewBase* preview = bar ? bar->GetPrintPreview() : nullptr;
        if (!preview || !preview->IsOk())
            continue;
        // The preview knows no document itself; the link runs through its printout's view.
        // Previews of other labels stop here.
        auto* printout = wxDynamicCast(preview->GetPrintout(), wxDocPrintout);
        if (!printout || !printout->GetView() || printout->GetView()->GetDocument() != doc)
            continue;
        // RenderPage redraws the preview's stored bitmap; the canvas shows it only once it is
        // repainted.
        preview->RenderPage(preview->GetCurrentPage());
        if (wxPreviewCanvas* canvas = preview->GetCanvas())
            canvas->Refresh();
    }
}
} // namespace

void MainWindow::OnSelectBackgroundImages(wxCommandEvent&)
{
    auto* child = wxDynamicCast(GetActiveChild(), wxDocMDIChildFrame);
    auto* doc = child ? wxDynamicCast(child->GetDocument(), LabelDocument) : nullptr;
    if (!doc)
        return;
    LabelContent& content = doc->content;

    // The dialog is made empty and filled before Create, because Create reads the DAT and
    // right-hand flags to decide which controls are enabled.
    labelOptions dialog;
    dialog.SetFrontPath(content.imagePath[SlotFront]);
    dialog.SetFrontRightPath(content.imagePath[SlotFrontRight]);
    dialog.SetSpinePath(content.imagePath[SlotSpine]);
    dialog.SetBackPath(content.imagePath[SlotBack]);
    dialog.SetBackRightPath(content.imagePath[SlotBackRight]);
    dialog.SetUseFrontRight(IsValidPicture(content.image[SlotFrontRight]));
    dialog.SetUseBackRight(IsValidPicture(content.image[SlotBackRight]));
    dialog.SetDatLabel(doc->datLabel);
    dialog.SetFrontHideSeparator(doc->frontHideLine);
    dialog.SetBackHideSeparator(doc->backHideLine);
    dialog.Create(this, 10075, _("Options"), wxDefaultPosition, wxSize(450, 450),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    dialog.TransferDataToWindow();
    if (dialog.ShowModal() != wxID_OK)
        return;

    // This comparison needs the old values, so it stands before the first write to the document.
    // Without a difference the label is not marked as modified.
    const bool useFrontRight = dialog.GetUseFrontRight();
    const bool useBackRight = dialog.GetUseBackRight();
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

    doc->Modify(true);
    doc->frontHideLine = dialog.GetFrontHideSeparator();
    doc->backHideLine = dialog.GetBackHideSeparator();
    content.imagePath[SlotFront] = dialog.GetFrontPath();
    // Without a second picture both the path and the image go, so nothing of the slot stays behind
    // in the label.
    if (useFrontRight)
        content.imagePath[SlotFrontRight] = dialog.GetFrontRightPath();
    else
    {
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

    // Each slot has three outcomes: a picture loaded in the dialog replaces the old one, an empty
    // path without such a picture removes it, and otherwise the old one stays. If only a separator
    // box changed, a slot with a path keeps its picture without reloading.
    for (int i = 0; i < SlotCount; ++i)
    {
        const auto slot = static_cast<ImageSlot>(i);
        const bool inUse = slot == SlotFrontRight ? useFrontRight : slot == SlotBackRight ? useBackRight : true;
        const wxImage& chosen = dialog.GetPicture(slot);
        if (inUse && IsValidPicture(chosen))
            content.image[slot] = chosen; // shared with the dialog's copy, not duplicated
        else if (content.imagePath[slot].empty())
            content.image[slot] = wxImage();
    }

    // This reaches the views attached to the document. Preview windows are not among them and are
    // redrawn separately.
    doc->UpdateAllViews();
    RefreshPreviews(doc);
}

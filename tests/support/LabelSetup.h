#pragma once

// Puts a label into a state for a test or benchmark as if it had been opened that way:
// no undo step, no modified mark, the views not told (call UpdateAllViews when they
// should follow). The program itself changes a label only through its commands.

#include "label/LabelDocument.h"
#include "label/LabelHistory.h"

#include <functional>
#include <wx/image.h>
#include <wx/string.h>

class LabelSetup : private SettingsStep<LabelDocument, int>
{
public:
    // Changes the label's layout options as `change` says.
    static void Layout(LabelDocument* doc, const std::function<void(LayoutOptions&)>& change)
    {
        LayoutOptions layout = doc->GetLayout();
        change(layout);
        doc->SetLayout(layout, StepKey());
    }
    // Gives the label a picture in `slot` and keeps the slot's path.
    static void Picture(LabelDocument* doc, int slot, const wxImage& image)
    {
        doc->SetPicture(static_cast<ImageSlot>(slot), doc->GetContent().imagePath[slot], image, StepKey());
    }
    static void Picture(LabelDocument* doc, int slot, const wxString& path, const wxImage& image)
    {
        doc->SetPicture(static_cast<ImageSlot>(slot), path, image, StepKey());
    }
    // Sets the slot's path and keeps its picture.
    static void PicturePath(LabelDocument* doc, int slot, const wxString& path)
    {
        doc->SetPicture(static_cast<ImageSlot>(slot), path, doc->GetContent().image[slot], StepKey());
    }

private:
    LabelSetup() = delete;
};

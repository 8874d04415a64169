#pragma once

#include "render/PageMapping.h"

#include <optional>
#include <wx/docview.h>

class TextEditView;

// The one page of a label, for printing and print preview.
class MyPrintOut : public wxDocPrintout
{
public:
    // For creation by class name: title "Printout", nothing to draw.
    MyPrintOut();
    MyPrintOut(TextEditView* view, const wxString& title);

    bool OnPrintPage(int page) override;

    TextEditView* GetTextEditView() const { return view; }

    // Sets the context up so that one logical unit is one point on the output,
    // point 0, 0 at the printable area's top-left corner: on paper, and on the
    // preview's page image at its zoom.
    void MapPointsToPage(wxDC& dc);

private:
    // The printable area's corner seen from the context's origin, in points.
    PageMargins PrintableCorner(wxDC& dc, const PageGeometry& page);

    TextEditView* view = nullptr;
    std::optional<PageMargins> m_previewCorner;

    wxDECLARE_DYNAMIC_CLASS(MyPrintOut);
    wxDECLARE_NO_COPY_CLASS(MyPrintOut);
};

#pragma once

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

    // Sets the context up so that one logical unit is one point on the output:
    // on paper, and on the preview's page image at its zoom.
    void MapPointsToPage(wxDC& dc);

private:
    TextEditView* view = nullptr;

    wxDECLARE_DYNAMIC_CLASS(MyPrintOut);
    wxDECLARE_NO_COPY_CLASS(MyPrintOut);
};

#include "render/MyPrintOut.h"

#include "editor/MDIChild.h"
#include "editor/TextEditView.h"

#include <wx/dc.h>

wxIMPLEMENT_DYNAMIC_CLASS(MyPrintOut, wxDocPrintout);

MyPrintOut::MyPrintOut() : wxDocPrintout(nullptr, "Printout") {}

MyPrintOut::MyPrintOut(TextEditView* printView, const wxString& title)
    : wxDocPrintout(printView, title), view(printView)
{
}

wxPrintout* TextEditView::OnCreatePrintout()
{
    if (frame && (!frame->Validate() || !frame->TransferDataFromWindow()))
        return nullptr;
    return new MyPrintOut(this, GetDocument()->GetUserReadableName());
}

void MyPrintOut::MapPointsToPage(wxDC& dc)
{
    // wxMM_POINTS would convert with the screen's resolution on GTK printer
    // contexts and shrink the card to a fraction of its size. Instead: device
    // pixels per point from the printer's resolution, times the ratio of the
    // context to the page (1 when printing, the zoom in the preview).
    int ppiX = 0;
    int ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    if (ppiX <= 0 || ppiY <= 0)
    {
        ppiX = dc.GetPPI().x;
        ppiY = dc.GetPPI().y;
    }
    int pageWidth = 0;
    int pageHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    int dcWidth = 0;
    int dcHeight = 0;
    dc.GetSize(&dcWidth, &dcHeight);
    const double ratioX = pageWidth > 0 && dcWidth > 0 ? double(dcWidth) / pageWidth : 1.0;
    const double ratioY = pageHeight > 0 && dcHeight > 0 ? double(dcHeight) / pageHeight : 1.0;

    dc.SetMapMode(wxMM_TEXT);
    dc.SetUserScale(ppiX / 72.0 * ratioX, ppiY / 72.0 * ratioY);
}

bool MyPrintOut::OnPrintPage(int)
{
    wxDC* dc = GetDC();
    if (!dc)
        return true;
    MapPointsToPage(*dc);
    if (view)
        view->OnDraw(dc);
    return true;
}

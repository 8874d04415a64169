#include "editor/TextEditView.h"

// Drawing and printing: not built yet.
void TextEditView::OnDraw(wxDC*) {}
wxPrintout* TextEditView::OnCreatePrintout() { return nullptr; }

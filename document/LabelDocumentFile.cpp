#include "document/LabelDocument.h"

// Reading and writing label files: not built yet.
bool LabelDocument::OnSaveDocument(const wxString&) { return false; }
bool LabelDocument::OnOpenDocument(const wxString&) { return false; }

#include "app/LabelDocManager.h"

void LabelDocManager::OnMRUFileNotExist(unsigned, const wxString& filename)
{
    // The reader reports the failure; the entry keeps its place.
    CreateDocument(filename, wxDOC_SILENT);
}

#pragma once

class wxWindow;

// Help > Check for Updates: asks the maker's server for the version list while the
// windows keep painting, then shows "Update available", the failure, or that this
// version is the latest. `parent` owns the "Update available" dialog.
void CheckForUpdates(wxWindow* parent);

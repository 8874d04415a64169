#include "app/MainWindow.h"

// About box and update check: not built yet.
void MainWindow::OnAbout(wxCommandEvent&) {}
void MainWindow::OnCheckForUpdates(wxCommandEvent&) {}

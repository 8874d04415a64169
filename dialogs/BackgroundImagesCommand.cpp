#include "app/MainWindow.h"

// Background images dialog: not built yet.
void MainWindow::OnSelectBackgroundImages(wxCommandEvent&) {}

#include "app/MainWindow.h"

// Whole-entry clipboard and moves: not built yet.
void MainWindow::OnEntryCut(wxCommandEvent&) {}
void MainWindow::OnEntryCopy(wxCommandEvent&) {}
void MainWindow::OnEntryPaste(wxCommandEvent&) {}
void MainWindow::OnEntryMoveUp(wxCommandEvent&) {}
void MainWindow::OnEntryMoveDown(wxCommandEvent&) {}

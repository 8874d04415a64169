/*
 * Defines the program's entry point, through which wxWidgets creates and runs QuillboxApp.
 */
#include "app/QuillboxApp.h"

wxIMPLEMENT_APP(QuillboxApp);

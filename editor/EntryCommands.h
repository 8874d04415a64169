#pragma once

class wxMDIParentFrame;

// Whole-entry Cut, Copy and Paste of the focused entry field through the program's
// own clipboard, and the moves of texts along the entry order of the active label.
// Texts move; each field keeps its style. Each change is one undo step of its label.
void CutEntry();
void CopyEntry();
void PasteEntry();
// Move up (true) or Move Down from the focused entry of `mainFrame`'s active label.
void MoveEntries(wxMDIParentFrame& mainFrame, bool up);

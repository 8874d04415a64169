#pragma once

class wxMDIParentFrame;

// Options > Select Background Images for the active label of `mainFrame`: the
// background images dialog, and what it changes as one undo step of the label.
void SelectBackgroundImages(wxMDIParentFrame& mainFrame);

#pragma once

class LabelDocument;
class wxCommand;
class wxImage;
class wxMDIParentFrame;
class wxString;

// Options > Select Background Images for the active label of `mainFrame`: the
// background images dialog, and what it changes as one undo step of the label.
void SelectBackgroundImages(wxMDIParentFrame& mainFrame);

// The label's front picture set to `picture` (loaded from `path`), the other pictures as
// they are, as an undo step to submit to the label's history or to put in a group.
wxCommand* NewFrontPictureStep(LabelDocument& doc, const wxString& path, const wxImage& picture);

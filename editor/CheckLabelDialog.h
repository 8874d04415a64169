#pragma once

#include "print/LabelCheck.h"
#include "print/LabelRenderer.h"

#include <vector>
#include <wx/dialog.h>

struct LabelContent;
struct LayoutOptions;
class LabelDocument;
class MDIChild;
class wxListBox;
class wxStaticText;

// Whether `face` prints as itself: fontconfig has it, or prints it as its metric twin from
// fonts-liberation (Arial, Times New Roman, Courier New), which measures the same.
bool FaceInstalled(const wxString& face);

// What the check needs of a drawing `renderer` has just made of `content`.
LabelCheckInput CheckInputOf(const LabelRenderer& renderer, const LabelContent& content, const LayoutOptions& options,
                             const EntryStyles& styles);

// The check of the label in `frame` as it stands, its texts taken from the fields and
// measured as the Card View draws them.
std::vector<LabelFinding> CheckLabelInFrame(const LabelDocument& doc, const MDIChild& frame);
// The same, and each edge of the card that the printer Print Preview shows the page of
// would cut, on the paper the preview shows, calibrated as printing calibrates it.
std::vector<LabelFinding> CheckLabelForPrinter(const LabelDocument& doc, const MDIChild& frame);

// Options > Check Label...: a list of what would spoil the printed card. Clicking a row
// puts the caret into its entry's field; the list stays open beside the editor.
class CheckLabelDialog : public wxDialog
{
public:
    CheckLabelDialog(MDIChild* frame, const std::vector<LabelFinding>& findings);

    static constexpr const char* WindowName = "checkLabel";
    // The list shown for the label in `frame`, or null.
    static CheckLabelDialog* Of(const MDIChild* frame);

    wxListBox* GetList() const { return m_list; }
    const std::vector<LabelFinding>& GetFindings() const { return m_findings; }

private:
    void OnSelect(wxCommandEvent& event);

    MDIChild* m_frame;
    std::vector<LabelFinding> m_findings;
    wxListBox* m_list = nullptr;
};

/*
 * Runs a dialog in which the user picks a background picture for each slot of a label and sets
 * whether separators are hidden and whether front and back use a second, right-hand picture.
 * Create builds the controls, fits the window to them and sets which are enabled. Validators tie
 * the controls to member strings and flags, and those members are the state the handlers work on.
 * Choosing or clearing a picture first pulls every control into the members, changes one slot's
 * path and its decoded image in m_pictures, then pushes the members back to the controls. One
 * handler serves all choose buttons and another all clear buttons, finding the slot from the
 * button's identifier.
 */
#include "pictures/labelOptions.h"

#include "resources/PictureBitmaps.h"
#include "print/LabelLayout.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Control identifiers; both right-hand path fields share 10008.
enum
{
    IdFrontPath = 10000,
    IdFrontChoose = 10001,
    IdSpinePath = 10002,
    IdSpineChoose = 10003,
    IdBackPath = 10004,
    IdBackChoose = 10005,
    IdFrontUseRight = 10006,
    IdFrontClear = 10007,
    IdRightPath = 10008,
    IdFrontRightClear = 10009,
    IdFrontRightChoose = 10010,
    IdBackClear = 10011,
    IdBackUseRight = 10012,
    IdFrontHide = 10013,
    IdBackRightClear = 10014,
    IdBackRightChoose = 10015,
    IdSpineClear = 10016,
    IdBackHide = 10017,
};

struct SlotButtons
{
    ImageSlot slot;
    int choose;
    int clear;
};

// Searched by identifier, so the order of rows does not matter. A new slot needs a row here and
// its two buttons in the event table below: without the table entry the handler is not called, and
// without the row it finds no slot.
const SlotButtons slotButtons[] = {
    {SlotFront, IdFrontChoose, IdFrontClear},
    {SlotFrontRight, IdFrontRightChoose, IdFrontRightClear},
    {SlotSpine, IdSpineChoose, IdSpineClear},
    {SlotBack, IdBackChoose, IdBackClear},
    {SlotBackRight, IdBackRightChoose, IdBackRightClear},
};
} // namespace


// The list comes from the image handlers registered at the time of the call, so they have to be
// registered before the file dialog is opened. A handler for "png" followed by one for "jpg" with
// the alternative "jpeg" gives "*.png;*.jpg;*.jpeg".
wxString BackgroundPictureFilter()
{
    wxString patterns;
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext())
    {
        const auto* handler = static_cast<const wxImageHandler*>(node->GetData());
        if (!patterns.empty())
            patterns += ";";
        patterns += "*." + handler->GetExtension();
        // Alternative extensions too ("jpeg", "tif"), as the framework's own wildcard has them.
        for (const wxString& alt : handler->GetAltExtensions())
            patterns += ";*." + alt;
    }
    // The part before the bar is what the user reads and the part after it is what the file dialog
    // matches, so the patterns appear twice.
    return _("Image Files ") + "(" + patterns + ")|" + patterns;
}

// Creation by class name goes through the default constructor, which leaves the window unmade
// until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(labelOptions, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(labelOptions, wxDialog)
    EVT_BUTTON(IdFrontChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdFrontRightChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdSpineChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdBackChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdBackRightChoose, labelOptions::OnChoose)
    EVT_BUTTON(IdFrontClear, labelOptions::OnClear)
    EVT_BUTTON(IdFrontRightClear, labelOptions::OnClear)
    EVT_BUTTON(IdSpineClear, labelOptions::OnClear)
    EVT_BUTTON(IdBackClear, labelOptions::OnClear)
    EVT_BUTTON(IdBackRightClear, labelOptions::OnClear)
    EVT_CHECKBOX(IdFrontUseRight, labelOptions::OnUseFrontRight)
    EVT_CHECKBOX(IdBackUseRight, labelOptions::OnUseBackRight)
wxEND_EVENT_TABLE()
// clang-format on

labelOptions::labelOptions()
    : m_backHideSeparator(false), m_frontHideSeparator(false), m_datLabel(false), m_useBackRight(false),
      m_useFrontRight(false)
{
}

labelOptions::labelOptions(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                           const wxSize& size, long style)
    : labelOptions()
{
    Create(parent, id, caption, pos, size, style);
}

bool labelOptions::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
{
    // These stay null until CreateControls fills them, also when the base Create below fails.
    // EnableRightControls and ApplyEnabling use them unchecked, so neither may run before that.
    m_frontHideBox = m_frontUseRightBox = m_backHideBox = m_backUseRightBox = nullptr;
    m_frontRightPathField = m_backRightPathField = nullptr;
    m_frontRightClearButton = m_frontRightChooseButton = m_backRightClearButton = m_backRightChooseButton = nullptr;

    // Keeps command events from the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog"))
        return false;
    CreateControls();
    SetIcon(PictureIcon("INLAY.ICO"));

    // The given size is kept; only where the platform's controls need more room
    // than it offers (GTK's are taller, translated texts longer) does the dialog grow,
    // so OK stays visible. The room is asked for as a minimum of the client area, which
    // holds whatever frame the window manager puts around the dialog later.
    const wxSize needed = GetSizer()->CalcMin();
    const wxSize client = GetClientSize();
    SetMinClientSize(needed);
    // Each direction grows on its own: a need of 420 by 380 in a client area of 400 by 400 gives
    // 420 by 400.
    if (needed.x > client.x || needed.y > client.y)
        SetClientSize(std::max(needed.x, client.x), std::max(needed.y, client.y));

    // Centring comes after the resize, as growing the dialog afterwards would put it off centre.
    Centre(wxBOTH);
    ApplyEnabling();
    return true;
}

void labelOptions::CreateControls()
{
    const wxBitmap cross = PictureBitmap("cross.xpm");
    const wxString clearTip = _("Clear Image");
    const wxString chooseTip = _("Choose Image file...");

    auto withTip = [](wxWindow* control, const wxString& tip) {
        control->SetToolTip(tip);
        control->SetHelpText(tip);
    };
    // A read-only path changes only through the choose and clear buttons; the right-hand fields
    // are made editable.
    auto pathField = [&](int id, bool readOnly) {
        const long style = readOnly ? wxTE_READONLY | wxBORDER_STATIC : 0;
        return new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    };
    auto clearButton = [&](int id) {
        auto* button = new wxBitmapButton(this, id, cross, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
        withTip(button, clearTip);
        return button;
    };
    auto chooseButton = [&](int id) {
        // 20 pixels wide where the label fits in that; GTK's button padding alone takes
        // about as much, so the button grows to show its "...".
        auto* button = new wxButton(this, id, _("..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        // A best width of 16 gives 20, one of 34 stays 34. The -1 leaves the height to the
        // control.
        button->SetMinSize(wxSize(std::max(20, button->GetBestSize().x), -1));
        withTip(button, chooseTip);
        return button;
    };
    auto checkBox = [&](int id, const wxString& label, const wxString& tip) {
        auto* box = new wxCheckBox(this, id, label, wxDefaultPosition, wxDefaultSize, 0);
        box->SetValue(false);
        if (!tip.empty())
            withTip(box, tip);
        return box;
    };
    // Only the path has a proportion above zero, so it takes all spare width while the buttons
    // keep their size. With a single stretching item the value itself makes no difference: 8 and 6
    // lay out alike.
    auto pathRow = [&](wxSizer* parent, wxTextCtrl* path, int proportion, wxButton* clear, wxButton* choose,
                       int rowFlags) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        parent->Add(row, 0, rowFlags, 0);
        row->Add(path, proportion, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(clear, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(choose, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };

    // Carries the controls of one group out of the lambda, so the same code can build front and
    // back before they are stored in separate members. The dialog owns the controls; these are
    // plain references to them.
    struct Panel
    {
        wxTextCtrl* path;
        wxCheckBox* hide;
        wxCheckBox* useRight;
        wxTextCtrl* rightPath;
        wxButton* rightClear;
        wxButton* rightChoose;
    };
    // The front and back groups: a picture row, the two boxes, a right-hand picture row.
    auto panelContents = [&](wxStaticBoxSizer* group, int pathId, int pathProportion, int clearId, int chooseId,
                             int hideId, const wxString& hideTip, int useId, int rightClearId, int rightChooseId) {
        Panel panel;
        panel.path = pathField(pathId, true);
        pathRow(group, panel.path, pathProportion, clearButton(clearId), chooseButton(chooseId), wxEXPAND | wxALL);

        auto* column = new wxBoxSizer(wxVERTICAL);
        group->Add(column, 0, wxEXPAND | wxALL, 0);
        auto* boxes = new wxBoxSizer(wxVERTICAL);
        column->Add(boxes, 0, wxALL, 5);
        panel.hide = checkBox(hideId, _("Hide virtical separator"), hideTip);
        boxes->Add(panel.hide, 0, wxALL, 5);
        panel.useRight = checkBox(useId, _("Use 2 images: Right image:"), wxString());
        boxes->Add(panel.useRight, 0, wxALL, 5);

        // As front and back use the same identifier here, a lookup by identifier cannot tell the
        // two fields apart; they are reached through the stored pointers.
        panel.rightPath = pathField(IdRightPath, false);
        panel.rightClear = clearButton(rightClearId);
        panel.rightChoose = chooseButton(rightChooseId);
        pathRow(column, panel.rightPath, 6, panel.rightClear, panel.rightChoose,
                wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM);
        // Matches the unticked box above; ApplyEnabling later sets the real state from the flags.
        panel.rightPath->Disable();
        panel.rightClear->Disable();
        panel.rightChoose->Disable();
        return panel;
    };

    auto* top = new wxBoxSizer(wxVERTICAL);
    // The dialog owns the sizer from here on, and Create measures the finished layout through
    // GetSizer.
    SetSizer(top);

    auto* frontOuter = new wxBoxSizer(wxVERTICAL);
    top->Add(frontOuter, 0, wxEXPAND | wxALL, 4);
    // The box is created before the controls that lie inside it, which are its siblings and not
    // its children, so that it stays behind them.
    auto* frontGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Front Image:")), wxVERTICAL);
    frontOuter->Add(frontGroup, 0, wxEXPAND | wxALL, 0);
    const Panel front = panelContents(frontGroup, IdFrontPath, 8, IdFrontClear, IdFrontChoose, IdFrontHide,
                                      _("Hide virtical line between track lists on front."), IdFrontUseRight,
                                      IdFrontRightClear, IdFrontRightChoose);

    auto* spineGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Spine Image:")), wxVERTICAL);
    top->Add(spineGroup, 0, wxEXPAND | wxALL, 4);
    wxTextCtrl* spinePath = pathField(IdSpinePath, true);
    pathRow(spineGroup, spinePath, 6, clearButton(IdSpineClear), chooseButton(IdSpineChoose), wxEXPAND | wxALL);

    auto* backGroup = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Back Image:")), wxVERTICAL);
    top->Add(backGroup, 0, wxEXPAND | wxALL, 4);
    const Panel back = panelContents(backGroup, IdBackPath, 6, IdBackClear, IdBackChoose, IdBackHide,
                                     _("Hide virtical line between track lists on back."), IdBackUseRight,
                                     IdBackRightClear, IdBackRightChoose);

    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Puts the buttons in the platform's own order, so it has to follow the last AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

    m_frontHideBox = front.hide;
    m_frontUseRightBox = front.useRight;
    m_frontRightPathField = front.rightPath;
    m_frontRightClearButton = front.rightClear;
    m_frontRightChooseButton = front.rightChoose;
    m_backHideBox = back.hide;
    m_backUseRightBox = back.useRight;
    m_backRightPathField = back.rightPath;
    m_backRightClearButton = back.rightClear;
    m_backRightChooseButton = back.rightChoose;

    // SetValidator keeps a copy of each temporary validator, and the copy holds the member's
    // address. The members change at every transfer, not just on OK: after a picture was chosen
    // and the dialog cancelled they can hold new values, so a caller has to look at the dialog's
    // result first.
    front.path->SetValidator(wxTextValidator(wxFILTER_NONE, &m_frontPath));
    m_frontRightPathField->SetValidator(wxTextValidator(wxFILTER_NONE, &m_frontRightPath));
    spinePath->SetValidator(wxTextValidator(wxFILTER_NONE, &m_spinePath));
    back.path->SetValidator(wxTextValidator(wxFILTER_NONE, &m_backPath));
    m_backRightPathField->SetValidator(wxTextValidator(wxFILTER_NONE, &m_backRightPath));
    m_frontHideBox->SetValidator(wxGenericValidator(&m_frontHideSeparator));
    m_frontUseRightBox->SetValidator(wxGenericValidator(&m_useFrontRight));
    m_backHideBox->SetValidator(wxGenericValidator(&m_backHideSeparator));
    m_backUseRightBox->SetValidator(wxGenericValidator(&m_useBackRight));
}

// m_datLabel overrides the two flags without changing them: with it and m_useFrontRight both true,
// the box and the right-hand controls are disabled, yet m_useFrontRight stays true. A flag changed
// later shows only after another call.
void labelOptions::ApplyEnabling()
{
    m_frontUseRightBox->Enable(!m_datLabel);
    m_backUseRightBox->Enable(!m_datLabel);
    EnableRightControls(true, m_useFrontRight && !m_datLabel);
    EnableRightControls(false, m_useBackRight && !m_datLabel);
}

void labelOptions::EnableRightControls(bool front, bool enable)
{
    wxWindow* const controls[] = {front ? static_cast<wxWindow*>(m_frontRightPathField) : m_backRightPathField,
                                  front ? m_frontRightClearButton : m_backRightClearButton,
                                  front ? m_frontRightChooseButton : m_backRightChooseButton};
    for (wxWindow* control : controls)
        control->Enable(enable);
}

// The state is taken from the event because m_useFrontRight is not updated until the next
// transfer. Unticking only disables the controls; the right-hand path and picture are kept, so
// ticking again brings them back.
void labelOptions::OnUseFrontRight(wxCommandEvent& event)
{
    EnableRightControls(true, event.IsChecked());
}

void labelOptions::OnUseBackRight(wxCommandEvent& event)
{
    EnableRightControls(false, event.IsChecked());
}

// Returns a reference to the very string the slot's validator is bound to, so a change made
// through it shows at the next TransferDataToWindow. SlotFront is handled by the default case.
wxString& labelOptions::PathOf(ImageSlot slot)
{
    switch (slot)
    {
    case SlotFrontRight: return m_frontRightPath;
    case SlotSpine: return m_spinePath;
    case SlotBack: return m_backPath;
    case SlotBackRight: return m_backRightPath;
    default: return m_frontPath;
    }
}

void labelOptions::OnChoose(wxCommandEvent& event)
{
    for (const SlotButtons& s : slotButtons)
        if (s.choose == event.GetId())
            ChoosePicture(s.slot);
}

void labelOptions::OnClear(wxCommandEvent& event)
{
    for (const SlotButtons& s : slotButtons)
        if (s.clear == event.GetId())
            ClearPicture(s.slot);
}

void labelOptions::ChoosePicture(ImageSlot slot)
{
    // Keep what the user has set in the other controls.
    TransferDataFromWindow();
    wxString& path = PathOf(slot);
    wxString directory, name;
    // An old path of "/pics/a.png" opens the file dialog in "/pics" with "a.png" filled in; with
    // no path both parts stay empty.
    if (!path.empty())
    {
        const wxFileName file(path, wxPATH_NATIVE);
        directory = file.GetPath(wxPATH_GET_VOLUME, wxPATH_NATIVE);
        name = file.GetFullName();
    }
    wxFileDialog dialog(this, _("Select Image for Background:"), directory, name, BackgroundPictureFilter(),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    // Cancelling leaves the slot's path and picture as they were.
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString chosen = dialog.GetPath();
    // The path is stored only once the picture has loaded. On failure the earlier path is dropped
    // too, so the field does not go on naming a picture that is no longer the slot's choice.
    if (LoadBackgroundPicture(chosen, m_pictures[slot], LabelLayout::PictureTarget(slot)))
        path = chosen;
    else
        path.clear();
    TransferDataToWindow();
}

void labelOptions::ClearPicture(ImageSlot slot)
{
    // The transfer back at the end rewrites every control, so this has to come first: a hide box
    // ticked just before would otherwise return to its stored, unticked state.
    TransferDataFromWindow();
    PathOf(slot).clear();
    // A picture chosen for this slot earlier in the dialog goes too, so that OK
    // cannot bring back what the user has just cleared.
    m_pictures[slot] = wxImage();
    TransferDataToWindow();
}

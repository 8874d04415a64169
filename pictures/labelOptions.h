/*
 * Holds the state of a dialog that edits a label's picture paths, separator and right-hand flags,
 * and the pictures loaded meanwhile. The setters and getters work on the dialog's own members, not
 * on its controls, whose pointers are handed out separately. The flags have no initial value, so a
 * caller sets them before anything reads them. Pictures start empty and control pointers start
 * null.
 */
#pragma once

#include "label/LabelRecord.h"
#include "pictures/PictureFile.h"

#include <array>
#include <wx/dialog.h>
#include <wx/image.h>

// Forward declarations are enough because the class holds just pointers to these controls; code
// that calls their methods has to include the wxWidgets headers itself.
class wxButton;
class wxCheckBox;
class wxTextCtrl;

// "Image Files " followed by the wildcard of every registered image format, in the
// order of registration.
wxString BackgroundPictureFilter();

// The background pictures and separator lines of one label. Works on copies: the caller
// fills the paths and flags before Create and reads them (and the pictures loaded
// by the choose buttons) after the modal loop.
class labelOptions : public wxDialog
{
public:
    // Allows two-step creation: construct, fill the paths and flags, then call Create. The dynamic
    // class macro below also relies on a constructor without arguments to make objects by class
    // name.
    labelOptions();
    labelOptions(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                 long style);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();

    // The path accessors copy a string out of or into the member. A setter touches no text field,
    // so calling it does not by itself change what an open dialog shows.
    wxString GetFrontPath() const { return m_frontPath; }
    void SetFrontPath(const wxString& path) { m_frontPath = path; }
    wxString GetFrontRightPath() const { return m_frontRightPath; }
    void SetFrontRightPath(const wxString& path) { m_frontRightPath = path; }
    wxString GetSpinePath() const { return m_spinePath; }
    void SetSpinePath(const wxString& path) { m_spinePath = path; }
    wxString GetBackPath() const { return m_backPath; }
    void SetBackPath(const wxString& path) { m_backPath = path; }
    wxString GetBackRightPath() const { return m_backRightPath; }
    void SetBackRightPath(const wxString& path) { m_backRightPath = path; }

    // As with the paths, these read and write the member and not the check box of a similar name.
    bool GetFrontHideSeparator() const { return m_frontHideSeparator; }
    void SetFrontHideSeparator(bool hide) { m_frontHideSeparator = hide; }
    bool GetBackHideSeparator() const { return m_backHideSeparator; }
    void SetBackHideSeparator(bool hide) { m_backHideSeparator = hide; }
    bool GetUseFrontRight() const { return m_useFrontRight; }
    void SetUseFrontRight(bool use) { m_useFrontRight = use; }
    bool GetUseBackRight() const { return m_useBackRight; }
    void SetUseBackRight(bool use) { m_useBackRight = use; }
    bool GetDatLabel() const { return m_datLabel; }
    void SetDatLabel(bool dat) { m_datLabel = dat; }

    // The picture loaded for a slot while the dialog is open (empty when none).
    const wxImage& GetPicture(ImageSlot slot) const { return m_pictures[slot]; }

    // These return null while the control does not exist. The dialog destroys its child windows
    // along with itself, so callers must neither delete the pointers nor keep them longer than the
    // dialog.
    wxCheckBox* GetFrontHideBox() const { return m_frontHideBox; }
    wxCheckBox* GetFrontUseRightBox() const { return m_frontUseRightBox; }
    wxTextCtrl* GetFrontRightPathField() const { return m_frontRightPathField; }
    wxButton* GetFrontRightClearButton() const { return m_frontRightClearButton; }
    wxButton* GetFrontRightChooseButton() const { return m_frontRightChooseButton; }
    wxCheckBox* GetBackHideBox() const { return m_backHideBox; }
    wxCheckBox* GetBackUseRightBox() const { return m_backUseRightBox; }
    wxTextCtrl* GetBackRightPathField() const { return m_backRightPathField; }
    wxButton* GetBackRightClearButton() const { return m_backRightClearButton; }
    wxButton* GetBackRightChooseButton() const { return m_backRightChooseButton; }

private:
    void OnChoose(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnUseFrontRight(wxCommandEvent& event);
    void OnUseBackRight(wxCommandEvent& event);

    void ChoosePicture(ImageSlot slot);
    void ClearPicture(ImageSlot slot);
    wxString& PathOf(ImageSlot slot);
    void EnableRightControls(bool front, bool enable);
    void ApplyEnabling();

    wxCheckBox* m_frontHideBox = nullptr;
    wxCheckBox* m_frontUseRightBox = nullptr;
    wxTextCtrl* m_frontRightPathField = nullptr;
    wxButton* m_frontRightClearButton = nullptr;
    wxButton* m_frontRightChooseButton = nullptr;
    wxCheckBox* m_backHideBox = nullptr;
    wxCheckBox* m_backUseRightBox = nullptr;
    wxTextCtrl* m_backRightPathField = nullptr;
    wxButton* m_backRightClearButton = nullptr;
    wxButton* m_backRightChooseButton = nullptr;

    // Working copies; the caller sets every flag before Create.
    bool m_backHideSeparator;
    wxString m_backPath;
    wxString m_backRightPath;
    bool m_frontHideSeparator;
    wxString m_frontPath;
    wxString m_frontRightPath;
    wxString m_spinePath;
    bool m_datLabel;
    bool m_useBackRight;
    bool m_useFrontRight;
    // One image per slot, indexed directly by ImageSlot without a bounds check, so a slot must be
    // below SlotCount. GetPicture returns a reference into this array; copy the image if it has to
    // outlive the dialog.
    std::array<wxImage, SlotCount> m_pictures;

    wxDECLARE_DYNAMIC_CLASS(labelOptions);
    wxDECLARE_EVENT_TABLE();
};

#pragma once

#include <wx/docview.h>

class EntryField;
class LabelDocument;
class MDIChild;

class TextEditView : public wxView
{
public:
    TextEditView() = default;

    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow = true) override;
    wxPrintout* OnCreatePrintout() override;
    void OnChangeFilename() override;

    // Puts the "*" on the frame's title, or takes it off, when the document's modified
    // state (its flag or any edited field) differs from what the title shows.
    void ShowModifiedState();

    MDIChild* GetEditorFrame() const { return frame; }
    LabelDocument* GetLabelDocument() const;

private:
    void OnFont(wxCommandEvent& event);
    void OnFontAttribute(wxCommandEvent& event);
    void OnAlign(wxCommandEvent& event);
    void OnFullSheet(wxCommandEvent& event);
    void OnDatLabel(wxCommandEvent& event);
    void OnPosition(wxCommandEvent& event);
    void OnCardOption(wxCommandEvent& event);
    // The marks of the card options in the frame's Format menu, from the label.
    void ShowCardOptions();
    void OnApplyStyle(wxCommandEvent& event);
    void OnCheckLabel(wxCommandEvent& event);
    void OnExportPdf(wxCommandEvent& event);
    void OnExportPrintShop(wxCommandEvent& event);
    void OnExportImage(wxCommandEvent& event);

    MDIChild* frame = nullptr;
    bool m_titleShowsModified = false;

    wxDECLARE_DYNAMIC_CLASS(TextEditView);
    wxDECLARE_EVENT_TABLE();
};

// The entry field that has the keyboard focus, or null.
EntryField* FocusedEntryField();

#include "editor/TextEditView.h"

#include "app/LabelMenus.h"
#include "app/QuillboxApp.h"
#include "dialogs/FontStyleDialog.h"
#include "document/LabelDocument.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"

#include <wx/menu.h>

wxIMPLEMENT_DYNAMIC_CLASS(TextEditView, wxView);

// clang-format off
wxBEGIN_EVENT_TABLE(TextEditView, wxView)
    EVT_MENU(Cmd::Font, TextEditView::OnFont)
    EVT_MENU(wxID_BOLD, TextEditView::OnFontAttribute)
    EVT_MENU(wxID_ITALIC, TextEditView::OnFontAttribute)
    EVT_MENU(wxID_UNDERLINE, TextEditView::OnFontAttribute)
    EVT_MENU(wxID_JUSTIFY_LEFT, TextEditView::OnAlign)
    EVT_MENU(wxID_JUSTIFY_CENTER, TextEditView::OnAlign)
    EVT_MENU(wxID_JUSTIFY_RIGHT, TextEditView::OnAlign)
    EVT_MENU(Cmd::FullSheet, TextEditView::OnFullSheet)
    EVT_MENU(Cmd::DatLabel, TextEditView::OnDatLabel)
    EVT_MENU(Cmd::TopLeft, TextEditView::OnPosition)
    EVT_MENU(Cmd::TopRight, TextEditView::OnPosition)
    EVT_MENU(Cmd::BottomLeft, TextEditView::OnPosition)
    EVT_MENU(Cmd::BottomRight, TextEditView::OnPosition)
wxEND_EVENT_TABLE()
// clang-format on

EntryField* FocusedEntryField()
{
    return dynamic_cast<EntryField*>(wxWindow::FindFocus());
}

LabelDocument* TextEditView::GetLabelDocument() const
{
    return wxStaticCast(GetDocument(), LabelDocument);
}

bool TextEditView::OnCreate(wxDocument* doc, long)
{
    frame = wxGetApp().CreateEditorFrame(doc, this);
    frame->Show(true);
    Activate(true);
    return true;
}

bool TextEditView::OnClose(bool deleteWindow)
{
    if (!GetDocument()->Close())
        return false;
    Activate(false);
    if (frame)
        wxGetApp().GetDocManager()->FileHistoryRemoveMenu(frame->GetMenuBar()->GetMenu(0));
    if (deleteWindow && frame)
    {
        frame->Destroy();
        frame = nullptr;
        SetFrame(nullptr);
    }
    return true;
}

void TextEditView::OnChangeFilename()
{
    // The framework writes the name, with "*" when the document reports itself modified.
    wxView::OnChangeFilename();
    m_titleShowsModified = GetDocument() && GetDocument()->IsModified();
}

void TextEditView::ShowModifiedState()
{
    if (GetDocument() && GetDocument()->IsModified() != m_titleShowsModified)
        OnChangeFilename();
}

void TextEditView::OnUpdate(wxView*, wxObject*)
{
    LabelDocument* doc = GetLabelDocument();
    if (!frame)
        return;
    if (doc->datLabel)
        doc->fullSheet = false;
    const bool normalSizes = !doc->datLabel;

    wxMenuBar* bar = frame->GetMenuBar();
    for (int id : {Cmd::FullSheet, Cmd::TopLeft, Cmd::TopRight, Cmd::BottomLeft, Cmd::BottomRight})
        bar->Enable(id, normalSizes);

    frame->Field(Entry::Details)->Enable(normalSizes);
    for (int row = 0; row < Entry::Rows; ++row)
    {
        frame->Field(Entry::FrontRight(row))->Enable(normalSizes);
        if (row >= 14)
            frame->Field(Entry::FrontLeft(row))->Enable(normalSizes);
        frame->Field(Entry::BackLeft(row))->Enable(normalSizes || row < 2);
        frame->Field(Entry::BackRight(row))->Enable(normalSizes);
        if (normalSizes && row >= 5)
        {
            frame->Field(Entry::BackLeft(row))->Enable(doc->fullSheet);
            frame->Field(Entry::BackRight(row))->Enable(doc->fullSheet);
        }
    }

    bar->Check(Cmd::TopLeft, doc->topLeft);
    bar->Check(Cmd::TopRight, doc->topRight);
    bar->Check(Cmd::BottomLeft, doc->bottomLeft);
    bar->Check(Cmd::BottomRight, doc->bottomRight);
    bar->Check(Cmd::DatLabel, doc->datLabel);
    bar->Check(Cmd::FullSheet, doc->fullSheet);
}

void TextEditView::OnFontAttribute(wxCommandEvent& event)
{
    EntryField* field = FocusedEntryField();
    if (!field)
        return;
    FieldStyle style = field->GetFieldStyle();
    switch (event.GetId())
    {
    case wxID_BOLD:
        // Anything but a normal weight (bold or light) goes back to normal.
        style.weight = style.weight == wxFONTWEIGHT_NORMAL ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL;
        break;
    case wxID_ITALIC:
        style.style = style.style == wxFONTSTYLE_NORMAL ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL;
        break;
    default:
        style.underline = !style.underline;
        break;
    }
    field->SetFieldStyle(style);
    field->MarkDirty();
}

void TextEditView::OnAlign(wxCommandEvent& event)
{
    EntryField* field = FocusedEntryField();
    if (!field)
        return;
    FieldStyle style = field->GetFieldStyle();
    switch (event.GetId())
    {
    case wxID_JUSTIFY_CENTER:
        style.align = wxTEXT_ALIGNMENT_CENTRE;
        break;
    case wxID_JUSTIFY_RIGHT:
        style.align = wxTEXT_ALIGNMENT_RIGHT;
        break;
    default:
        style.align = wxTEXT_ALIGNMENT_LEFT;
        break;
    }
    field->SetFieldStyle(style);
    field->MarkDirty();
}

void TextEditView::OnFont(wxCommandEvent&)
{
    EntryField* field = FocusedEntryField();
    if (!field)
        return;
    FontStyleDialog dialog(frame, field->GetFieldStyle());
    if (dialog.ShowModal() != wxID_OK)
        return;
    field->SetFieldStyle(dialog.GetFieldStyle());
    field->MarkDirty();
    field->SetSelection(0, 0);
    field->SetInsertionPoint(0);
}

void TextEditView::OnFullSheet(wxCommandEvent& event)
{
    GetLabelDocument()->fullSheet = event.IsChecked();
    OnUpdate(nullptr, nullptr);
}

void TextEditView::OnDatLabel(wxCommandEvent& event)
{
    LabelDocument* doc = GetLabelDocument();
    doc->datLabel = event.IsChecked();
    doc->Modify(true);
    OnUpdate(nullptr, nullptr);
}

void TextEditView::OnPosition(wxCommandEvent& event)
{
    LabelDocument* doc = GetLabelDocument();
    struct
    {
        int id;
        bool* flag;
    } positions[] = {{Cmd::TopLeft, &doc->topLeft},
                     {Cmd::TopRight, &doc->topRight},
                     {Cmd::BottomLeft, &doc->bottomLeft},
                     {Cmd::BottomRight, &doc->bottomRight}};
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    for (auto& position : positions)
    {
        if (position.id == event.GetId())
        {
            *position.flag = event.IsChecked();
            continue;
        }
        *position.flag = false;
        if (bar)
            bar->Check(position.id, false);
    }
    doc->Modify(true);
}

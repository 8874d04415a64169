#pragma once

#include "tests/gui/GuiTest.h"

#include "label/LabelDocument.h"
#include "editor/EntryField.h"
#include "editor/MDIChild.h"
#include "editor/TextEditView.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

namespace guitest
{
// The current label of the document manager, if any.
inline LabelDocument* CurrentLabel()
{
    return wxDynamicCast(wxGetApp().GetDocManager()->GetCurrentDocument(), LabelDocument);
}

inline MDIChild* EditorOf(LabelDocument* doc)
{
    return doc ? doc->GetEditorFrame() : nullptr;
}

// File > New, as the user chooses it.
inline LabelDocument* NewLabel()
{
    const size_t before = wxGetApp().GetDocManager()->GetDocumentsVector().size();
    Command(Frame(), wxID_NEW);
    WaitFor([&] { return wxGetApp().GetDocManager()->GetDocumentsVector().size() > before; });
    Pump(30);
    return CurrentLabel();
}

// Closes every label without asking.
inline void CloseAllLabels()
{
    for (wxDocument* d : wxGetApp().GetDocManager()->GetDocumentsVector())
        d->Modify(false);
    wxGetApp().GetDocManager()->CloseDocuments(true);
    Pump(30);
}

inline void FocusField(wxWindow* field)
{
    field->SetFocus();
    WaitFor([&] { return wxWindow::FindFocus() == field; }, 2000);
    EXPECT_EQ(wxWindow::FindFocus(), field);
}
} // namespace guitest

// A fresh new label for each test, closed without asking afterwards.
class EditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        doc = guitest::NewLabel();
        ASSERT_NE(doc, nullptr);
        frame = guitest::EditorOf(doc);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override { guitest::CloseAllLabels(); }

    LabelDocument* doc = nullptr;
    MDIChild* frame = nullptr;
};

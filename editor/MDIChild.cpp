/*
 * Builds the editor window of one label and ties its entry fields to the document and the undo
 * history. Validators link each field to a string of the document, so texts move between the two
 * only when a transfer runs. Typing goes into the history through OnEntryText, while SetEntries
 * submits many texts, and perhaps a picture, as one step. Key, wheel and focus events become focus
 * moves and scrolling of the panel. DetachHistory belongs to the closing of the label, as it cuts
 * the link the typing handlers use.
 */
#include "editor/MDIChild.h"

#include "editor/EntriesStep.h"
#include "editor/EntryField.h"
#include "editor/EntryNavigation.h"
#include "editor/LabelMenus.h"
#include "editor/TextEditView.h"
#include "label/LabelDocument.h"
#include "label/LabelHistory.h"
#include "pictures/BackgroundImagesCommand.h"
#include "pictures/PictureFile.h"
#include "print/CardHitTest.h"
#include "print/LabelLayout.h"
#include "resources/PictureBitmaps.h"
#include "tracks/TrackList.h"

#include <algorithm>
#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/time.h>
#include <wx/valtext.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace
{
// The modulo drops the column and leaves the row, so both back columns are covered. With 18 rows
// and the back starting at entry 38, entry 42 gives (42 - 2) % 18 = 4 and stays enabled; 43 and 61
// both give 5 and start disabled. TextEditView::OnUpdate later sets the same rows from the
// full-sheet option.
bool StartsDisabled(int entry)
{
    // Back rows 5..17: a new label has the normal size.
    const int row = (entry - 2) % Entry::Rows;
    return entry >= Entry::BackLeft(0) && row >= 5;
}
} // namespace

MDIChild::MDIChild(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos, const wxSize& size, long style)
{
    // The fields are children of the panel, not of the frame; this style lets Validate and the
    // transfer calls go down to them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    wxDocMDIChildFrame::Create(doc, view, parent, id, title, pos, size, style, "frame");
    // 8-point Arial, which the fields take as their own font: a field in the default
    // style needs no text attributes.
    SetFont(EntryField::MakeFont(FieldStyle(), FieldStyle().pointSize));
    BuildEditorControls();
    SetIcon(PictureIcon("INLAY.ICO"));

    // Keys reach the frame from the focused field before GTK moves the focus itself.
    Bind(wxEVT_CHAR_HOOK, &MDIChild::OnCharHook, this);
    Bind(wxEVT_CHILD_FOCUS, &MDIChild::OnChildFocus, this);
    Bind(wxEVT_MENU_HIGHLIGHT, &MDIChild::OnMenuHighlight, this);
    Bind(wxEVT_IDLE, &MDIChild::OnIdle, this);
}

int MDIChild::FocusedEntry() const
{
    const wxWindow* focus = FindFocus();
    for (int entry = 0; entry < Entry::Count; ++entry)
        if (m_fields[entry] && m_fields[entry] == focus)
            return entry;
    return -1;
}

void MDIChild::FocusEntry(int entry)
{
    if (entry < 0 || entry >= Entry::Count || !m_fields[entry])
        return;
    m_fields[entry]->SetFocus();
    // Needed although OnChildFocus scrolls too: a field that already has the focus gets no new
    // focus event.
    ScrollIntoView(m_fields[entry]);
}

void MDIChild::ScrollIntoView(wxWindow* field)
{
    // Positions of the panel's children are relative to its visible part.
    int viewX = 0, viewY = 0;
    // The scroll unit is one pixel, so the view start can be added to a child's position: a field
    // at y 350 in a panel scrolled by 200 lies at 550 of the whole content.
    m_panel->GetViewStart(&viewX, &viewY);
    const wxRect rect = field->GetRect();
    const int top = EntryNavigation::ScrollToShow(viewY, m_panel->GetClientSize().y, viewY + rect.y, rect.height);
    if (top != viewY)
        m_panel->Scroll(viewX, top);
}

// Turns Tab, Shift+Tab, Up and Down into moves between enabled fields. An event that is not
// skipped goes no further, so every other key, such as Ctrl+Tab or Shift+Up, has to be skipped to
// have its usual effect.
void MDIChild::OnCharHook(wxKeyEvent& event)
{
#ifdef __WXGTK__
    // A menu opened from the keyboard (F10) holds the keys while the caret stays in the
    // field: the arrows and Return belong to the menu then.
    if (GtkWidget* grab = gtk_grab_get_current(); grab && GTK_IS_MENU_SHELL(grab))
    {
        event.Skip();
        return;
    }
#endif
    const int entry = FocusedEntry();
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    EntryNavigation::EnabledEntries enabled{};
    for (int e = 0; e < Entry::Count; ++e)
        enabled[e] = m_fields[e]->IsThisEnabled();

    int target = -1;
    if (entry >= 0 && key == WXK_TAB && (modifiers == wxMOD_NONE || modifiers == wxMOD_SHIFT))
        target = EntryNavigation::NextInOrder(entry, enabled, modifiers == wxMOD_NONE);
    else if (entry >= 0 && (key == WXK_UP || key == WXK_DOWN) && modifiers == wxMOD_NONE)
        target = EntryNavigation::NextInList(entry, enabled, key == WXK_DOWN);
    else
    {
        event.Skip();
        return;
    }
    // At the end of a list the focus stays where it is rather than wander off.
    FocusEntry(target);
}

void MDIChild::OnChildFocus(wxChildFocusEvent& event)
{
    event.Skip();
    if (dynamic_cast<EntryField*>(event.GetWindow()) && event.GetWindow()->GetParent() == m_panel)
        ScrollIntoView(event.GetWindow());
}

void MDIChild::OnMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    {
        event.Skip();
        return;
    }
    // A notch moves whole field rows; the scroll unit itself stays one pixel.
    const int pixels = EntryNavigation::WheelScrollPixels(event.GetWheelRotation(), event.GetWheelDelta(),
                                                          event.GetLinesPerAction(), EntryField::RowHeight(this));
    int viewX = 0, viewY = 0;
    m_panel->GetViewStart(&viewX, &viewY);
    // Scroll reads -1 as leaving that axis alone, so a position above the top has to become 0:
    // from 10, a move of -60 gives -50 and then 0.
    m_panel->Scroll(viewX, std::max(0, viewY + pixels));
}

void MDIChild::OnMenuHighlight(wxMenuEvent& event)
{
    DoGiveHelp(LabelMenuHelp(GetMenuBar(), event.GetMenuId()), true);
}

void MDIChild::DoGiveHelp(const wxString& text, bool show)
{
    if (wxFrame* parent = GetMDIParent())
        parent->DoGiveHelp(text, show);
}

void MDIChild::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // One place for the title's "*": whatever changed a field or the document shows here.
    if (auto* view = wxDynamicCast(GetView(), TextEditView))
        view->ShowModifiedState();
}

// firstEntry has to be the first entry of a column. The wheel is bound on each field as well, so
// that turning it over a field scrolls the panel.
void MDIChild::AddColumn(wxWindow* panel, wxSizer* block, int firstEntry)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    block->Add(column, 1, wxALL, 2);
    for (int row = 0; row < Entry::Rows; ++row)
    {
        const int entry = firstEntry + row;
        auto* field = new EntryField(panel, Entry::Id(entry), wxTE_RICH, FieldStyle::Track());
        if (StartsDisabled(entry))
            field->Disable();
        column->Add(field, 0, wxEXPAND | wxALL, 0);
        field->Bind(wxEVT_MOUSEWHEEL, &MDIChild::OnMouseWheel, this);
        m_fields[entry] = field;
    }
}

void MDIChild::BuildEditorControls()
{
    SetMenuBar(BuildLabelMenuBar(MenuBarKind::Editor, &m_fileMenu, &m_optionsMenu, &m_editMenu));

    // At the frame's size from the start: a scrolled window first allocated at its
    // default 1x1 has no room for its scroll bars.
    auto* panel = new wxScrolledWindow(this, 10077, wxDefaultPosition, GetClientSize(),
                                       wxVSCROLL | wxHSCROLL | wxSUNKEN_BORDER, "panel");
    panel->SetScrollbars(1, 1, 0, 0);
    panel->Bind(wxEVT_MOUSEWHEEL, &MDIChild::OnMouseWheel, this);
    m_panel = panel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    panel->SetSizer(top);

    auto* header = new wxGridSizer(0, 2, 0, 0);
    top->Add(header, 0, wxEXPAND | wxALL, 2);
    for (int entry : {Entry::Title, Entry::Details})
    {
        auto* field = new EntryField(panel, Entry::Id(entry), wxTE_RICH | wxSUNKEN_BORDER, FieldStyle::Header());
        header->Add(field, 0, wxEXPAND | wxALL, 5);
        field->Bind(wxEVT_MOUSEWHEEL, &MDIChild::OnMouseWheel, this);
        m_fields[entry] = field;
    }
    top->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL),
             0, wxEXPAND | wxALL, 5);

    // Each pass makes one side of the card: its left column, a line, and the column that starts
    // Entry::Rows later. With 18 rows the front takes entries 2..19 and 20..37, the back 38..55
    // and 56..73.
    for (int firstLeft : {Entry::FrontLeft(0), Entry::BackLeft(0)})
    {
        auto* block = new wxBoxSizer(wxHORIZONTAL);
        top->Add(block, 0, wxEXPAND | wxALL, 3);
        AddColumn(panel, block, firstLeft);
        block->Add(new wxStaticLine(panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL),
                   0, wxEXPAND | wxALL, 1);
        AddColumn(panel, block, firstLeft + Entry::Rows);
    }
    // The scroll range was set to zero above and now comes from the sizer's full size, so this has
    // to follow the last field.
    panel->FitInside();

    for (EntryField* field : m_fields)
        field->DiscardEdits();

    auto* doc = wxStaticCast(GetDocument(), LabelDocument);
    for (int entry = 0; entry < Entry::Count; ++entry)
    {
        EntryField* field = m_fields[entry];
        // The validator keeps a pointer to the document's string, which has to stay in place as
        // long as the fields can be transferred.
        field->SetValidator(wxTextValidator(wxFILTER_NONE, doc->FieldText(entry)));
        // An empty field says which entry it is, as the Card View names it; a hint is no text.
        const wxString name = CardHitName({entry, CardPart::Row});
        field->SetAccessibleName(name);
        field->SetHint(name);
        field->Bind(wxEVT_TEXT, &MDIChild::OnEntryText, this);
        field->Bind(wxEVT_KILL_FOCUS, &MDIChild::OnEntryFocusLost, this);
    }
    // Until this is set, OnEntryText finds no history and makes no step.
    m_label = doc;
    if (LabelHistory* history = doc->GetHistory())
    {
        history->SetEditMenu(m_editMenu);
        history->SetMenuStrings();
    }

    wxDocManager* manager = wxDocManager::GetDocumentManager();
    // The document manager keeps this menu registered, so TextEditView::OnClose takes it out again
    // before the frame goes.
    manager->FileHistoryUseMenu(m_fileMenu);
    manager->FileHistoryAddFilesToMenu(m_fileMenu);
}

bool MDIChild::IsAnyFieldEdited() const
{
    for (const EntryField* field : m_fields)
        if (field && field->IsModified())
            return true;
    return false;
}

void MDIChild::MarkFieldsEdited(bool edited)
{
    for (EntryField* field : m_fields)
    {
        if (!field)
            continue;
        if (edited)
            field->MarkDirty();
        else
            field->DiscardEdits();
    }
}

void MDIChild::ShowModifiedState()
{
    wxDocument* doc = GetDocument();
    if (auto* view = wxDynamicCast(doc ? doc->GetFirstView() : nullptr, TextEditView))
        view->ShowModifiedState();
}

const FieldStyle& MDIChild::GetEntryStyle(int entry) const
{
    return m_fields[entry]->GetFieldStyle();
}

void MDIChild::SetEntryStyle(int entry, const FieldStyle& style)
{
    m_fields[entry]->SetFieldStyle(style);
}

wxString MDIChild::GetEntryValue(int entry) const
{
    return m_fields[entry]->GetValue();
}

// The function holds the plain frame pointer and looks up the style at each call, so it follows
// later style changes but must not be used after the frame is destroyed. Without a frame it is
// empty and cannot be called.
std::function<const FieldStyle*(int entry)> FieldStylesOf(const MDIChild* frame)
{
    if (!frame)
        return {};
    return [frame](int entry) -> const FieldStyle* {
        const EntryField* field = frame->Field(entry);
        return field ? &field->GetFieldStyle() : nullptr;
    };
}

// The history gives up its Edit menu only if it is this frame's, so a menu set by another frame
// stays. With m_label null, later text and focus events pass without touching the history.
void MDIChild::DetachHistory()
{
    if (m_label)
        if (LabelHistory* history = m_label->GetHistory())
            if (history->GetEditMenu() == m_editMenu)
                history->SetEditMenu(nullptr);
    m_label = nullptr;
}

// The tests run in order, so a typed change is taken from the field only when there is a history
// to receive it. Text events the field does not report as typed make no step.
void MDIChild::OnEntryText(wxCommandEvent& event)
{
    event.Skip();
    auto* field = wxDynamicCast(event.GetEventObject(), EntryField);
    LabelHistory* history = m_label ? m_label->GetHistory() : nullptr;
    wxString before;
    if (!field || !history || !field->TakeTypedChange(&before))
        return;
    history->SubmitBurst(
        new TypingStep(m_label, Entry::FromId(field->GetId()), before, field->GetValue()),
        wxGetLocalTimeMillis().GetValue());
}

// Keeps typing in the next field from joining this field's burst. The event is skipped because the
// text control needs it for its own focus handling.
void MDIChild::OnEntryFocusLost(wxFocusEvent& event)
{
    event.Skip();
    if (LabelHistory* history = m_label ? m_label->GetHistory() : nullptr)
        history->EndBurst();
}

bool MDIChild::SetEntries(const std::vector<EntryText>& entries)
{
    return SetEntries(entries, _("Import Track List"), wxString());
}

// Collects the differences first and submits last, so a call that changes nothing leaves no undo
// step. A picture that fails to load does not hold back the texts.
bool MDIChild::SetEntries(const std::vector<EntryText>& entries, const wxString& name, const wxString& frontPicture)
{
    auto* doc = wxStaticCast(GetDocument(), LabelDocument);
    LabelHistory* history = doc ? doc->GetHistory() : nullptr;
    if (!history)
        return false;
    // One undo step; entries whose text stays as it is are left alone (and unmarked).
    auto* step = new EntriesStep(doc, name);
    bool changed = false;
    for (const EntryText& entry : entries)
    {
        if (entry.entry < 0 || entry.entry >= Entry::Count)
            continue;
        const wxString present = m_fields[entry.entry]->GetValue();
        if (present == entry.text)
            continue;
        step->SetText(entry.entry, present, entry.text, true);
        changed = true;
    }
    wxImage picture;
    // The file is loaded only if a path is given and differs from the present one, as the tests
    // stop at the first that fails.
    const bool newPicture = !frontPicture.empty() && frontPicture != doc->GetContent().imagePath[SlotFront] &&
                            LoadBackgroundPicture(frontPicture, picture, LabelLayout::PictureTarget(SlotFront));
    if (!changed && !newPicture)
    {
        // Never submitted, so the step still belongs to this function.
        delete step;
        return false;
    }
    if (!newPicture)
    {
        history->Submit(step);
        return true;
    }
    // The group makes texts and picture undo together; its text step is empty when only the
    // picture is new.
    auto* group = new StepGroup(name);
    group->Add(step);
    group->Add(NewFrontPictureStep(*doc, frontPicture, picture));
    history->Submit(group);
    return true;
}

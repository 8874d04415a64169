// File > Import Track List on a real label: the file chooser and the import dialog are
// answered through the modal-dialog hook, the dialog's controls set as a user sets them.

#include "tests/gui/EditorFixture.h"

#include "label/CoverFiles.h"
#include "label/LabelHistory.h"
#include "pictures/PictureFile.h"
#include "tracks/TrackImportDialog.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/HostileAudio.h"
#include "tests/support/ScopedEnvironment.h"

#include <functional>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/testing.h>

using namespace guitest;

namespace
{
// Runs the track list import on an open label, from the menu command to the text, pictures and
// undo state it leaves behind. A test writes its source files to a temporary directory, then sends
// ImportId to the frame inside wxTEST_DIALOG with the expected dialogs listed in the order they
// open. The hook classes answer those dialogs from OnInvoked while the command is still running,
// so the dialog's own state is checked there and the label's after the call returns. A message box
// opened from within the import dialog takes the next expectation in the list, which is why
// ReadMessage stands after DriveImport.
constexpr int ImportId = 10092;

// Answers the file chooser (several files allowed) with one path.
class AnswerChooser : public wxExpectModalBase<wxFileDialog, AnswerChooser>
{
public:
    explicit AnswerChooser(const wxString& path) : m_path(path) {}

protected:
    // Sets the path, then polls until the chooser reports exactly that one path, since the
    // selection may not be readable at once and the command reads it as soon as this returns.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // The import has to let the user pick several files, though the tests here choose just
        // one.
        EXPECT_TRUE(dialog->HasFlag(wxFD_MULTIPLE));
        dialog->SetPath(m_path);
        const bool taken = WaitFor(
            [&] {
                wxArrayString paths;
                dialog->GetPaths(paths);
                return paths.size() == 1 && paths[0] == m_path;
            },
            3000);
        EXPECT_TRUE(taken) << "the file chooser did not take " << m_path;
        // OK is the answer even after a timeout: the expectation above has already failed the
        // test, and the command still runs to its end.
        return wxID_OK;
    }

private:
    wxString m_path;
};

// Answers a message box with OK and keeps its text.
class ReadMessage : public wxExpectModalBase<wxMessageDialog, ReadMessage>
{
public:
    // The string belongs to the caller and must outlive the wxTEST_DIALOG call. It stays as it was
    // if no box appears.
    explicit ReadMessage(wxString* text) : m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        *m_text = box->GetMessage();
        return wxID_OK;
    }

private:
    // A pointer, because OnInvoked is const and the hook object is a temporary inside the macro:
    // the text has to leave by way of the caller's string.
    wxString* m_text;
};

// Runs `action` on the import dialog and answers with what it returns.
class DriveImport : public wxExpectModalBase<TrackImportDialog, DriveImport>
{
public:
    using Action = std::function<int(TrackImportDialog&)>;
    explicit DriveImport(Action action) : m_action(std::move(action)) {}

protected:
    // The action's result becomes what ShowModal returns. It must be a real button id, as the
    // testing hook reads wxID_NONE as "this expectation did not match the dialog".
    int OnInvoked(TrackImportDialog* dialog) const override { return m_action(*dialog); }

private:
    Action m_action;
};

// Selects an entry by its zero-based index and sends the choice event by hand, because
// wxChoice::SetSelection sends none and the dialog would not recalculate. The handlers have run by
// the time this returns, so the caller can check the result on its next line.
void Choose(wxChoice* choice, int index)
{
    // A failed ASSERT leaves this helper alone; the calling test goes on with the old selection.
    ASSERT_TRUE(choice->IsEnabled());
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetInt(index);
    event.SetEventObject(choice);
    choice->ProcessWindowEvent(event);
}

// SetValue sends no event either, so the checkbox event follows it. The value is set first, so
// that a handler reading the box finds the new state.
void Tick(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on);
    event.SetEventObject(box);
    box->ProcessWindowEvent(event);
}

// Takes the result of FindWindow as it comes, so a wrong id shows as a failed assertion and not as
// a crash. Sending the event directly would also reach a disabled button, which a user could not
// press; hence the check for that.
void Click(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled());
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// OK as the user presses it: the dialog checks the plan and closes only when it is good.
// (Under the hook the modal loop never runs, so the dialog is shown plainly here and
// a close is seen as the dialog hiding itself.)
int PressOk(TrackImportDialog& dialog)
{
    dialog.Show();
    Click(dialog.FindWindow(wxID_OK));
    // Must be read before Hide() below, which would make a refused OK look like a close.
    const bool closed = !dialog.IsShown();
    dialog.Hide();
    // A refused plan comes back as wxID_CANCEL, so a test that returns this value to the hook ends
    // the command as cancelled, and the checks on the label then fail.
    return closed ? wxID_OK : wxID_CANCEL;
}

// Rows and columns count from zero. The tests read column 0 for the side letter, 3 for the title
// and 4 for the length.
wxString Cell(wxListCtrl* list, long row, int column)
{
    return list->GetItemText(row, column);
}

// Adds a temporary directory and a snapshot of the label's texts to the editor fixture, whose
// frame and doc the tests use. GoogleTest builds a new fixture for each test, so file names such
// as list.txt can be used again without clashing.
class TrackImportTest : public EditorTest
{
protected:
    // Takes the texts of the entries numbered from the title to the last right-hand row, both
    // included. Two snapshots can be compared as a whole to show that an import changed nothing or
    // that undo restored it all. It relies on the entry numbers being consecutive; if they are
    // reordered, the range has to be looked at again.
    std::vector<wxString> FrontTexts() const
    {
        std::vector<wxString> texts;
        for (int e = Entry::Title; e <= Entry::FrontRight(17); ++e)
            texts.push_back(frame->Field(e)->GetValue());
        return texts;
    }

    TempDir dir;
};
} // namespace

// Follows one playlist through reordering, removal, splitting and formatting to the written rows.
// The playlist order 4, 2, 1, 3 differs from both the file names and the track tags, so "Song 4"
// in the first row shows that the playlist decides the order.
TEST_F(TrackImportTest, ImportsAPlaylistIntoTheFrontListsInTheirStyles)
{
    for (int i = 1; i <= 4; ++i)
    {
        const wxString wav = dir.File(wxString::Format("%d.wav", i));
        // The length is in milliseconds: file 4 gets 10000 + 4000 = 14 s, shown as 0:14, and file
        // 1 gets 11 s, shown as 0:11. Different lengths make a mixed-up row visible.
        ASSERT_TRUE(audiofix::WriteSilentWav(wav, 10000 + i * 1000));
        const std::string title = "Song " + std::to_string(i);
        ASSERT_TRUE(audiofix::WriteTags(wav, {title.c_str(), "Band", "Greatest", unsigned(i)}));
    }
    WriteFile(dir.File("mix.m3u"), "#EXTM3U\n4.wav\n2.wav\n1.wav\n3.wav\n");

    // The user's styles of the front lists stay as they are.
    FieldStyle bold = FieldStyle::Track();
    bold.weight = wxFONTWEIGHT_BOLD;
    bold.colour = wxColour(0, 0, 128);
    frame->Field(Entry::FrontLeft(0))->SetFieldStyle(bold);
    frame->Field(Entry::FrontRight(0))->SetFieldStyle(bold);
    // Side A will get a single track, so this row lies beyond what the import fills. It would
    // survive if the import wrote just the rows it needs.
    frame->Field(Entry::FrontLeft(6))->SetEntryText("an old entry");
    frame->Field(Entry::Title)->SetEntryText("My Mix");
    // Setting up the fields has not marked the document as modified, so the flag checked at the
    // end comes from the import.
    ASSERT_FALSE(doc->IsModified());
    EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(ImportId)) << "enabled with a label open";

    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("mix.m3u")),
                  DriveImport([](TrackImportDialog& dialog) {
                      // The list as read, the tape that fits, the artist left to the details.
                      wxListView* list = dialog.GetList();
                      EXPECT_EQ(list->GetItemCount(), 4);
                      EXPECT_EQ(Cell(list, 0, 3), "Song 4");
                      EXPECT_EQ(Cell(list, 0, 4), "0:14");
                      EXPECT_EQ(dialog.GetTapeChoice()->GetStringSelection(), "C46");
                      EXPECT_EQ(dialog.GetFormatChoice()->GetSelection(), 0);

                      // Move "Song 1" (third) to the top, drop "Song 3" (last).
                      dialog.Select(2);
                      // The order goes from 4, 2, 1, 3 to 4, 1, 2, 3 and then to 1, 4, 2, 3. The
                      // second click works without selecting again because the selection moves
                      // along with the track.
                      Click(dialog.FindWindow(10101)); // Move Up
                      Click(dialog.FindWindow(10101));
                      EXPECT_EQ(Cell(list, 0, 3), "Song 1");
                      // The moves left the last row alone, so row 3 is still "Song 3".
                      dialog.Select(3);
                      Click(dialog.FindWindow(10103)); // Remove
                      EXPECT_EQ(list->GetItemCount(), 3);

                      // Split after the first track, numbers and lengths on.
                      Choose(dialog.GetSplitChoice(), 2);
                      EXPECT_EQ(Cell(list, 0, 0), "A");
                      EXPECT_EQ(Cell(list, 1, 0), "B");
                      Choose(dialog.GetFormatChoice(), 1);
                      Tick(dialog.GetNumberBox(), true);
                      Tick(dialog.GetLengthBox(), true);
                      // A C46 has 23:00 on each side; less the 0:11 of "Song 1" that leaves 22:49.
                      EXPECT_TRUE(dialog.GetSideText(0)->GetLabel().StartsWith("Side A: 1 track, 0:11 of 23:00, 22:49 left"))
                          << dialog.GetSideText(0)->GetLabel();
                      return PressOk(dialog);
                  }));

    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "1. Band - Song 1 0:11");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(1))->GetValue(), "");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(6))->GetValue(), "") << "the old list is replaced, not mixed in";
    // Numbering runs on across the sides: side A ends with 1, so side B starts with 2.
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetValue(), "2. Band - Song 4 0:14");
    EXPECT_EQ(frame->Field(Entry::FrontRight(1))->GetValue(), "3. Band - Song 2 0:12");
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "My Mix") << "a title already written stays";
    EXPECT_EQ(frame->Field(Entry::Details)->GetValue(), "Band");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetFieldStyle(), bold);
    EXPECT_EQ(frame->Field(Entry::FrontRight(0))->GetFieldStyle(), bold);
    // The style belongs to the single field: the bold set on the first row has not spread to the
    // next row the import filled.
    EXPECT_EQ(frame->Field(Entry::FrontRight(1))->GetFieldStyle(), FieldStyle::Track());
    EXPECT_TRUE(doc->IsModified());
}

// Both lines name the same artist, so it goes to the details and the rows hold the titles alone.
// The title stays empty, as the list gives no album to fill it with. The times are read as lengths
// and do not appear in the rows, since the length box is left unticked.
TEST_F(TrackImportTest, ATextListFillsTitleAndDetailsWhenEmpty)
{
    WriteFile(dir.File("list.txt"), "Band - Opening 3:00\nBand - Closing 4:00\n");
    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("list.txt")),
                  DriveImport([](TrackImportDialog& dialog) { return PressOk(dialog); }));
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "Opening");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(1))->GetValue(), "Closing");
    EXPECT_EQ(frame->Field(Entry::Title)->GetValue(), "") << "a text list has no album";
    EXPECT_EQ(frame->Field(Entry::Details)->GetValue(), "Band");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(TrackImportTest, TheImportIsOneUndoStep)
{
    // Row 3 lies beyond the two imported tracks, so the import clears it, and undo has to bring
    // back this text as well as empty the new rows.
    frame->Field(Entry::FrontLeft(3))->SetEntryText("an earlier entry");
    WriteFile(dir.File("list.txt"), "Band - Opening 3:00\nBand - Closing 4:00\n");
    const std::vector<wxString> before = FrontTexts();
    ASSERT_FALSE(doc->IsModified());
    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("list.txt")),
                  DriveImport([](TrackImportDialog& dialog) { return PressOk(dialog); }));
    const std::vector<wxString> after = FrontTexts();
    // Without a real change, the comparison after undo would pass without proving anything.
    ASSERT_NE(after, before);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_UNDO)->GetItemLabelText(), "Undo Import Track List");

    Command(frame, wxID_UNDO);
    EXPECT_EQ(FrontTexts(), before) << "one undo takes the whole import back";
    EXPECT_FALSE(doc->IsModified()) << "back at the state as saved";
    Command(frame, wxID_REDO);
    EXPECT_EQ(FrontTexts(), after);
    EXPECT_TRUE(doc->IsModified());
}

// The hook is given the chooser and one message box and no import dialog, so the test also fails
// if that dialog opens for a file that could not be read.
TEST_F(TrackImportTest, BadFilesGiveAMessageAndChangeNothing)
{
    frame->Field(Entry::FrontLeft(0))->SetEntryText("keep me");
    const std::vector<wxString> before = FrontTexts();
    const struct
    {
        const char* name;
        std::string bytes;
        // Follows the path at the start of the message. The wording after it is left open, so it
        // can change without breaking the test.
        const char* line;
    } cases[] = {
        {"binary.txt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ", line 2: "},
        {"broken.cue", "FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 1:00\n", ", line 3: "},
        {"gone.m3u", "#EXTM3U\nnot here.mp3\n", ", line 2: "},
    };
    for (const auto& c : cases)
    {
        const wxString path = dir.File(c.name);
        WriteFile(path, c.bytes);
        // A new string for each case, so a text left from the case before cannot satisfy the
        // check.
        wxString shown;
        wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(path),
                      ReadMessage(&shown));
        EXPECT_TRUE(shown.StartsWith(path + c.line)) << shown;
        EXPECT_EQ(FrontTexts(), before) << c.name;
        EXPECT_FALSE(doc->IsModified()) << c.name;
    }
}

// Time and rows are separate limits: twenty tracks of 1:00 make 20:00, which fits the 23:00 of a
// C46 side, but the side has fewer than twenty rows. The plan has to be refused with a message,
// with no tracks dropped.
TEST_F(TrackImportTest, ASideWithMoreTracksThanRowsIsRefusedNotCut)
{
    std::string text;
    for (int i = 1; i <= 20; ++i)
        text += "Song " + std::to_string(i) + " 1:00\n";
    WriteFile(dir.File("twenty.txt"), text);
    const std::vector<wxString> before = FrontTexts();

    wxString refusal;
    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("twenty.txt")),
                  DriveImport([](TrackImportDialog& dialog) {
                      // All twenty fit on one side of a C46 in time, not in rows.
                      EXPECT_EQ(dialog.GetSideA(), 20u);
                      // The refusal box opens during this call and is answered by the ReadMessage
                      // listed after DriveImport.
                      EXPECT_EQ(PressOk(dialog), wxID_CANCEL) << "OK must not close the dialog";
                      // Moving the split makes both sides fit.
                      Choose(dialog.GetSplitChoice(), 11);
                      EXPECT_TRUE(dialog.GetPlan().error.empty());
                      // The plan is good by now, so it is the cancel alone that must keep the
                      // label unchanged.
                      return wxID_CANCEL; // and the user gives up after all
                  }),
                  ReadMessage(&refusal));
    EXPECT_TRUE(refusal.Contains("Side A has 20 tracks")) << refusal;
    EXPECT_EQ(FrontTexts(), before);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TrackImportTest, SideTimesTurnRedWhenASideIsOver)
{
    WriteFile(dir.File("long.txt"), "One 20:00\nTwo 20:00\nThree 20:00\n");
    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("long.txt")),
                  DriveImport([](TrackImportDialog& dialog) {
                      // The three tracks make 60:00. A C90 has 45:00 a side, so two go on side A
                      // (40:00) and one on side B (20:00).
                      EXPECT_EQ(dialog.GetTapeChoice()->GetStringSelection(), "C90");
                      Choose(dialog.GetTapeChoice(), 1); // C60: side B takes 40 of 30 minutes
                      // With 30:00 a side, a second track would bring side A to 40:00, so it keeps
                      // one. Side B gets the other two, 40:00 of 30:00, hence "10:00 over".
                      EXPECT_EQ(dialog.GetSideA(), 1u);
                      EXPECT_TRUE(dialog.GetSideText(1)->GetLabel().Contains("10:00 over"))
                          << dialog.GetSideText(1)->GetLabel();
                      EXPECT_EQ(dialog.GetSideText(1)->GetForegroundColour(), wxColour(200, 0, 0));
                      // Side A holds 20:00 of 30:00, so the red must be set for each side on its
                      // own.
                      EXPECT_NE(dialog.GetSideText(0)->GetForegroundColour(), wxColour(200, 0, 0));
                      // A custom tape of 100 minutes takes them.
                      Choose(dialog.GetTapeChoice(), 5);
                      EXPECT_TRUE(dialog.GetMinutes()->IsEnabled());
                      return wxID_CANCEL;
                  }));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TrackImportTest, AddingAFolderAppendsItsTracksAndABadFileAddsNothing)
{
    wxFileName::Mkdir(dir.File("album"));
    for (int i = 1; i <= 2; ++i)
    {
        const wxString wav = wxString::Format("%s/album/%d.wav", dir.Path(), i);
        ASSERT_TRUE(audiofix::WriteSilentWav(wav, 5000));
        const std::string title = "Album Song " + std::to_string(i);
        // The track numbers run against the file names: 1.wav gets 3 - 1 = 2 and 2.wav gets 1.
        // Sorting by name would therefore give the wrong order and be noticed.
        ASSERT_TRUE(audiofix::WriteTags(wav, {title.c_str(), "Band", "Record", unsigned(3 - i)}));
    }
    WriteFile(dir.File("first.txt"), "Opener 1:00\n");
    // The length is given because the first byte is zero; without it the string, and so the file,
    // would be empty.
    WriteFile(dir.File("noise.txt"), std::string("\0\1\2", 3));
    const wxString folder = dir.File("album");
    const wxString noise = dir.File("noise.txt");
    wxString refusal;
    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("first.txt")),
                  DriveImport([&](TrackImportDialog& dialog) {
                      EXPECT_TRUE(dialog.AddSources({folder})); // what Add Folder... does with the folder chosen
                      // The refused file reports false and opens the message box at once, inside
                      // this call. The rows already in the list must stay, which the count of 1 +
                      // 2 = 3 below confirms.
                      EXPECT_FALSE(dialog.AddSources({noise}));
                      wxListView* list = dialog.GetList();
                      EXPECT_EQ(list->GetItemCount(), 3);
                      EXPECT_EQ(Cell(list, 1, 3), "Album Song 2") << "the folder in track order";
                      EXPECT_EQ(Cell(list, 2, 3), "Album Song 1");
                      return PressOk(dialog);
                  }),
                  ReadMessage(&refusal));
    EXPECT_TRUE(refusal.StartsWith(noise + ", line 1: ")) << refusal;
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "Opener");
    // The artist stands in the row here, unlike in the list where all tracks share one; "Opener"
    // has no artist, so its row is the title alone.
    EXPECT_EQ(frame->Field(Entry::FrontLeft(1))->GetValue(), "Band - Album Song 2");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(2))->GetValue(), "Band - Album Song 1");
}

// A file that crashes the tag reader and a FIFO named as audio: the program lives on,
// each costs only itself and a message, and the import goes on with the rest.
TEST_F(TrackImportTest, HostileAudioFilesCostOnlyThemselves)
{
    for (const char* name : {"opener.wav", "second.wav"})
    {
        ASSERT_TRUE(audiofix::WriteSilentWav(dir.File(name), 4000));
        // The first letter of the file name picks the title. The album is empty and the track
        // number is 0.
        ASSERT_TRUE(audiofix::WriteTags(dir.File(name), {name[0] == 'o' ? "Opener" : "Second", "Band", "", 0}));
    }
    const wxString crash = dir.File("nested.m4a");
    const wxString fifo = dir.File("pipe.mp3");
    ASSERT_TRUE(hostile::WriteNestedAtoms(std::string(crash.utf8_str())));
    ASSERT_TRUE(hostile::MakeFifo(std::string(fifo.utf8_str())));
    const wxString second = dir.File("second.wav");

    // Two strings for two boxes. The expectations are used up in order, so the first AddSources
    // call fills crashMessage and the second fills leftOut.
    wxString crashMessage, leftOut;
    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("opener.wav")),
                  DriveImport([&](TrackImportDialog& dialog) {
                      EXPECT_FALSE(dialog.AddSources({crash}));
                      // True although the FIFO is left out: one usable file among the sources is
                      // enough. The call above had nothing but the crashing file and so returned
                      // false.
                      EXPECT_TRUE(dialog.AddSources({fifo, second}));
                      wxListView* list = dialog.GetList();
                      EXPECT_EQ(list->GetItemCount(), 2);
                      EXPECT_EQ(Cell(list, 1, 3), "Second");
                      return PressOk(dialog);
                  }),
                  ReadMessage(&crashMessage), ReadMessage(&leftOut));
    // Compared just up to the words about the tag reader, which leaves open how the reader ended.
    EXPECT_TRUE(crashMessage.StartsWith(crash + ": could not be read: it made the tag reader ")) << crashMessage;
    EXPECT_EQ(leftOut, "The import goes on without these files:\n\n" + fifo + ": could not be read: it is not a regular file.");
    // Compared by its ending, so the test does not depend on whether the artist precedes the
    // title.
    EXPECT_TRUE(frame->Field(Entry::FrontLeft(0))->GetValue().EndsWith("Opener"));
    EXPECT_TRUE(frame->Field(Entry::FrontLeft(1))->GetValue().EndsWith("Second"));
    EXPECT_TRUE(doc->IsModified());
}


namespace
{
// Encodes a 64 by 48 picture of a single colour in memory. One even colour survives JPEG's lossy
// coding nearly unchanged, so a test can recognise the picture later by one pixel.
std::string JpegBytes(const wxColour& colour)
{
    wxImage image(64, 48);
    image.SetRGB(wxRect(0, 0, 64, 48), colour.Red(), colour.Green(), colour.Blue());
    wxMemoryOutputStream out;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    // The string gets its full size first, as CopyTo writes into memory that is already there.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Two MP3 files of a playlist, the second holding the album's front cover.
void MakeTaggedAlbum(const TempDir& dir, const std::string& cover)
{
    for (const char* name : {"1", "2"})
    {
        const wxString wav = dir.File(wxString(name) + ".wav");
        const wxString mp3 = dir.File(wxString(name) + ".mp3");
        ASSERT_TRUE(audiofix::WriteSilentWav(wav, 2000));
        ASSERT_TRUE(audiofix::ConvertWithSox(wav, mp3));
        // Tagged after the conversion, so the tags are written to the MP3 itself. The digit in the
        // name gives the track number: '2' - '0' = 2.
        ASSERT_TRUE(audiofix::WriteTags(mp3, {name, "Band", "Album", unsigned(name[0] - '0')}));
    }
    // The first track has no cover, so the import has to look beyond it to find the art.
    ASSERT_TRUE(audiofix::WriteCover(dir.File("2.mp3"), cover));
    WriteFile(dir.File("album.m3u"), "1.mp3\n2.mp3\n");
}
} // namespace

TEST_F(TrackImportTest, TheAlbumArtInTheFilesBecomesTheFrontPictureInTheSameStep)
{
    testenv::ScopedEnvironment env;
    TempDir data;
    // Set before the import runs, so that the cover is stored under the temporary directory and
    // not in the data folder of whoever runs the test.
    env.Set("XDG_DATA_HOME", data.Path().utf8_string());
    const std::string cover = JpegBytes(wxColour(200, 30, 30));
    MakeTaggedAlbum(dir, cover);
    doc->Modify(false);

    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("album.m3u")),
                  DriveImport([](TrackImportDialog& dialog) {
                      // The label has no front picture: offered and ticked.
                      EXPECT_TRUE(dialog.GetAlbumArtBox()->IsShown());
                      EXPECT_TRUE(dialog.GetAlbumArtBox()->GetValue());
                      return PressOk(dialog);
                  }));

    // The file name is worked out from the bytes of the cover, so the test can predict the path
    // without asking the import for it.
    const wxString kept = data.Path() + "/quillbox/covers/" + wxString(CoverNameOfBytes(cover)) + ".jpg";
    // Byte for byte the same: the art is stored as it was embedded, not decoded and encoded again.
    EXPECT_EQ(ReadFile(kept), cover);
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], kept);
    const wxImage& front = doc->GetContent().image[SlotFront];
    ASSERT_TRUE(IsValidPicture(front));
    // The red of the middle pixel may be off by 12 from the 200 put in, since JPEG does not keep
    // colours exactly.
    EXPECT_NEAR(front.GetRed(front.GetWidth() / 2, front.GetHeight() / 2), 200, 12);
    EXPECT_EQ(frame->Field(Entry::FrontLeft(1))->GetValue(), "2");

    // One undo takes back the lists and the picture together.
    ASSERT_TRUE(doc->GetHistory()->Undo());
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "");
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], "");
}

TEST_F(TrackImportTest, AFrontPictureTheLabelHasStaysUnlessTheUserTicksTheArt)
{
    testenv::ScopedEnvironment env;
    TempDir data;
    env.Set("XDG_DATA_HOME", data.Path().utf8_string());
    MakeTaggedAlbum(dir, JpegBytes(wxColour(30, 200, 30)));
    // The label's own front picture, set as the user sets it.
    const wxString own = dir.File("own.png");
    wxImage ownImage(8, 8);
    ownImage.SetRGB(wxRect(0, 0, 8, 8), 0, 0, 255);
    ASSERT_TRUE(ownImage.SaveFile(own, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(frame->SetEntries({}, "Background Images", own));
    ASSERT_EQ(doc->GetContent().imagePath[SlotFront], own);

    // The order matters: the pass without the tick leaves the label's own picture in place, so the
    // second pass starts from the same state and again finds the box unticked.
    for (const bool tick : {false, true})
    {
        SCOPED_TRACE(tick);
        wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("album.m3u")),
                      DriveImport([tick](TrackImportDialog& dialog) {
                          EXPECT_TRUE(dialog.GetAlbumArtBox()->IsShown());
                          EXPECT_FALSE(dialog.GetAlbumArtBox()->GetValue());
                          if (tick)
                              Tick(dialog.GetAlbumArtBox(), true);
                          return PressOk(dialog);
                      }));
        // Covers both passes: without the tick the path must still be the label's own, with it the
        // path must be another.
        EXPECT_EQ(doc->GetContent().imagePath[SlotFront] == own, !tick);
    }
}

TEST_F(TrackImportTest, FilesWithoutArtOfferNone)
{
    ASSERT_TRUE(audiofix::WriteSilentWav(dir.File("plain.wav"), 2000));
    ASSERT_TRUE(audiofix::WriteTags(dir.File("plain.wav"), {"Plain", "Band", "", 1}));
    wxTEST_DIALOG(Command(frame, ImportId), AnswerChooser(dir.File("plain.wav")),
                  DriveImport([](TrackImportDialog& dialog) {
                      EXPECT_FALSE(dialog.GetAlbumArtBox()->IsShown());
                      // A hidden box must not count as ticked either, or the import would go
                      // looking for art that the user was never offered.
                      EXPECT_FALSE(dialog.GetUseAlbumArt());
                      return PressOk(dialog);
                  }));
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], "");
    EXPECT_EQ(frame->Field(Entry::FrontLeft(0))->GetValue(), "Plain");
}

// Pictures that crash, freeze or exhaust a decoder, named by a label that is opened in
// the real program: each costs its slot and a message within the deadline, the other
// pictures of the label load, and the program stays up for the next label.

#include "tests/gui/EditorFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/HostilePictures.h"

#include "label/LabelDocument.h"
#include "pictures/PictureFile.h"

#include <chrono>
#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/progdlg.h>
#include <wx/testing.h>

using namespace guitest;

namespace
{
// Each test fills a temporary folder with pictures and a small XML label, closes the open labels,
// and opens the new one through the program's own Open command with a scripted file dialog. It
// then polls until a current label exists and reads three results: the image and path of the
// slots, the captured log, and the time taken. The log capture, and the cancelling timer where one
// is used, must be in place before the command starts, because the pictures are loaded while the
// label opens.
class HostilePicturesGui : public EditorTest
{
protected:
    TempDir dir;
};

// Cancels the pictures' progress dialog as its Cancel button does, once it is shown.
class CancelProgress : public wxTimer
{
public:
    bool seen = false;

    // Runs from the event loop, so it can fire during loading only because the loader keeps
    // dispatching events while it waits. Each tick searches the top-level windows afresh, since
    // the progress dialog may not exist yet.
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<wxGenericProgressDialog*>(window);
            wxWindow* cancel = dialog && dialog->IsShown() ? dialog->FindWindow(wxID_CANCEL) : nullptr;
            // The title check keeps the click away from a progress dialog that belongs to some
            // other job.
            if (!cancel || dialog->GetTitle() != "Loading Pictures")
                continue;
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(cancel);
            cancel->GetEventHandler()->ProcessEvent(click);
            seen = true;
            // One click is enough; a further tick would press Cancel again on a dialog that is
            // already closing.
            Stop();
            return;
        }
    }
};

// Saves a 60 x 40 picture of one colour as PNG, which is lossless, so a test can compare a channel
// with exactly 255 after loading.
wxString Good(const TempDir& dir, const wxString& name, const wxColour& colour)
{
    wxImage image(60, 40);
    image.SetRGB(wxRect(0, 0, 60, 40), colour.Red(), colour.Green(), colour.Blue());
    EXPECT_TRUE(image.SaveFile(dir.File(name), wxBITMAP_TYPE_PNG));
    return dir.File(name);
}
} // namespace

TEST_F(HostilePicturesGui, ALabelWithPicturesThatCrashFreezeAndExhaustOpensWithItsOtherPictures)
{
    namespace h = hostilepictures;
    ASSERT_TRUE(h::Write(dir.File("crash.pnm").utf8_string(), h::PnmMaxvalZero()));
    ASSERT_TRUE(h::Write(dir.File("scans.jpg").utf8_string(), h::ProgressiveScans(10000, 2500)));
    ASSERT_TRUE(h::Write(dir.File("huge.ico").utf8_string(), h::IconWithPng(1, 20000, 20000)));
    Good(dir, "left.png", *wxRED);
    Good(dir, "right.png", *wxBLUE);
    const wxString label = dir.File("hostile.lbl");
    // The label names its pictures by file name alone, while the messages and paths checked later
    // are absolute, so the names must be resolved against the label's folder.
    WriteFile(label, "<label><graphics><front>crash.pnm</front><front-right>left.png</front-right>"
                     "<spine>scans.jpg</spine><back>huge.ico</back><back-right>right.png</back-right>"
                     "</graphics></label>");
    // With no label left open, a non-null CurrentLabel() below can only be the newly opened one.
    CloseAllLabels();

    CaptureLog log;
    const auto start = std::chrono::steady_clock::now();
    wxTEST_DIALOG(Command(Frame(), wxID_OPEN), AnswerFileDialog(label));
    ASSERT_TRUE(WaitFor([] { return CurrentLabel() != nullptr; }, 30000));
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The 10000 ms are the reader's deadline and the 4000 ms cover everything else. If two
    // pictures waited out their deadlines in turn, that would take 20000 ms and fail.
    EXPECT_LT(ms, 10000 + 4000) << "the freezing picture costs its deadline and no more";

    LabelDocument* doc = CurrentLabel();
    const LabelContent& content = doc->GetContent();
    for (ImageSlot slot : {SlotFront, SlotSpine, SlotBack})
    {
        EXPECT_FALSE(content.image[slot].IsOk()) << slot;
        EXPECT_FALSE(content.imagePath[slot].empty()) << "the path stays in the label: " << slot;
    }
    ASSERT_TRUE(content.image[SlotFrontRight].IsOk());
    EXPECT_EQ(content.image[SlotFrontRight].GetRed(3, 3), 255);
    ASSERT_TRUE(content.image[SlotBackRight].IsOk());
    EXPECT_EQ(content.image[SlotBackRight].GetBlue(3, 3), 255);
    EXPECT_FALSE(doc->IsModified());

    const wxString& text = log.text;
    EXPECT_NE(text.Find("Failed to load image from file \"" + dir.File("crash.pnm") + "\": it is damaged."),
              wxNOT_FOUND)
        << text;
    EXPECT_NE(text.Find("Failed to load image from file \"" + dir.File("scans.jpg") +
                        "\": it took too long (more than 10 seconds)."),
              wxNOT_FOUND)
        << text;
    EXPECT_NE(text.Find("The picture \"" + dir.File("huge.ico") + "\" is too large (20000 x 20000 pixels)"),
              wxNOT_FOUND)
        << text;
    // In the order of the slots, as one after another.
    EXPECT_LT(text.Find("crash.pnm"), text.Find("scans.jpg"));
    // A missing name would give wxNOT_FOUND, which is -1 and sorts before any position; the checks
    // above have already ruled that out.
    EXPECT_LT(text.Find("scans.jpg"), text.Find("huge.ico"));

    // The program goes on: the next picture chosen in the dialog loads.
    CloseAllLabels();
    LabelDocument* next = NewLabel();
    ASSERT_NE(next, nullptr);
    wxImage picture;
    EXPECT_TRUE(LoadBackgroundPicture(dir.File("left.png"), picture));
    EXPECT_EQ(picture.GetSize(), wxSize(60, 40));
}

TEST_F(HostilePicturesGui, CancelOnTheProgressLeavesTheSlowPicturesOutWithoutAMessage)
{
    ASSERT_TRUE(hostilepictures::Write(dir.File("scans.jpg").utf8_string(),
                                       hostilepictures::ProgressiveScans(10000, 2500)));
    Good(dir, "spine.png", *wxGREEN);
    const wxString label = dir.File("slow.lbl");
    WriteFile(label, "<label><graphics><front>scans.jpg</front><spine>spine.png</spine><back>scans.jpg</back>"
                     "</graphics></label>");
    CloseAllLabels();

    CaptureLog log;
    CancelProgress cancel;
    cancel.Start(100);
    const auto start = std::chrono::steady_clock::now();
    wxTEST_DIALOG(Command(Frame(), wxID_OPEN), AnswerFileDialog(label));
    ASSERT_TRUE(WaitFor([] { return CurrentLabel() != nullptr; }, 30000));
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    cancel.Stop();
    EXPECT_TRUE(cancel.seen) << "the progress never showed";
    // The bound lies well below the 10 second deadline of a single slow picture, so waiting out
    // even one of them fails the test.
    EXPECT_LT(ms, 5000) << "Cancel did not end the waiting";

    const LabelContent& content = CurrentLabel()->GetContent();
    EXPECT_FALSE(content.image[SlotFront].IsOk());
    EXPECT_FALSE(content.image[SlotBack].IsOk());
    EXPECT_EQ(content.imagePath[SlotFront], dir.File("scans.jpg"));
    // The spine stands between the two slow slots, so it shows that cancelling does not cost a
    // picture that can be read.
    ASSERT_TRUE(content.image[SlotSpine].IsOk());
    EXPECT_EQ(content.image[SlotSpine].GetGreen(2, 2), 255);
    EXPECT_EQ(log.text.Find("Failed to load image"), wxNOT_FOUND) << log.text;
}

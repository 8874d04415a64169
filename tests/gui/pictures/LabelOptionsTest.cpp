// The background images dialog, driven through its own controls by the modal-dialog
// hook, and the command that copies a label's pictures and flags in and out of it.

#include "tests/gui/GuiTest.h"

#include "pictures/labelOptions.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cshelp.h>
#include <wx/filefn.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/prntbase.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/zstream.h>

#include "tests/gui/EditorFixture.h"
#include "tests/support/LabelSetup.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/HostilePictures.h"

using namespace guitest;

namespace
{
// Tests the dialog by opening it through the program's Properties command while wxTEST_DIALOG
// intercepts the modal calls. DriveOptions gets the options dialog and runs the test's lambda on
// it; clicks on the choose buttons inside that lambda open file dialogs, which AnswerFile objects
// answer in the order listed. Only then is the dialog answered, and the test compares the document
// with what was chosen or with a PictureState taken before. Tests clear the modified flag after
// their setup, so that a set flag afterwards comes from the dialog. Two tests without the fixture
// call the picture reader directly.
wxString SavePicture(const TempDir& dir, const wxString& name, int width, int height, const wxColour& colour,
                     wxBitmapType type = wxBITMAP_TYPE_PNG)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    if (type == wxBITMAP_TYPE_GIF) // GIF keeps indexed colours only
    {
        unsigned char r = colour.Red(), g = colour.Green(), b = colour.Blue();
        // One palette entry is enough because each pixel of the picture has this same colour.
        image.SetPalette(wxPalette(1, &r, &g, &b));
    }
    const wxString path = dir.File(name);
    EXPECT_TRUE(image.SaveFile(path, type)) << name;
    return path;
}

// The bitwise CRC-32 that PNG uses, lowest bit first: the register starts as all ones and is
// inverted at the end. Empty input therefore gives ~0xFFFFFFFF, which is 0.
uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
    {
        crc ^= b;
        // Subtracting the low bit from 0u gives a mask of all zeros or all ones, so the polynomial
        // is applied only when the bit shifted out was 1, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Gives the highest byte first, as PNG stores its numbers: 20000 is 0x00004E20 and becomes the
// bytes 00 00 4E 20.
std::string BigEndian32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A real, valid PNG of one colour (1-bit grey, all black): a few tens of KB on disk,
// width x height x 3 bytes once decoded.
std::string SingleColourPng(uint32_t width, uint32_t height)
{
    // The length field counts the data alone, while the checksum covers the type and the data. An
    // empty IEND chunk thus has length 0 and a checksum over its four letters.
    auto chunk = [](const std::string& type, const std::string& data) {
        return BigEndian32(uint32_t(data.size())) + type + data + BigEndian32(Crc32(type + data));
    };
    // The explicit length 5 is needed because a zero byte would otherwise end the literal. With
    // the two sizes this makes the 13 bytes that an IHDR chunk must have.
    const std::string header = BigEndian32(width) + BigEndian32(height) + std::string("\x01\x00\x00\x00\x00", 5);

    wxMemoryOutputStream compressed;
    {
        // The compressor lives in its own block and is closed there, so that its last output has
        // reached the memory stream before the length is taken below.
        wxZlibOutputStream zlib(compressed, 9, wxZLIB_ZLIB);
        // The bits are rounded up to whole bytes: a width of 20000 gives 1 + 20007 / 8 = 2501
        // bytes a row, and 100001 gives 1 + 12501 = 12502. All rows are equal, which is why the
        // file shrinks so far.
        const std::string row(1 + (width + 7) / 8, '\0'); // filter byte 0, then the bits
        for (uint32_t y = 0; y < height; ++y)
            zlib.Write(row.data(), row.size());
        zlib.Close();
    }
    std::string idat(compressed.GetLength(), '\0');
    compressed.CopyTo(&idat[0], idat.size());

    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "");
}

// Only the headers of a JPEG whose frame claims width x height; no scan data.
std::string JpegHeaderOnly(uint16_t width, uint16_t height)
{
    // Each literal is given with its length because several hold zero bytes, at which a plain C
    // string would be cut off.
    std::string jpeg("\xFF\xD8", 2);
    jpeg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    // The segment length 0x0011 is 17 and must match what follows: 2 bytes for the length itself,
    // 1 for the sample precision, 4 for the size and 10 for the components.
    jpeg += std::string("\xFF\xFF\xC0\x00\x11\x08", 6); // a fill byte before SOF0
    // A JPEG frame stores its height before its width, both with the high byte first; 60000 is
    // 0xEA60 and becomes EA 60.
    jpeg += {char(height >> 8), char(height), char(width >> 8), char(width)};
    jpeg += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    jpeg += std::string("\xFF\xD9", 2);
    return jpeg;
}

// Finds the first line that starts with `key` and reads the number after it; std::stoll skips the
// blanks in front and stops at the unit. The key needs its colon, as in "VmRSS:". Gives -1 when no
// line matches.
long long ProcStatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key)));
    return -1;
}

// Delivers the event directly and returns when its handlers have finished, so a click on a choose
// button comes back only after the file dialog has been answered. A failed ASSERT leaves this
// function but not the caller, whose next lines still run.
void Click(wxWindow* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsEnabled()) << "a user cannot click a disabled button";
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void Tick(wxCheckBox* box, bool on)
{
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsEnabled());
    // SetValue changes the box without sending an event, so the event a user's click would cause
    // is sent by hand below. Without it the dialog would not enable or disable the right-hand
    // controls.
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetInt(on);
    event.SetEventObject(box);
    box->ProcessWindowEvent(event);
}

// Gives null when the id is absent or is not a text field. The two right-hand fields share the id
// 10008, so a search by id cannot tell them apart; tests reach those through the dialog's getters.
wxTextCtrl* PathField(labelOptions& dialog, int id)
{
    return wxDynamicCast(dialog.FindWindow(id), wxTextCtrl);
}

// Runs `action` on the shown dialog, then answers OK (through the dialog's own OK
// button, which validates and transfers) or Cancel.
class DriveOptions : public wxExpectModalBase<labelOptions, DriveOptions>
{
public:
    using Action = std::function<void(labelOptions&)>;
    explicit DriveOptions(int answer, Action action = Action()) : m_answer(answer), m_action(std::move(action)) {}

protected:
    // The hook calls this in place of the modal loop, and the value returned is what the program
    // receives from ShowModal. For wxID_OK the button is clicked first, because returning the id
    // alone would skip the dialog's own handling of OK.
    int OnInvoked(labelOptions* dialog) const override
    {
        if (m_action)
            m_action(*dialog);
        if (m_answer == wxID_OK)
            Click(dialog->FindWindow(wxID_OK));
        return m_answer;
    }

private:
    int m_answer;
    Action m_action;
};

// Copies of what the program set on a file dialog, kept so that a test can check them after the
// dialog itself is gone.
struct FileDialogSeen
{
    wxString message, wildcard, directory, filename, name;
    long style = 0;
};

// Answers the picture file dialog with `path`, or cancels it when `path` is empty.
class AnswerFile : public wxExpectModalBase<wxFileDialog, AnswerFile>
{
public:
    // `seen` may be null when the test does not care how the dialog was set up; otherwise the
    // object must outlive the hook, which writes to it when the dialog opens.
    explicit AnswerFile(const wxString& path, FileDialogSeen* seen = nullptr) : m_path(path), m_seen(seen) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // Recorded before SetPath below, which would replace the directory and file name that the
        // program proposed.
        if (m_seen)
        {
            m_seen->message = dialog->GetMessage();
            m_seen->wildcard = dialog->GetWildcard();
            m_seen->directory = dialog->GetDirectory();
            m_seen->filename = dialog->GetFilename();
            m_seen->name = dialog->GetName();
            m_seen->style = dialog->GetWindowStyle();
        }
        if (m_path.empty())
            return wxID_CANCEL;
        dialog->SetPath(m_path);
        // GTK's chooser takes the file once it has read the folder, a few events later.
        EXPECT_TRUE(WaitFor([&] { return dialog->GetPath() == m_path; }, 3000)) << dialog->GetPath();
        return wxID_OK;
    }

private:
    wxString m_path;
    FileDialogSeen* m_seen;
};

void OpenOptions()
{
    Command(Frame(), wxID_PROPERTIES);
}

// The part of a label that the dialog may change.
struct PictureState
{
    // Copying a wxImage copies a reference and not the pixels. The snapshot therefore costs
    // little, and it keeps the old picture data alive, so that data allocated later cannot be
    // mistaken for it.
    std::array<wxString, SlotCount> paths;
    std::array<wxImage, SlotCount> images;
    bool frontHide, backHide;

    explicit PictureState(const LabelDocument* doc)
        : paths(doc->GetContent().imagePath), images(doc->GetContent().image), frontHide(doc->GetLayout().frontHideLine),
          backHide(doc->GetLayout().backHideLine)
    {
    }
    void ExpectSameAs(const LabelDocument* doc) const
    {
        for (int s = 0; s < SlotCount; ++s)
        {
            EXPECT_EQ(doc->GetContent().imagePath[s], paths[s]) << "slot " << s;
            EXPECT_EQ(doc->GetContent().image[s].IsOk(), images[s].IsOk()) << "slot " << s;
            if (images[s].IsOk())
            {
                // IsSameAs is true only when both objects share the same data. A picture with
                // equal pixels that was read from its file again would fail here.
                EXPECT_TRUE(doc->GetContent().image[s].IsSameAs(images[s])) << "slot " << s << ": the very same picture";
            }
        }
        EXPECT_EQ(doc->GetLayout().frontHideLine, frontHide);
        EXPECT_EQ(doc->GetLayout().backHideLine, backHide);
    }
};
} // namespace

class LabelOptionsTest : public EditorTest
{
protected:
    // Gives the label a picture in `slot`, as if it had been loaded with the label.
    void GivePicture(ImageSlot slot, const wxString& path)
    {
        // Read with wxImage directly and put into the document by LabelSetup, so the setup does
        // not depend on the dialog or on the program's picture loader.
        wxImage picture;
        ASSERT_TRUE(picture.LoadFile(path));
        LabelSetup::Picture(doc, slot, path, picture);
    }
    // Reads the top left pixel, which stands for the whole of a one-colour picture. The slot must
    // hold a loaded picture.
    wxColour Pixel(ImageSlot slot) const
    {
        const wxImage& image = doc->GetContent().image[slot];
        return wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0));
    }

    TempDir dir;
};

TEST_F(LabelOptionsTest, OpensWithTheLabelsValuesAndOkWithoutChangesKeepsItUnmodified)
{
    const wxString front = SavePicture(dir, "front.png", 6, 4, *wxRED);
    const wxString frontRight = SavePicture(dir, "front right.png", 3, 4, *wxBLUE);
    GivePicture(SlotFront, front);
    GivePicture(SlotFrontRight, frontRight);
    LabelSetup::PicturePath(doc, SlotBack, dir.File("gone.png")); // a path whose file did not load
    LabelSetup::Layout(doc, [&](LayoutOptions& l) { l.frontHideLine = true; });
    // The setup may have marked the label as changed; clearing the flag here makes the check after
    // the dialog speak for the dialog alone.
    doc->Modify(false);
    const PictureState before(doc);

    wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_OK, [&](labelOptions& d) {
                      EXPECT_EQ(d.GetId(), 10075);
                      EXPECT_EQ(d.GetTitle(), "Options");
                      EXPECT_EQ(d.GetName(), "dialog");
                      EXPECT_EQ(d.GetParent(), Frame());
                      EXPECT_TRUE(d.HasFlag(wxCAPTION) && d.HasFlag(wxSYSTEM_MENU) && d.HasFlag(wxCLOSE_BOX));
                      EXPECT_FALSE(d.HasFlag(wxRESIZE_BORDER));
                      EXPECT_TRUE(d.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
                      EXPECT_GE(d.GetSize().x, 450);
                      EXPECT_GE(d.GetSize().y, 450);

                      EXPECT_EQ(PathField(d, 10000)->GetValue(), front);
                      EXPECT_EQ(d.GetFrontRightPathField()->GetValue(), frontRight);
                      EXPECT_EQ(PathField(d, 10002)->GetValue(), "");
                      // The path is shown although no picture was loaded for it, so a missing file
                      // does not lose its name when the user just opens the dialog and confirms.
                      EXPECT_EQ(PathField(d, 10004)->GetValue(), dir.File("gone.png"));
                      EXPECT_TRUE(d.GetFrontHideBox()->GetValue());
                      EXPECT_FALSE(d.GetBackHideBox()->GetValue());
                      // "Use 2 images" follows whether a right-hand picture is loaded.
                      EXPECT_TRUE(d.GetFrontUseRightBox()->GetValue());
                      EXPECT_FALSE(d.GetBackUseRightBox()->GetValue());
                      for (wxWindow* w : {(wxWindow*)d.GetFrontRightPathField(),
                                          (wxWindow*)d.GetFrontRightClearButton(),
                                          (wxWindow*)d.GetFrontRightChooseButton()})
                          EXPECT_TRUE(w->IsEnabled());
                      for (wxWindow* w : {(wxWindow*)d.GetBackRightPathField(), (wxWindow*)d.GetBackRightClearButton(),
                                          (wxWindow*)d.GetBackRightChooseButton()})
                          EXPECT_FALSE(w->IsEnabled());

                      // Everything fits: OK and Cancel lie inside the dialog.
                      d.Layout();
                      // The client rectangle starts at 0, 0 and GetRect is relative to a control's
                      // parent, so the comparison holds for controls that are direct children of
                      // the dialog.
                      const wxRect client(d.GetClientSize());
                      for (int id : {wxID_OK, wxID_CANCEL})
                          EXPECT_TRUE(client.Contains(d.FindWindow(id)->GetRect())) << id;
                      EXPECT_TRUE(client.Contains(d.GetBackRightChooseButton()->GetRect()));
                  }));
    EXPECT_FALSE(doc->IsModified());
    before.ExpectSameAs(doc);
}

TEST_F(LabelOptionsTest, ControlsCarryTheirIdentifiersTextsAndTips)
{
    // Context help needs a provider, which the program does not install itself.
    auto* help = new wxSimpleHelpProvider;
    wxHelpProvider* previousHelp = wxHelpProvider::Set(help);
    labelOptions d;
    // The dialog is built in two steps: the flags are set first and Create then makes the controls
    // from them. The checks below expect, for example, disabled right-hand fields because both
    // right-hand flags are false here.
    d.SetFrontHideSeparator(false);
    d.SetBackHideSeparator(false);
    d.SetUseFrontRight(false);
    d.SetUseBackRight(false);
    d.SetDatLabel(false);
    ASSERT_TRUE(d.Create(Frame(), 10075, "Options", wxDefaultPosition, wxSize(450, 450),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX));

    struct Box
    {
        wxCheckBox* box;
        int id;
        const char* label;
        const char* tip;
    } boxes[] = {
        {d.GetFrontHideBox(), 10013, "Hide virtical separator", "Hide virtical line between track lists on front."},
        {d.GetFrontUseRightBox(), 10006, "Use 2 images: Right image:", ""},
        {d.GetBackHideBox(), 10017, "Hide virtical separator", "Hide virtical line between track lists on back."},
        {d.GetBackUseRightBox(), 10012, "Use 2 images: Right image:", ""},
    };
    for (const Box& b : boxes)
    {
        ASSERT_NE(b.box, nullptr) << b.id;
        EXPECT_EQ(b.box->GetId(), b.id);
        EXPECT_EQ(b.box->GetLabel(), b.label);
        EXPECT_EQ(b.box->GetToolTipText(), b.tip) << b.id;
        EXPECT_EQ(b.box->GetHelpText(), b.tip) << b.id;
        EXPECT_EQ(b.box->GetParent(), &d);
    }

    // Choose and clear buttons of front, front-right, spine, back, back-right.
    const int choose[] = {10001, 10010, 10003, 10005, 10015};
    const int clear[] = {10007, 10009, 10016, 10011, 10014};
    wxWindow* const rightChoose[] = {d.GetFrontRightChooseButton(), d.GetBackRightChooseButton()};
    wxWindow* const rightClear[] = {d.GetFrontRightClearButton(), d.GetBackRightClearButton()};
    // Ties the getters, which other tests use, to the same ids that the loop below looks up.
    EXPECT_EQ(rightChoose[0]->GetId(), 10010);
    EXPECT_EQ(rightChoose[1]->GetId(), 10015);
    EXPECT_EQ(rightClear[0]->GetId(), 10009);
    EXPECT_EQ(rightClear[1]->GetId(), 10014);
    for (int i = 0; i < SlotCount; ++i)
    {
        auto* chooser = wxDynamicCast(d.FindWindow(choose[i]), wxButton);
        ASSERT_NE(chooser, nullptr) << choose[i];
        EXPECT_EQ(chooser->GetLabel(), "...");
        EXPECT_EQ(chooser->GetToolTipText(), "Choose Image file...");
        EXPECT_EQ(chooser->GetHelpText(), "Choose Image file...");
        auto* clearer = wxDynamicCast(d.FindWindow(clear[i]), wxBitmapButton);
        ASSERT_NE(clearer, nullptr) << clear[i];
        EXPECT_EQ(clearer->GetToolTipText(), "Clear Image");
        EXPECT_EQ(clearer->GetHelpText(), "Clear Image");
        EXPECT_EQ(clearer->GetBitmapLabel().GetSize(), wxSize(10, 10)) << "the cross picture";
    }

    // The three main path fields are read-only; both right-hand fields are editable and carry 10008.
    for (int id : {10000, 10002, 10004})
    {
        ASSERT_NE(PathField(d, id), nullptr) << id;
        EXPECT_FALSE(PathField(d, id)->IsEditable()) << id;
    }
    for (wxTextCtrl* right : {d.GetFrontRightPathField(), d.GetBackRightPathField()})
    {
        EXPECT_EQ(right->GetId(), 10008);
        EXPECT_TRUE(right->IsEditable());
        EXPECT_FALSE(right->IsEnabled());
    }
    // The default item is the button that Enter presses, so Enter confirms the dialog.
    EXPECT_EQ(d.GetDefaultItem(), d.FindWindow(wxID_OK));
    EXPECT_EQ(wxDynamicCast(d.FindWindow(wxID_OK), wxButton)->GetLabelText(), "OK");
    EXPECT_EQ(wxDynamicCast(d.FindWindow(wxID_CANCEL), wxButton)->GetLabelText(), "Cancel");
    // The earlier provider goes back in before this one is deleted, so that wx is not left with a
    // pointer to a deleted object. Set hands over the previous provider without deleting it, which
    // makes the delete below the test's own duty.
    wxHelpProvider::Set(previousHelp);
    delete help;
}

TEST_F(LabelOptionsTest, ChooseButtonsShowTheirWholeLabel)
{
    labelOptions d;
    d.SetFrontHideSeparator(false);
    d.SetBackHideSeparator(false);
    d.SetUseFrontRight(true);
    d.SetUseBackRight(true);
    d.SetDatLabel(false);
    ASSERT_TRUE(d.Create(Frame(), 10075, "Options", wxDefaultPosition, wxSize(450, 450),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX));
    // Shown without a modal loop, because GTK hands out real widths only to widgets of a visible
    // window. The wait and the short pump below give it time to do the layout before anything is
    // measured.
    d.Show();
    ASSERT_TRUE(WaitFor([&] { return d.IsShownOnScreen(); }));
    Pump(100);
    for (int id : {10001, 10010, 10003, 10005, 10015})
    {
        auto* chooser = wxDynamicCast(d.FindWindow(id), wxButton);
        ASSERT_NE(chooser, nullptr) << id;
        EXPECT_GE(chooser->GetSize().x, 20) << id;
        // The room GTK gives the "..." inside the button's padding, against what it needs.
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(chooser->GetHandle()));
        ASSERT_TRUE(label && GTK_IS_LABEL(label)) << id;
        int minimum = 0, natural = 0;
        // The natural width is what the label asks for to show its text in full. A smaller
        // allocated width means that the button's padding has taken room from the dots.
        gtk_widget_get_preferred_width(label, &minimum, &natural);
        EXPECT_GE(gtk_widget_get_allocated_width(label), natural) << id;
    }
    d.Hide();
}

TEST_F(LabelOptionsTest, HideBoxSetsItsFlagAndMarksTheLabel)
{
    struct Case
    {
        const char* name;
        bool front;
    } cases[] = {{"front", true}, {"back", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both flags start cleared in each round, since the round before has left its own flag
        // set. The checks below can then show that a box changes its own flag and leaves the other
        // alone.
        LabelSetup::Layout(doc, [](LayoutOptions& l) { l.frontHideLine = l.backHideLine = false; });
        doc->Modify(false);
        wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_OK, [&](labelOptions& d) {
                          Tick(c.front ? d.GetFrontHideBox() : d.GetBackHideBox(), true);
                      }));
        EXPECT_EQ(doc->GetLayout().frontHideLine, c.front);
        // In the "back" round c.front is false, so the front flag must still be false and the back
        // flag must be true.
        EXPECT_EQ(doc->GetLayout().backHideLine, !c.front);
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(LabelOptionsTest, UntickingUseTwoImagesReleasesTheRightHandPicture)
{
    GivePicture(SlotFrontRight, SavePicture(dir, "fr.png", 2, 2, *wxGREEN));
    GivePicture(SlotBackRight, SavePicture(dir, "br.png", 2, 2, *wxBLUE));
    doc->Modify(false);
    // This copy shares its data with the document, so the IsSameAs check below can tell an
    // untouched picture from one that was read again.
    const wxImage frontRight = doc->GetContent().image[SlotFrontRight];

    wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_OK, [&](labelOptions& d) {
                      Tick(d.GetBackUseRightBox(), false);
                      EXPECT_FALSE(d.GetBackRightPathField()->IsEnabled());
                      EXPECT_FALSE(d.GetBackRightClearButton()->IsEnabled());
                      EXPECT_FALSE(d.GetBackRightChooseButton()->IsEnabled());
                      // Unticking disables the controls but leaves the text in the field. The path
                      // and the picture leave the label when OK is applied, as the checks after
                      // the dialog show.
                      EXPECT_EQ(d.GetBackRightPathField()->GetValue(), dir.File("br.png")) << "still shown";
                  }));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetContent().imagePath[SlotBackRight], "");
    EXPECT_FALSE(doc->GetContent().image[SlotBackRight].IsOk());
    EXPECT_EQ(doc->GetContent().imagePath[SlotFrontRight], dir.File("fr.png"));
    EXPECT_TRUE(doc->GetContent().image[SlotFrontRight].IsSameAs(frontRight));

    // Ticking it again without choosing a picture gives no right-hand picture,
    // so the next time the box starts unticked.
    wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_OK, [&](labelOptions& d) {
                      EXPECT_FALSE(d.GetBackUseRightBox()->GetValue());
                      Tick(d.GetBackUseRightBox(), true);
                      EXPECT_TRUE(d.GetBackRightChooseButton()->IsEnabled());
                  }));
    EXPECT_FALSE(doc->GetContent().image[SlotBackRight].IsOk());
    // Answered with Cancel because this third opening is there just to look at the state the
    // second one left behind.
    wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_CANCEL, [&](labelOptions& d) {
                      EXPECT_FALSE(d.GetBackUseRightBox()->GetValue());
                  }));
}

TEST_F(LabelOptionsTest, ChosenPicturesReachTheLabelOnOkSharedNotCopied)
{
    const wxString oldFront = SavePicture(dir, "old front.png", 2, 2, *wxRED);
    GivePicture(SlotFront, oldFront);
    doc->Modify(false);
    // Every file has its own format and size, so a picture that lands in the wrong slot shows.
    // JPEG is lossy, so the front is compared by size and identity, while an exact colour is
    // checked for the BMP.
    const wxString newFront = SavePicture(dir, "new front.jpg", 8, 5, wxColour(0, 0, 255), wxBITMAP_TYPE_JPEG);
    const wxString frontRight = SavePicture(dir, "right.bmp", 4, 7, wxColour(0, 255, 0), wxBITMAP_TYPE_BMP);
    const wxString spine = SavePicture(dir, "spine.gif", 3, 9, wxColour(255, 255, 255), wxBITMAP_TYPE_GIF);

    FileDialogSeen seen;
    wxImage shownFront;
    // The expected dialogs are used up in order: the options dialog first, then one file dialog
    // for each choose button clicked inside the lambda. A click more or less, or in another order,
    // would give a file to the wrong slot or leave one unused.
    wxTEST_DIALOG(OpenOptions(),
                  DriveOptions(wxID_OK,
                               [&](labelOptions& d) {
                                   Click(d.FindWindow(10001));
                                   EXPECT_EQ(PathField(d, 10000)->GetValue(), newFront);
                                   // Taken while the dialog is open; sharing the data lets the
                                   // test prove afterwards that the document received this very
                                   // picture and not a second reading of the file.
                                   shownFront = d.GetPicture(SlotFront);
                                   Tick(d.GetFrontUseRightBox(), true);
                                   Click(d.GetFrontRightChooseButton());
                                   Click(d.FindWindow(10003));
                               }),
                  AnswerFile(newFront, &seen), AnswerFile(frontRight), AnswerFile(spine));

    EXPECT_EQ(seen.message, "Select Image for Background:");
    EXPECT_EQ(seen.wildcard, "Image Files " + wxImage::GetImageExtWildcard());
    EXPECT_TRUE(seen.wildcard.StartsWith("Image Files (*.bmp;*.png;*.jpg;*.jpeg;")) << seen.wildcard;
    EXPECT_EQ(seen.directory, dir.Path()) << "starts where the current picture is";
    EXPECT_EQ(seen.filename, "old front.png");
    EXPECT_TRUE((seen.style & wxFD_OPEN) && (seen.style & wxFD_FILE_MUST_EXIST));

    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], newFront);
    EXPECT_EQ(doc->GetContent().imagePath[SlotFrontRight], frontRight);
    EXPECT_EQ(doc->GetContent().imagePath[SlotSpine], spine);
    EXPECT_EQ(doc->GetContent().image[SlotFront].GetSize(), wxSize(8, 5));
    EXPECT_TRUE(doc->GetContent().image[SlotFront].IsSameAs(shownFront)) << "the dialog's picture, shared";
    EXPECT_EQ(doc->GetContent().image[SlotFrontRight].GetSize(), wxSize(4, 7));
    EXPECT_EQ(Pixel(SlotFrontRight), wxColour(0, 255, 0));
    EXPECT_EQ(doc->GetContent().image[SlotSpine].GetSize(), wxSize(3, 9));

    // A cancelled file dialog changes nothing.
    doc->Modify(false);
    // The path is empty, so AnswerFile cancels the file dialog while the options dialog is still
    // confirmed with OK. An OK that brings no change must leave the label unmodified.
    wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_OK, [&](labelOptions& d) { Click(d.FindWindow(10003)); }),
                  AnswerFile(wxString()));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetContent().imagePath[SlotSpine], spine);
}

TEST_F(LabelOptionsTest, CancelAfterChoosingPicturesLeavesTheLabelAsItWas)
{
    GivePicture(SlotFront, SavePicture(dir, "front.png", 2, 2, *wxRED));
    GivePicture(SlotBackRight, SavePicture(dir, "br.png", 2, 2, *wxBLUE));
    doc->Modify(false);
    const PictureState before(doc);
    const wxString a = SavePicture(dir, "a.png", 5, 5, *wxGREEN);
    const wxString b = SavePicture(dir, "b.png", 6, 6, *wxGREEN);

    // wxID_CLOSE serves as a marker inside this test: the driver is given wxID_CANCEL in both
    // rounds, and the marker makes the lambda close the window as well. The second round also
    // starts from a label the first has left untouched.
    for (const int answer : {wxID_CANCEL, wxID_CLOSE})
    {
        SCOPED_TRACE(answer);
        wxTEST_DIALOG(OpenOptions(),
                      DriveOptions(answer == wxID_CLOSE ? wxID_CANCEL : answer,
                                   [&](labelOptions& d) {
                                       Click(d.FindWindow(10001));
                                       Click(d.FindWindow(10005));
                                       Tick(d.GetFrontHideBox(), true);
                                       Tick(d.GetBackUseRightBox(), false);
                                       // The dialog does hold the chosen picture at this point, so
                                       // the unchanged label afterwards comes from cancelling and
                                       // not from a choice that failed.
                                       EXPECT_TRUE(d.GetPicture(SlotFront).IsOk());
                                       if (answer == wxID_CLOSE)
                                           d.Close(); // the close box, which cancels
                                   }),
                      AnswerFile(a), AnswerFile(b));
        EXPECT_FALSE(doc->IsModified());
        before.ExpectSameAs(doc);
    }
}

TEST_F(LabelOptionsTest, ClearKeepsTheOtherEditsAndDropsAPictureChosenForTheSlot)
{
    GivePicture(SlotFront, SavePicture(dir, "front.png", 2, 2, *wxRED));
    doc->Modify(false);
    const wxString spine = SavePicture(dir, "spine.png", 2, 9, *wxBLUE);
    // No file is written under this name, so the path can reach the label only as text.
    const wxString typed = dir.File("typed right.png");

    wxTEST_DIALOG(OpenOptions(),
                  DriveOptions(wxID_OK,
                               [&](labelOptions& d) {
                                   // These three edits come before the clear buttons are clicked,
                                   // so that a clear which refilled the whole dialog from the
                                   // label would undo them and be noticed.
                                   Tick(d.GetFrontHideBox(), true);
                                   Tick(d.GetBackUseRightBox(), true);
                                   d.GetBackRightPathField()->SetValue(typed);
                                   Click(d.FindWindow(10003));
                                   EXPECT_EQ(PathField(d, 10002)->GetValue(), spine);
                                   Click(d.FindWindow(10016)); // clear the spine just chosen
                                   EXPECT_EQ(PathField(d, 10002)->GetValue(), "");
                                   // The picture must go together with the path; were it kept in
                                   // the dialog, OK could still put it into a slot whose path is
                                   // empty.
                                   EXPECT_FALSE(d.GetPicture(SlotSpine).IsOk());
                                   Click(d.FindWindow(10007)); // clear the front
                                   EXPECT_EQ(PathField(d, 10000)->GetValue(), "");
                                   EXPECT_TRUE(d.GetFrontHideBox()->GetValue());
                                   EXPECT_TRUE(d.GetBackUseRightBox()->GetValue());
                                   EXPECT_EQ(d.GetBackRightPathField()->GetValue(), typed);
                               }),
                  AnswerFile(spine));

    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], "");
    EXPECT_FALSE(doc->GetContent().image[SlotFront].IsOk()) << "released";
    EXPECT_EQ(doc->GetContent().imagePath[SlotSpine], "");
    EXPECT_FALSE(doc->GetContent().image[SlotSpine].IsOk()) << "the cleared choice does not come back";
    EXPECT_TRUE(doc->GetLayout().frontHideLine);
    // A typed path reaches the label without a picture being read for it.
    EXPECT_EQ(doc->GetContent().imagePath[SlotBackRight], typed);
    EXPECT_FALSE(doc->GetContent().image[SlotBackRight].IsOk());
}

TEST_F(LabelOptionsTest, DatLabelDisablesTheRightHandControlsAndKeepsTheirPictures)
{
    // The flag is set through the program's own command, before the pictures are given, so the
    // dialog meets a label that has both the flag and right-hand pictures.
    Command(frame, 10083, 1); // DAT Label
    ASSERT_TRUE(doc->GetLayout().datLabel);
    GivePicture(SlotFrontRight, SavePicture(dir, "fr.png", 2, 2, *wxGREEN));
    GivePicture(SlotBackRight, SavePicture(dir, "br.png", 2, 2, *wxBLUE));
    doc->Modify(false);
    const PictureState before(doc);

    wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_OK, [&](labelOptions& d) {
                      // The boxes are ticked because both right-hand pictures are loaded, yet they
                      // are disabled. A disabled group must not be taken for an unticked one, or
                      // OK would drop the pictures.
                      EXPECT_TRUE(d.GetFrontUseRightBox()->GetValue());
                      EXPECT_TRUE(d.GetBackUseRightBox()->GetValue());
                      for (wxWindow* w :
                           {(wxWindow*)d.GetFrontUseRightBox(), (wxWindow*)d.GetBackUseRightBox(),
                            (wxWindow*)d.GetFrontRightPathField(), (wxWindow*)d.GetFrontRightClearButton(),
                            (wxWindow*)d.GetFrontRightChooseButton(), (wxWindow*)d.GetBackRightPathField(),
                            (wxWindow*)d.GetBackRightClearButton(), (wxWindow*)d.GetBackRightChooseButton()})
                          EXPECT_FALSE(w->IsEnabled()) << w->GetId();
                      for (int id : {10001, 10007, 10003, 10016, 10005, 10011, 10013, 10017})
                          EXPECT_TRUE(d.FindWindow(id)->IsEnabled()) << id;
                  }));
    EXPECT_FALSE(doc->IsModified());
    before.ExpectSameAs(doc);
}

TEST_F(LabelOptionsTest, FileThatIsNotAPictureEmptiesTheSlotAndShowsTheFrameworksError)
{
    GivePicture(SlotFront, SavePicture(dir, "front.png", 2, 2, *wxRED));
    doc->Modify(false);
    // The name ends in .png but the content is text, so the file passes the dialog's filter and
    // fails only when it is read.
    const wxString notes = dir.File("notes.png");
    WriteFile(notes, "Side A: 1. Intro 2. Outro\n");

    CaptureLog log;
    wxTEST_DIALOG(OpenOptions(),
                  DriveOptions(wxID_OK,
                               [&](labelOptions& d) {
                                   // Ticked before the failing choice, to show that the failure
                                   // empties the one slot and leaves the other edits in place.
                                   Tick(d.GetBackHideBox(), true);
                                   Click(d.FindWindow(10001));
                                   EXPECT_EQ(PathField(d, 10000)->GetValue(), "");
                                   EXPECT_FALSE(d.GetPicture(SlotFront).IsOk());
                                   EXPECT_TRUE(d.GetBackHideBox()->GetValue());
                               }),
                  AnswerFile(notes));
    EXPECT_NE(log.text.Find("notes.png"), wxNOT_FOUND) << log.text;
    // The label had a red picture here before. A failed choice does not fall back to it: the slot
    // is empty in the dialog, and OK carries that into the label.
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], "");
    EXPECT_FALSE(doc->GetContent().image[SlotFront].IsOk());
    EXPECT_TRUE(doc->GetLayout().backHideLine);
}

// A chosen picture that crashes the picture reader: the slot stays empty with the
// reader's message, and the next picture chosen in the same dialog loads.
TEST_F(LabelOptionsTest, ChosenPictureThatCrashesTheReaderEmptiesTheSlotAndTheNextLoads)
{
    const wxString crash = dir.File("crash.pnm");
    ASSERT_TRUE(hostilepictures::Write(crash.utf8_string(), hostilepictures::PnmMaxvalZero()));
    const wxString back = SavePicture(dir, "back.png", 6, 4, *wxBLUE);
    // Must exist before the dialog opens, because the message is logged during the click on the
    // choose button.
    CaptureLog log;
    wxTEST_DIALOG(OpenOptions(),
                  DriveOptions(wxID_OK,
                               [&](labelOptions& d) {
                                   Click(d.FindWindow(10001));
                                   EXPECT_EQ(PathField(d, 10000)->GetValue(), "");
                                   EXPECT_FALSE(d.GetPicture(SlotFront).IsOk());
                                   // The second choice uses the same open dialog, so it shows that
                                   // the reader works again straight after a crash.
                                   Click(d.FindWindow(10005));
                                   EXPECT_EQ(PathField(d, 10004)->GetValue(), back);
                                   EXPECT_TRUE(d.GetPicture(SlotBack).IsOk());
                               }),
                  AnswerFile(crash), AnswerFile(back));
    EXPECT_NE(log.text.Find("Failed to load image from file \"" + crash + "\": it is damaged."), wxNOT_FOUND)
        << log.text;
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], "");
    EXPECT_EQ(doc->GetContent().imagePath[SlotBack], back);
    EXPECT_TRUE(doc->GetContent().image[SlotBack].IsOk());
}

TEST_F(LabelOptionsTest, ChosenFifoIsRefusedUnopened)
{
    const wxString fifo = dir.File("pipe.jpg");
    // Opening a named pipe for reading normally blocks until something opens it for writing.
    // Nothing writes to this one, so a loader that opened it could hang the program with the
    // dialog still up.
    ASSERT_EQ(0, mkfifo(fifo.fn_str(), 0644));
    // Set up before the dialog runs, so that an opening during the choice is noticed.
    specialfiles::OpenWatch watch(fifo.utf8_string());
    CaptureLog log;
    wxTEST_DIALOG(OpenOptions(),
                  DriveOptions(wxID_OK,
                               [&](labelOptions& d) {
                                   Click(d.FindWindow(10005));
                                   EXPECT_EQ(PathField(d, 10004)->GetValue(), "");
                                   EXPECT_FALSE(d.GetPicture(SlotBack).IsOk());
                               }),
                  AnswerFile(fifo));
    EXPECT_FALSE(watch.Opened());
    EXPECT_NE(log.text.Find("Failed to load image from file"), wxNOT_FOUND) << log.text;
    EXPECT_EQ(doc->GetContent().imagePath[SlotBack], "");
}

TEST_F(LabelOptionsTest, HugePictureIsRefusedBeforeItIsDecoded)
{
    const wxString huge = dir.File("huge.png");
    // Decoded at 3 bytes a pixel this picture would need 20000 x 20000 x 3 = 1200000000 bytes,
    // though the file itself is small. A limit on the file's length would let it through.
    WriteFile(huge, SingleColourPng(20000, 20000));
    GivePicture(SlotSpine, SavePicture(dir, "spine.png", 2, 2, *wxRED));
    doc->Modify(false);

    // Linux sets the peak, VmHWM, back to the current use when 5 is written here. Without that,
    // the peak could come from an earlier test in the same process.
    WriteFile("/proc/self/clear_refs", "5"); // restart the peak-memory count
    const long long rssBefore = ProcStatusKb("VmRSS:");
    CaptureLog log;
    wxTEST_DIALOG(OpenOptions(),
                  DriveOptions(wxID_OK,
                               [&](labelOptions& d) {
                                   Click(d.FindWindow(10003));
                                   EXPECT_EQ(PathField(d, 10002)->GetValue(), "");
                                   EXPECT_FALSE(d.GetPicture(SlotSpine).IsOk());
                               }),
                  AnswerFile(huge));
    const long long peak = ProcStatusKb("VmHWM:");
    EXPECT_NE(log.text.Find("too large (20000 x 20000 pixels)"), wxNOT_FOUND) << log.text;
    // The bound is 204800 kB, while the decoded pixels alone would take 1171875 kB, so there is
    // ample room for ordinary growth but none for a full decode.
    EXPECT_LT(peak - rssBefore, 200 * 1024) << "kB over the start: the picture was decoded";
    EXPECT_EQ(doc->GetContent().imagePath[SlotSpine], "");
    EXPECT_FALSE(doc->GetContent().image[SlotSpine].IsOk());
}

TEST(LabelOptionsPictures, SizeIsReadFromTheHeaderOfEveryFormatWithAHeader)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        wxBitmapType type;
        bool sizeInHeader;
    } cases[] = {
        {"p.bmp", wxBITMAP_TYPE_BMP, true},   {"p.png", wxBITMAP_TYPE_PNG, true},
        {"p.jpg", wxBITMAP_TYPE_JPEG, true},  {"p.gif", wxBITMAP_TYPE_GIF, true},
        {"p.tif", wxBITMAP_TYPE_TIFF, true},  {"p.pnm", wxBITMAP_TYPE_PNM, true},
        {"p.pcx", wxBITMAP_TYPE_PCX, true},   {"p.tga", wxBITMAP_TYPE_TGA, true},
        {"p.xpm", wxBITMAP_TYPE_XPM, true},   {"p.ico", wxBITMAP_TYPE_ICO, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The width and height differ, so a reader that swaps them for one of the formats fails.
        const wxString path = SavePicture(dir, c.name, 37, 23, wxColour(10, 200, 30), c.type);
        long long w = 0, h = 0;
        EXPECT_EQ(ReadPictureSize(path, &w, &h), c.sizeInHeader);
        if (c.sizeInHeader)
        {
            EXPECT_EQ(w, 37);
            EXPECT_EQ(h, 23);
        }
        wxImage picture;
        // The loader must accept the same file and arrive at the size that the header reader gave,
        // so that a limit checked on the header holds for the decoded picture.
        EXPECT_TRUE(LoadBackgroundPicture(path, picture));
        EXPECT_EQ(picture.GetSize(), wxSize(37, 23));
    }
    long long w = 0, h = 0;
    // The reader has to report failure through its return value both for a file whose content
    // matches no format and for one that does not exist.
    WriteFile(dir.File("text.png"), "not a picture");
    EXPECT_FALSE(ReadPictureSize(dir.File("text.png"), &w, &h));
    EXPECT_FALSE(ReadPictureSize(dir.File("missing.png"), &w, &h));
}

TEST(LabelOptionsPictures, PicturesOverTheLimitAreRefusedWithAMessage)
{
    TempDir dir;
    // The JPEG has no scan data, so its size can come only from the header. In the last case each
    // side fits in 64 bits but the product, 1.6e19, exceeds the signed maximum of about 9.2e18; a
    // limit checked by plain multiplication could be fooled by the wrapped result.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"huge.jpg", JpegHeaderOnly(60000, 60000), "(60000 x 60000 pixels)"},
        {"wide.png", SingleColourPng(100001, 1000), "(100001 x 1000 pixels)"},
        {"overflow.pgm", "P5\n# sizes whose product overflows 64 bits\n4000000000 4000000000\n255\n",
         "(4000000000 x 4000000000 pixels)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File(c.name), c.bytes);
        CaptureLog log;
        // Starts as a valid 1 x 1 picture, so the IsOk check below proves that a refusal also
        // clears what the caller passed in.
        wxImage picture(1, 1);
        EXPECT_FALSE(LoadBackgroundPicture(dir.File(c.name), picture));
        EXPECT_FALSE(picture.IsOk());
        EXPECT_NE(log.text.Find(c.message), wxNOT_FOUND) << log.text;
    }
}

TEST_F(LabelOptionsTest, OpenPrintPreviewIsRedrawnAfterOk)
{
    wxStatusBar* status = Frame()->GetStatusBar();
    Command(Frame(), wxID_PREVIEW);
    wxPreviewFrame* preview = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        // The frame is found by its class among the top-level windows, and `preview` keeps it for
        // closing later. The search is repeated until the frame appears.
        for (wxWindow* w : wxTopLevelWindows)
            if ((preview = wxDynamicCast(w, wxPreviewFrame)) != nullptr)
                return true;
        return false;
    }));
    ASSERT_TRUE(WaitFor([&] { return status->GetStatusText(1).empty(); })) << "the first drawing";
    // Lets drawing that is still pending finish; a late first drawing would wipe the marker text
    // set next and look like the redraw under test.
    Pump(50);
    // A marker that the renderer's progress display replaces. It survives if nothing is drawn, so
    // an empty field after the dialog means that the preview was drawn again.
    status->SetStatusText("idle", 1);

    wxTEST_DIALOG(OpenOptions(), DriveOptions(wxID_OK, [&](labelOptions& d) { Tick(d.GetFrontHideBox(), true); }));
    // The renderer shows progress while it draws and leaves the field empty.
    EXPECT_EQ(status->GetStatusText(1), "") << "the preview drew the label again";

    // Closing a frame only schedules its destruction, so the test keeps the event loop turning
    // until the frame has left the window list. Otherwise it could live on into the next test.
    preview->Close(true);
    WaitFor([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (wxDynamicCast(w, wxPreviewFrame))
                return false;
        return true;
    });
}

// The dialog's OK is one undo step: paths, pictures and both hide flags come back, the
// pictures read again from their files; a picture whose file has gone stays empty and
// the loader says why.
TEST_F(LabelOptionsTest, OkIsOneUndoStepThatReadsPicturesBackFromTheirPaths)
{
    // The four pictures have four different sizes, so a size alone tells below which picture a
    // slot holds.
    const wxString oldFront = SavePicture(dir, "old front.png", 2, 3, *wxRED);
    const wxString backRight = SavePicture(dir, "br.png", 4, 4, *wxBLUE);
    GivePicture(SlotFront, oldFront);
    GivePicture(SlotBackRight, backRight);
    doc->Modify(false);
    const wxString newFront = SavePicture(dir, "new front.png", 5, 6, *wxGREEN);
    const wxString spine = SavePicture(dir, "spine.png", 1, 7, *wxGREEN);

    wxTEST_DIALOG(OpenOptions(),
                  DriveOptions(wxID_OK,
                               [&](labelOptions& d) {
                                   // Five edits of different kinds go into one OK, so the single
                                   // undo command below has to bring them back together.
                                   Click(d.FindWindow(10001));
                                   Click(d.FindWindow(10003));
                                   Tick(d.GetFrontHideBox(), true);
                                   Tick(d.GetBackHideBox(), true);
                                   Tick(d.GetBackUseRightBox(), false);
                               }),
                  AnswerFile(newFront), AnswerFile(spine));
    const PictureState after(doc);
    ASSERT_EQ(doc->GetContent().imagePath[SlotFront], newFront);
    ASSERT_FALSE(doc->GetContent().image[SlotBackRight].IsOk());
    EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_UNDO)->GetItemLabelText(), "Undo Background Images");

    // One row for each command, with the state expected after it. Paths and sizes are in slot
    // order: after undo, "o" at index 0 and "b" at index 4 mean the old front and the back-right
    // picture, with the three slots between them empty.
    struct Step
    {
        const char* name;
        int command;
        bool modified;
        std::array<const char*, SlotCount> paths; // n: new front, o: old front, s: spine, b: back right
        std::array<wxSize, SlotCount> sizes;      // 0 x 0: no picture
        bool hide;
    } steps[] = {
        {"undo", wxID_UNDO, false, {"o", "", "", "", "b"}, {wxSize(2, 3), {}, {}, {}, wxSize(4, 4)}, false},
        {"redo", wxID_REDO, true, {"n", "", "s", "", ""}, {wxSize(5, 6), {}, wxSize(1, 7), {}, {}}, true},
    };
    // Looks at the first character of the key; for an empty key that is the terminating zero,
    // which falls to the default and gives an empty path.
    const auto path = [&](const char* key) -> wxString {
        switch (*key)
        {
        case 'n':
            return newFront;
        case 'o':
            return oldFront;
        case 's':
            return spine;
        case 'b':
            return backRight;
        default:
            return wxString();
        }
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        Command(frame, s.command);
        // Undo returns to the state in which the flag was cleared, so the label counts as
        // unmodified again; redo leaves that state and sets the flag.
        EXPECT_EQ(doc->IsModified(), s.modified);
        EXPECT_EQ(doc->GetLayout().frontHideLine, s.hide);
        EXPECT_EQ(doc->GetLayout().backHideLine, s.hide);
        for (int slot = 0; slot < SlotCount; ++slot)
        {
            EXPECT_EQ(doc->GetContent().imagePath[slot], path(s.paths[slot])) << "slot " << slot;
            const wxImage& image = doc->GetContent().image[slot];
            // Pictures are compared by size and not by IsSameAs, because undo and redo read them
            // anew and the data is no longer shared. A missing picture counts as 0 x 0, like the
            // empty entries of the table.
            EXPECT_EQ(image.IsOk() ? image.GetSize() : wxSize(), s.sizes[slot]) << "slot " << slot;
        }
    }

    // Undo again after the old front picture's file has gone: the path comes back, the
    // picture cannot, and the reader's error is shown.
    ASSERT_TRUE(wxRemoveFile(oldFront));
    CaptureLog log;
    // The redo above left the label with the new pictures, so this undo needs both old files
    // again, and one of them is now gone.
    Command(frame, wxID_UNDO);
    EXPECT_EQ(doc->GetContent().imagePath[SlotFront], oldFront);
    EXPECT_FALSE(doc->GetContent().image[SlotFront].IsOk());
    // The back-right picture is still on disk and must load, so one missing file does not stop the
    // rest of the step.
    EXPECT_TRUE(doc->GetContent().image[SlotBackRight].IsOk());
    EXPECT_NE(log.text, "") << "the loader reports the missing file";
}

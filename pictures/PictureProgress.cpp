/*
 * Shows a modal progress dialog once a wait has lasted 300 ms and returns false when the user
 * cancels it. One object serves one wait: its clock starts when it is made, and the dialog closes
 * when it is dropped.
 */
#include "pictures/PictureProgress.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/window.h>

namespace
{
class PictureProgress : public PictureWait
{
public:
    bool Waiting(size_t loaded, size_t total) override
    {
        const long now = m_clock.Time();
        // True means go on. Called every 40 ms, it does nothing at 280, opens the dialog at 320,
        // skips 360 and updates at 400.
        if (now < ShowAfterMs || now - m_shown < PulseMs)
            return true;
        m_shown = now;
        const wxString message =
            wxString::Format(_("Loading the background pictures (%zu of %zu loaded)..."), loaded, total);
        if (!m_dialog)
        {
            // The dialog belongs to the window in use, or to the main one when nothing has the
            // focus.
            wxWindow* focus = wxWindow::FindFocus();
            wxWindow* parent = focus ? wxGetTopLevelParent(focus) : wxTheApp->GetTopWindow();
            m_dialog = std::make_unique<wxProgressDialog>(_("Loading Pictures"), message, int(total), parent,
                                                          wxPD_APP_MODAL | wxPD_CAN_ABORT);
        }
        // Update returns false after Cancel; its value must not exceed the dialog's maximum.
        return m_dialog->Update(int(std::min(loaded, total)), message);
    }

private:
    static constexpr long ShowAfterMs = 300;
    static constexpr long PulseMs = 50;
    wxStopWatch m_clock;
    long m_shown = -PulseMs;
    std::unique_ptr<wxProgressDialog> m_dialog;
};
} // namespace

std::unique_ptr<PictureWait> ShowPictureProgress()
{
    return std::make_unique<PictureProgress>();
}

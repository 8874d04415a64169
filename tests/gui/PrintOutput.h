#pragma once

// Real printed output for the print tests: a printout printed by wx's GTK printer
// into a PDF (GTK's export action, so no dialog and no print system), and that
// PDF read back with poppler's tools.

#include <algorithm>
#include <string>
#include <vector>
#include <wx/colour.h>
#include <wx/defs.h>
#include <wx/modalhook.h>
#include <wx/string.h>

class wxImage;
class wxPrintout;

namespace printtest
{
// Prints `printout` on an A4 page at `dpi` into `pdfPath` through wxGtkPrinter's
// own page routine and a wxPrinterDC; false with a message on failure.
bool ExportPdf(wxPrintout& printout, const wxString& pdfPath, int dpi, std::string* error);

// Answers GTK's own print dialog (the Print command's) when it shows: selects
// `printer` (for "Print to File" with `outputUri` as the file), waits until GTK
// has the printer's details, then presses Print. Gives up with Cancel after 30 s.
// A `paper` (GTK's name, "na_letter") is picked in the dialog as a user would.
class GtkPrintDialogAnswer
{
public:
    explicit GtkPrintDialogAnswer(const std::string& printer, const std::string& outputUri = std::string(),
                                  const std::string& paper = std::string());
    ~GtkPrintDialogAnswer();
    GtkPrintDialogAnswer(const GtkPrintDialogAnswer&) = delete;
    GtkPrintDialogAnswer& operator=(const GtkPrintDialogAnswer&) = delete;

    // Print was pressed with the printer selected.
    bool Printed() const { return m_printed; }

private:
    static int Tick(void* self);

    std::string m_printer;
    std::string m_outputUri;
    std::string m_paper;
    unsigned m_source = 0;
    int m_ticks = 0;
    bool m_settingsGiven = false;
    bool m_printed = false;
};

// While it lives, answers the cut-card warning as a user would: `answer` is wxID_OK
// ("Print Anyway") or wxID_CANCEL; keeps each warning's text. Other dialogs go on to
// the hooks registered before it (wxTEST_DIALOG's, the dialogs themselves).
class CutWarningAnswer : public wxModalDialogHook
{
public:
    explicit CutWarningAnswer(int answer = wxID_OK) : m_answer(answer) { Register(); }
    ~CutWarningAnswer() override { Unregister(); }
    CutWarningAnswer(const CutWarningAnswer&) = delete;
    CutWarningAnswer& operator=(const CutWarningAnswer&) = delete;

    void SetAnswer(int answer) { m_answer = answer; }
    std::vector<wxString> messages;
    std::vector<wxString> buttons; // the "go on" button's label of each

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};

// An RGB raster of a PDF's first page, made by pdftoppm.
struct Raster
{
    int width = 0;
    int height = 0;
    double pixelsPerPoint = 1.0;
    std::vector<unsigned char> rgb;

    bool IsOk() const { return width > 0 && height > 0; }
    wxColour At(int x, int y) const;
};
Raster Rasterize(const wxString& pdfPath, int dpi);
// The pixels of the `index`th picture embedded in a PDF's first page, exactly as
// stored, extracted by pdfimages; pixelsPerPoint is left at 1.
Raster EmbeddedPicture(const wxString& pdfPath, int index);
Raster FromImage(const wxImage& image, double pixelsPerPoint);

// A rectangle in points (or pixels), edges as doubles.
struct Box
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

// The card's outline: the centres of the outermost dark lines at least
// `minLengthPt` long, in points. False when there are none.
bool FindOutline(const Raster& raster, double minLengthPt, Box* outline);

// The bounding box, in points, of the pixels for which `match` holds; false when none.
template <typename Match>
bool FindPixels(const Raster& raster, Match match, Box* box)
{
    int left = raster.width, top = raster.height, right = -1, bottom = -1;
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
            if (match(raster.At(x, y)))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return false;
    const double p = raster.pixelsPerPoint;
    *box = {left / p, top / p, (right + 1) / p, (bottom + 1) / p};
    return true;
}

// Words with their boxes in points, from pdftotext -bbox.
struct Word
{
    wxString text;
    Box box;
};
std::vector<Word> Words(const wxString& pdfPath);

// Pixel sizes of the pictures embedded in a PDF, from pdfimages -list.
struct EmbeddedImage
{
    int width = 0;
    int height = 0;
};
std::vector<EmbeddedImage> Images(const wxString& pdfPath);

// Page size in points, from pdfinfo.
bool PageSize(const wxString& pdfPath, double* width, double* height);

// The drawing operators of a PDF's first page: its content stream, inflated. Empty when
// the file has none that can be read.
std::string PageContent(const wxString& pdfPath);

// The CUPS user name every job of this test run is printed under ("qb-test-<pid>"), so
// that runs sharing a queue and its cups-pdf folder find their own jobs. Set in the
// environment before the first print, and inherited by the processes the tests start.
void PrintUnderOwnUserName();

// A queue's jobs printed by this run: the ones there when made are not taken again.
class QueueJobs
{
public:
    explicit QueueJobs(const std::string& queue);

    // Waits up to 60 s for cups-pdf to write the first job of this run printed since
    // (in `folder`, named "...-job_<id>.pdf") and moves that PDF to `target`.
    bool TakeNew(const wxString& folder, const wxString& target, std::string* error) const;
    // A job of this run printed since, waiting up to `ms` for it.
    bool AnyNew(int ms) const;
    // The title of the first such job (empty when none).
    std::string NewTitle() const;

private:
    std::vector<int> Ids() const;

    std::string m_queue;
    std::vector<int> m_before;
};
} // namespace printtest

/*
 * Makes printed pages and measures them. A printout goes straight to a PDF or through GTK's print
 * dialog, which a polling timer fills in and answers. The PDF is then read back by running
 * poppler's command-line tools and parsing their text or PPM output, or by scanning its bytes for
 * the page's content stream. Failed reads come back as empty results or false. For real print
 * queues, a snapshot of job ids taken before printing decides which later jobs count as new, so it
 * has to exist before the print starts.
 */
#include "tests/gui/PrintOutput.h"

#include "print/CutCardWarning.h"
#include "print/PdfExport.h"
#include "tests/gui/GuiTest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cups/cups.h>
#include <fstream>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <sstream>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <zlib.h>

namespace printtest
{
namespace
{
// Runs a command without processing GUI events meanwhile; its standard output.
bool Run(const wxString& command, wxArrayString* output)
{
    // Standard error is collected apart so that it cannot mix with the lines being parsed, and is
    // then dropped. The output is handed over even when the command fails, and a command that
    // cannot start also gives false.
    wxArrayString out;
    wxArrayString errors;
    const long code = wxExecute(command, out, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS);
    if (output)
        *output = out;
    return code == 0;
}

wxString Quoted(const wxString& path)
{
    // The quotes keep a path with spaces together as one argument when wxExecute splits the
    // command line. The path must not contain a single quote itself.
    return "'" + path + "'";
}

double Attribute(const std::string& line, const char* name)
{
    // The key takes in the equals sign and opening quote, so atof starts at the first digit and
    // stops at the closing quote: xMin="72.5" gives 72.5. A missing attribute gives 0.
    const std::string key = std::string(name) + "=\"";
    const size_t at = line.find(key);
    return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + key.size());
}
} // namespace

bool ExportPdf(wxPrintout& printout, const wxString& pdfPath, int dpi, std::string* error)
{
    // A4 with GTK's own default margins, as its "Print to File" printer prints.
    wxString reason;
    const bool ok = ExportPdfWithGtk(printout, pdfPath, PdfPaper::A4, dpi, PdfMargins::GtkDefault, &reason);
    if (!ok && error)
        *error = reason.utf8_string();
    return ok;
}

GtkPrintDialogAnswer::GtkPrintDialogAnswer(const std::string& printer, const std::string& outputUri,
                                           const std::string& paper)
    : m_printer(printer), m_outputUri(outputUri), m_paper(paper)
{
    // The timer fires inside the dialog's own modal loop, so this object must be created before
    // the command that opens the dialog. GLib holds the bare pointer, which is why the object
    // can't be copied.
    m_source = g_timeout_add(50, reinterpret_cast<GSourceFunc>(&GtkPrintDialogAnswer::Tick), this);
}

GtkPrintDialogAnswer::~GtkPrintDialogAnswer()
{
    // Zero means Tick has already ended the timer; removing a source that is gone makes GLib
    // complain.
    if (m_source)
        g_source_remove(m_source);
}

int GtkPrintDialogAnswer::Tick(void* data)
{
    auto* self = static_cast<GtkPrintDialogAnswer*>(data);
    GtkWidget* dialog = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            dialog = GTK_WIDGET(w->data);
    g_list_free(windows);
    // Ticks without a visible dialog are not counted, so the time limit starts only after the
    // dialog has appeared and received its settings.
    if (!dialog)
        return G_SOURCE_CONTINUE;
    auto* print = GTK_PRINT_UNIX_DIALOG(dialog);
    if (!self->m_settingsGiven)
    {
        // The dialog selects the printer its settings name once that printer shows up.
        GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(print);
        gtk_print_settings_set_printer(settings, self->m_printer.c_str());
        if (!self->m_outputUri.empty())
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, self->m_outputUri.c_str());
        GtkPaperSize* paper = self->m_paper.empty() ? nullptr : gtk_paper_size_new(self->m_paper.c_str());
        if (paper)
            gtk_print_settings_set_paper_size(settings, paper);
        gtk_print_unix_dialog_set_settings(print, settings);
        g_object_unref(settings);
        if (paper)
        {
            // The paper is set in the page setup as well as in the settings, with the default
            // margins for that size. Both calls keep their own copy, so the paper size can be
            // freed here.
            GtkPageSetup* setup = gtk_page_setup_new();
            gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
            gtk_print_unix_dialog_set_page_setup(print, setup);
            g_object_unref(setup);
            gtk_paper_size_free(paper);
        }
        // Settings are given once; later ticks only watch the selection, which the dialog may
        // change some time after this call.
        self->m_settingsGiven = true;
        return G_SOURCE_CONTINUE;
    }
    GtkPrinter* selected = gtk_print_unix_dialog_get_selected_printer(print);
    // Another printer may be selected until the wanted one is found, so the name is compared.
    // Details arrive asynchronously from the print backend.
    if (selected && self->m_printer == gtk_printer_get_name(selected) && gtk_printer_has_details(selected))
    {
        self->m_printed = true;
        // The id is cleared before the response, because returning G_SOURCE_REMOVE ends the timer
        // and the destructor must not remove it again.
        self->m_source = 0;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return G_SOURCE_REMOVE;
    }
    // At 50 ms a tick, 600 ticks are 30 s; the next one cancels and leaves Printed() false.
    if (++self->m_ticks > 600)
    {
        self->m_source = 0;
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

int CutWarningAnswer::Enter(wxDialog* dialog)
{
    auto* warning = dynamic_cast<CutCardWarning*>(dialog);
    // wxID_NONE lets the dialog carry on as usual. Any other value becomes ShowModal's result
    // without the dialog being shown, so the texts are recorded before returning.
    if (!warning)
        return wxID_NONE;
    messages.push_back(warning->GetMessage());
    buttons.push_back(warning->GetOKLabel());
    return m_answer;
}

wxColour Raster::At(int x, int y) const
{
    // Three bytes a pixel, row by row from the top: in a raster 100 wide, x 2 and y 1 start at
    // byte 306. The caller keeps x and y inside the raster.
    const size_t i = (size_t(y) * width + x) * 3;
    return wxColour(rgb[i], rgb[i + 1], rgb[i + 2]);
}

namespace
{
Raster ReadPpm(const wxString& path)
{
    Raster raster;
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> raster.width >> raster.height >> maxValue;
    // Exactly one whitespace byte separates the header from the pixels, and the stream operator
    // leaves it unread. Without this call every sample would be shifted by one byte.
    in.get();
    if (magic != "P6" || maxValue != 255 || raster.width <= 0 || raster.height <= 0)
        return Raster();
    raster.rgb.resize(size_t(raster.width) * raster.height * 3);
    in.read(reinterpret_cast<char*>(raster.rgb.data()), std::streamsize(raster.rgb.size()));
    if (!in)
        return Raster();
    return raster;
}
} // namespace

Raster Rasterize(const wxString& pdfPath, int dpi)
{
    const wxString prefix = pdfPath + "-raster";
    // With -singlefile the tool adds no page number, so the result is exactly the prefix plus
    // ".ppm".
    if (!Run(wxString::Format("pdftoppm -r %d -f 1 -l 1 -singlefile %s %s", dpi, Quoted(pdfPath), Quoted(prefix)),
             nullptr))
        return Raster();
    Raster raster = ReadPpm(prefix + ".ppm");
    raster.pixelsPerPoint = dpi / 72.0;
    return raster;
}

Raster EmbeddedPicture(const wxString& pdfPath, int index)
{
    const wxString prefix = pdfPath + "-picture";
    if (!Run(wxString::Format("pdfimages -f 1 -l 1 %s %s", Quoted(pdfPath), Quoted(prefix)), nullptr))
        return Raster();
    // pdfimages numbers its files from 000, so index 2 is read from "-picture-002.ppm". A picture
    // written in another format has no such file and gives an empty raster.
    return ReadPpm(wxString::Format("%s-%03d.ppm", prefix, index));
}

Raster FromImage(const wxImage& image, double pixelsPerPoint)
{
    Raster raster;
    raster.width = image.GetWidth();
    raster.height = image.GetHeight();
    raster.pixelsPerPoint = pixelsPerPoint;
    raster.rgb.assign(image.GetData(), image.GetData() + size_t(raster.width) * raster.height * 3);
    return raster;
}

namespace
{
// Darkness 0..1 of a pixel; faint anti-aliased lines of a small preview still count.
double Darkness(const wxColour& c)
{
    return 1.0 - (0.299 * c.Red() + 0.587 * c.Green() + 0.114 * c.Blue()) / 255.0;
}

// Darkness-weighted centre, in pixels, of the band of long lines that starts at
// `from` and runs in `step` direction.
double BandCentre(const std::vector<int>& counts, const std::vector<double>& weights, int from, int step,
                  int minCount)
{
    // Adding 0.5 places each weight at the middle of its pixel. For example, columns 10 and 11
    // with weights 30 and 90 give (315 + 1035) / 120 = 11.25. The walk stops at the first column
    // or row below minCount.
    double sum = 0;
    double moment = 0;
    for (int i = from; i >= 0 && i < int(counts.size()) && counts[i] >= minCount; i += step)
    {
        sum += weights[i];
        moment += weights[i] * (i + 0.5);
    }
    return sum > 0 ? moment / sum : from + 0.5;
}
} // namespace

bool FindOutline(const Raster& raster, double minLengthPt, Box* outline)
{
    std::vector<int> columnCount(raster.width), rowCount(raster.height);
    std::vector<double> columnWeight(raster.width), rowWeight(raster.height);
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
        {
            const double d = Darkness(raster.At(x, y));
            // Near-white pixels are left out: grey 230 has darkness 0.098 and is skipped, grey 229
            // has 0.102 and counts.
            if (d < 0.1)
                continue;
            ++columnCount[x];
            ++rowCount[y];
            columnWeight[x] += d;
            rowWeight[y] += d;
        }
    // A column or row counts as a line by its total of dark pixels, which need not touch. At 2
    // pixels per point, 100 points need 200 of them.
    const int minCount = int(minLengthPt * raster.pixelsPerPoint);
    auto first = [&](const std::vector<int>& counts) {
        for (int i = 0; i < int(counts.size()); ++i)
            if (counts[i] >= minCount)
                return i;
        return -1;
    };
    auto last = [&](const std::vector<int>& counts) {
        for (int i = int(counts.size()) - 1; i >= 0; --i)
            if (counts[i] >= minCount)
                return i;
        return -1;
    };
    const int left = first(columnCount), right = last(columnCount);
    const int top = first(rowCount), bottom = last(rowCount);
    // One line alone cannot give two opposite sides. The caller's box is left untouched here.
    if (left < 0 || top < 0 || left == right || top == bottom)
        return false;
    const double p = raster.pixelsPerPoint;
    outline->left = BandCentre(columnCount, columnWeight, left, +1, minCount) / p;
    outline->right = BandCentre(columnCount, columnWeight, right, -1, minCount) / p;
    outline->top = BandCentre(rowCount, rowWeight, top, +1, minCount) / p;
    outline->bottom = BandCentre(rowCount, rowWeight, bottom, -1, minCount) / p;
    return true;
}

std::vector<Word> Words(const wxString& pdfPath)
{
    std::vector<Word> words;
    wxArrayString lines;
    if (!Run("pdftotext -bbox -f 1 -l 1 " + Quoted(pdfPath) + " -", &lines))
        return words;
    for (const wxString& l : lines)
    {
        const std::string line = l.utf8_string();
        const size_t open = line.find("<word ");
        if (open == std::string::npos)
            continue;
        // The text is kept as the tool writes it, so an escaped character such as an ampersand
        // stays an entity.
        const size_t textStart = line.find('>', open) + 1;
        const size_t textEnd = line.find("</word>", textStart);
        Word w;
        w.text = wxString::FromUTF8(line.substr(textStart, textEnd - textStart));
        w.box = {Attribute(line, "xMin"), Attribute(line, "yMin"), Attribute(line, "xMax"), Attribute(line, "yMax")};
        words.push_back(w);
    }
    return words;
}

std::vector<EmbeddedImage> Images(const wxString& pdfPath)
{
    std::vector<EmbeddedImage> images;
    wxArrayString lines;
    if (!Run("pdfimages -list " + Quoted(pdfPath), &lines))
        return images;
    for (const wxString& l : lines)
    {
        std::istringstream in(l.utf8_string());
        int page = 0;
        int number = 0;
        std::string type;
        EmbeddedImage image;
        // The heading and the dashed rule fail to parse as numbers, and masks carry another type,
        // so neither is counted. Unlike EmbeddedPicture, this covers all pages.
        if (in >> page >> number >> type >> image.width >> image.height && type == "image")
            images.push_back(image);
    }
    return images;
}

bool PageSize(const wxString& pdfPath, double* width, double* height)
{
    wxArrayString lines;
    if (!Run("pdfinfo " + Quoted(pdfPath), &lines))
        return false;
    for (const wxString& l : lines)
        if (l.StartsWith("Page size:"))
            return std::sscanf(l.utf8_str().data(), "Page size: %lf x %lf", width, height) == 2;
    return false;
}

void PrintUnderOwnUserName()
{
    setenv("CUPS_USER", ("qb-test-" + std::to_string(getpid())).c_str(), 1);
}

// Ids() reads m_queue, so m_queue must stay declared before m_before.
QueueJobs::QueueJobs(const std::string& queue) : m_queue(queue), m_before(Ids()) {}

std::vector<int> QueueJobs::Ids() const
{
    // Only the jobs of CUPS_USER, finished or not.
    cups_job_t* jobs = nullptr;
    // On failure the count is -1, the loop does not run and the list is empty, just as for a queue
    // without jobs.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.c_str(), 1, CUPS_WHICHJOBS_ALL);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(jobs[i].id);
    cupsFreeJobs(count, jobs);
    // The binary searches in m_before need this order, and it makes TakeNew pick the lowest new
    // id.
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool QueueJobs::AnyNew(int ms) const
{
    return guitest::WaitFor(
        [&] {
            for (int id : Ids())
                if (!std::binary_search(m_before.begin(), m_before.end(), id))
                    return true;
            return false;
        },
        ms);
}

std::string QueueJobs::NewTitle() const
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.c_str(), 1, CUPS_WHICHJOBS_ALL);
    std::string title;
    int first = 0;
    // CUPS ids start at 1, so 0 can stand for "none found yet". The title is copied before the job
    // list is freed.
    for (int i = 0; i < count; ++i)
        if (!std::binary_search(m_before.begin(), m_before.end(), jobs[i].id) && (first == 0 || jobs[i].id < first))
        {
            first = jobs[i].id;
            title = jobs[i].title ? jobs[i].title : "";
        }
    cupsFreeJobs(count, jobs);
    return title;
}

bool QueueJobs::TakeNew(const wxString& folder, const wxString& target, std::string* error) const
{
    int id = 0;
    wxString pdf;
    guitest::WaitFor(
        [&] {
            // Once found, the id is kept for all later polls, so the wait stays with one job even
            // if more arrive.
            if (id == 0)
                for (int candidate : Ids())
                    if (!std::binary_search(m_before.begin(), m_before.end(), candidate))
                    {
                        id = candidate;
                        break;
                    }
            if (id == 0 || !wxDirExists(folder))
                return false;
            // cups-pdf labels every file with its job's id, at the end of the name or at its start.
            const wxString suffix = wxString::Format("-job_%d.pdf", id), prefix = wxString::Format("job_%d-", id);
            wxArrayString files;
            wxDir::GetAllFiles(folder, &files, "*.pdf", wxDIR_FILES);
            double w = 0, h = 0;
            for (const wxString& file : files)
            {
                const wxString name = wxFileName(file).GetFullName();
                // The separators keep job 7 apart from job 17. A page size that can be read shows
                // that the PDF is complete enough to use; the numbers themselves are not needed.
                if ((name.EndsWith(suffix) || name.StartsWith(prefix)) && PageSize(file, &w, &h))
                    pdf = file;
            }
            return !pdf.empty();
        },
        60000);
    if (pdf.empty())
    {
        *error = id == 0 ? "CUPS has no new job of " + std::string(cupsUser()) + " on " + m_queue
                         : "no PDF of job " + std::to_string(id) + " in " + std::string(folder.utf8_str());
        return false;
    }
    // Copying also works across file systems, and the original is removed only once the copy has
    // succeeded.
    if (!wxCopyFile(pdf, target))
    {
        *error = "cannot copy " + std::string(pdf.utf8_str());
        return false;
    }
    wxRemoveFile(pdf);
    return true;
}

std::string PageContent(const wxString& pdfPath)
{
    std::ifstream in(pdfPath.utf8_string(), std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t contents = pdf.find("/Contents ");
    if (contents == std::string::npos)
        return std::string();
    // Ten is the length of "/Contents ", so "/Contents 12 0 R" gives object 12. The line break in
    // the search text below stops "112 0 obj" from matching.
    const long object = std::atol(pdf.c_str() + contents + 10);
    const std::string start = "\n" + std::to_string(object) + " 0 obj";
    const size_t at = pdf.find(start);
    if (at == std::string::npos)
        return std::string();
    size_t data = pdf.find("stream", at);
    const size_t dictionaryEnd = data;
    if (data == std::string::npos)
        return std::string();
    data += 6;
    // The line break after "stream" belongs to the keyword; left in, it would spoil the start of
    // the compressed data.
    if (pdf.compare(data, 2, "\r\n") == 0)
        data += 2;
    else if (pdf[data] == '\n')
        ++data;
    const size_t end = pdf.find("endstream", data);
    if (end == std::string::npos)
        return std::string();
    const std::string raw = pdf.substr(data, end - data);
    if (pdf.substr(at, dictionaryEnd - at).find("/FlateDecode") == std::string::npos)
        return raw;

    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::string();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    z.avail_in = uInt(raw.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK)
    {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        // Only the filled part of the buffer is added: 100000 bytes arrive as 65536 and then
        // 34464.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    // Data that is damaged or cut short ends the loop with another status, and the partial text is
    // discarded.
    return status == Z_STREAM_END ? out : std::string();
}
} // namespace printtest

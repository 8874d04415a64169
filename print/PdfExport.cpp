// qpdf's own smart pointers are std::shared_ptr throughout.
#define POINTERHOLDER_TRANSITION 4

#include "print/PdfExport.h"

#include "label/SafeFile.h"
#include "print/PrintableArea.h"

#include <cairo-pdf.h>
#include <cmath>
#include <gtk/gtk.h>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <wx/confbase.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/gtk/print.h>
#include <wx/intl.h>

namespace
{
// Hands the signal handlers what they need. Both pointers refer to objects that RunGtkExport's
// caller or its own stack owns; they stay valid because the run does not return until the page is
// done.
struct ExportJob
{
    wxGtkPrinter* printer;
    wxPrintout* printout;
};

// The same two steps wxGtkPrinter::Print hooks to these signals.
void OnBeginPrint(GtkPrintOperation* operation, GtkPrintContext* context, gpointer data)
{
    auto* job = static_cast<ExportJob*>(data);
    // The PDF's title: what a viewer shows and a print shop files it under.
    cairo_surface_t* surface = cairo_get_target(gtk_print_context_get_cairo_context(context));
    // Cairo accepts this metadata on PDF surfaces only, so the type is checked first.
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_PDF)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE,
                                       PdfTitle(job->printout->GetTitle()).utf8_str());
    job->printer->BeginPrint(job->printout, operation, context);
}

void OnDrawPage(GtkPrintOperation* operation, GtkPrintContext* context, gint page, gpointer data)
{
    auto* job = static_cast<ExportJob*>(data);
    job->printer->DrawPage(job->printout, operation, context, page);
}

} // namespace

namespace
{
// GTK's export of `printout`'s first page on `size` (`paperId` for wx's print data).
bool RunGtkExport(wxPrintout& printout, const wxString& file, GtkPaperSize* size, wxPaperSize paperId, int dpi,
                  PdfMargins margins, wxString* error)
{
    wxPrintDialogData data;
    data.GetPrintData().SetPaperId(paperId);
    // A custom size has no paper id, so wx gets it in whole millimetres: 252 points are 88.9 mm
    // and become 89. GTK's page setup below keeps the exact size.
    if (paperId == wxPAPER_NONE)
        data.GetPrintData().SetPaperSize(wxSize(int(std::lround(gtk_paper_size_get_width(size, GTK_UNIT_MM))),
                                                int(std::lround(gtk_paper_size_get_height(size, GTK_UNIT_MM)))));
    data.SetFromPage(1);
    data.SetToPage(1);
    wxGtkPrinter printer(&data);
    ExportJob job{&printer, &printout};

    GtkPrintOperation* operation = gtk_print_operation_new();
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_resolution(settings, dpi);
    gtk_print_operation_set_print_settings(operation, settings);
    GtkPageSetup* setup = gtk_page_setup_new();
    if (margins == PdfMargins::GtkDefault)
        gtk_page_setup_set_paper_size_and_default_margins(setup, size);
    else
    {
        // A PDF has no unprintable margin: the page starts at the paper's corner.
        gtk_page_setup_set_paper_size(setup, size);
        for (auto setMargin : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                               gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin})
            setMargin(setup, 0, GTK_UNIT_POINTS);
    }
    gtk_print_operation_set_default_page_setup(operation, setup);
    gtk_print_operation_set_n_pages(operation, 1);
    gtk_print_operation_set_export_filename(operation, file.utf8_str());
    g_signal_connect(operation, "begin-print", G_CALLBACK(OnBeginPrint), &job);
    g_signal_connect(operation, "draw-page", G_CALLBACK(OnDrawPage), &job);

    GError* gtkError = nullptr;
    const GtkPrintOperationResult result =
        gtk_print_operation_run(operation, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &gtkError);
    wxString reason;
    if (gtkError)
    {
        reason = wxString::FromUTF8(gtkError->message);
        g_error_free(gtkError);
    }
    // The operation holds its own references to the setup and the settings; these calls give up
    // the ones taken here, on success and failure alike.
    g_object_unref(setup);
    g_object_unref(settings);
    g_object_unref(operation);
    if (result == GTK_PRINT_OPERATION_RESULT_APPLY && wxFileExists(file))
        return true;
    if (error)
        *error = reason.empty() ? wxString(_("The page could not be drawn.")) : reason;
    return false;
}
} // namespace

bool ExportPdfWithGtk(wxPrintout& printout, const wxString& file, PdfPaper paper, int dpi, PdfMargins margins,
                      wxString* error)
{
    // The GTK size and the wx paper id must name the same paper, as each library is told
    // separately. The size belongs to this function and is freed after the run.
    GtkPaperSize* size = gtk_paper_size_new(paper == PdfPaper::Letter ? GTK_PAPER_NAME_LETTER : GTK_PAPER_NAME_A4);
    const bool ok = RunGtkExport(printout, file, size, paper == PdfPaper::Letter ? wxPAPER_LETTER : wxPAPER_A4, dpi,
                                 margins, error);
    gtk_paper_size_free(size);
    return ok;
}

// Exports a page of exactly the given size in points, without margins, so the page's corner is
// point 0, 0.
bool ExportPageWithGtk(wxPrintout& printout, const wxString& file, double widthPt, double heightPt, int dpi,
                       wxString* error)
{
    GtkPaperSize* size = gtk_paper_size_new_custom("quillbox-card", "Card", widthPt, heightPt, GTK_UNIT_POINTS);
    const bool ok = RunGtkExport(printout, file, size, wxPAPER_NONE, dpi, PdfMargins::None, error);
    gtk_paper_size_free(size);
    return ok;
}

// Runs in stages that each need the one before: export to a scratch file, read it back, check it,
// share its pictures, save. A failure at any stage before the save leaves `path` untouched.
bool ExportPdf(wxPrintout& printout, const wxString& path, PdfPaper paper, wxString* error, bool sharePictures)
{
    // GTK writes the PDF piece by piece; it goes to the target only when whole.
    const wxString scratch = wxFileName::CreateTempFileName(wxFileName::GetTempDir() + "/quillbox-export");
    if (scratch.empty())
    {
        if (error)
            *error = _("No temporary file could be made for the PDF.");
        return false;
    }
    std::string bytes;
    // The limit passed for reading back is 2^31 bytes, or 2 GiB.
    bool ok = ExportPdfWithGtk(printout, scratch, paper, ExportDpi, PdfMargins::None, error) &&
              ReadFileLimited(scratch, std::size_t(1) << 31, bytes, error);
    // The scratch file exists before GTK writes to it, so finding it proves nothing; its first
    // five bytes show whether a PDF was written.
    if (ok && bytes.compare(0, 5, "%PDF-") != 0)
    {
        ok = false;
        if (error)
            *error = _("The PDF came out empty.");
    }
    // The bytes are in memory by now, so the scratch file goes whether or not the export worked.
    wxRemoveFile(scratch);
    if (ok && sharePictures)
        ok = ShareIdenticalPictures(bytes, error);
    return ok && SaveFileAtomically(path, bytes, error);
}

// The result is a copy, so it outlives the writer and its buffer. Memory output has to be chosen
// before write, and the buffer exists only after it.
std::string PdfBytes(QPDF& pdf)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// Finds image streams that are equal, points every use at the first of them and writes the PDF
// anew. `bytes` is replaced at the very end, so it keeps its old contents when nothing repeats or
// qpdf throws.
bool ShareIdenticalPictures(std::string& bytes, wxString* error)
{
    try
    {
        QPDF pdf;
        pdf.processMemoryFile("export", bytes.data(), bytes.size());
        // Same bytes and same dictionary (its masks already made one): the same picture.
        std::map<QPDFObjGen, QPDFObjectHandle> canonical;
        // Swaps a reference to a duplicate for one to the kept object. A direct value has no
        // object number to look up and stays as it is.
        auto share = [&](QPDFObjectHandle& holder, const std::string& key) {
            QPDFObjectHandle value = holder.getKey(key);
            if (!value.isIndirect())
                return;
            const auto found = canonical.find(value.getObjGen());
            if (found != canonical.end())
                holder.replaceKey(key, found->second);
        };
        std::map<std::string, QPDFObjectHandle> seen;
        // Masks first, then the pictures that use them.
        for (const bool masks : {true, false})
            for (QPDFObjectHandle object : pdf.getAllObjects())
            {
                if (!object.isStream())
                    continue;
                QPDFObjectHandle dict = object.getDict();
                if (!dict.getKey("/Subtype").isNameAndEquals("/Image"))
                    continue;
                const bool hasMask = dict.hasKey("/SMask");
                // The first pass takes images without an /SMask, which covers the masks themselves
                // and opaque pictures; the second takes the pictures that have one.
                if (masks == hasMask)
                    continue;
                // Must come before the id is built: if masks 12 and 15 are equal, both pictures
                // then name object 12 and their dictionaries can match.
                if (hasMask)
                    share(dict, "/SMask");
                // The dictionary but its length, which may be an object of its own.
                std::string id;
                // getKeys returns the names sorted, so equal dictionaries give equal text.
                for (const std::string& name : dict.getKeys())
                    if (name != "/Length")
                        id += name + ' ' + dict.getKey(name).unparse() + '\n';
                // The stream is compared as stored, without decoding; its filter is part of the
                // dictionary text above.
                std::shared_ptr<Buffer> data = object.getRawStreamData();
                id.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
                // The first stream with an id is kept and later ones map to it. A kept stream is
                // never itself mapped, so one lookup in `share` is enough.
                const auto [at, fresh] = seen.emplace(id, object);
                if (!fresh)
                    canonical[object.getObjGen()] = at->second;
            }
        if (canonical.empty())
            return true;
        // Every resource dictionary now names the one kept.
        for (QPDFObjectHandle object : pdf.getAllObjects())
        {
            // A stream such as a form can carry resources of its own, in its dictionary, so
            // streams are looked into as well.
            QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
            if (!dict.isDictionary())
                continue;
            QPDFObjectHandle resources = dict.getKey("/Resources");
            if (!resources.isDictionary())
                continue;
            QPDFObjectHandle xobjects = resources.getKey("/XObject");
            if (!xobjects.isDictionary())
                continue;
            for (const std::string& name : xobjects.getKeys())
                share(xobjects, name);
        }
        // Nothing refers to the duplicates now, and qpdf's writer leaves out unreferenced objects:
        // this is where the file gets smaller.
        bytes = PdfBytes(pdf);
        return true;
    }
    catch (const std::exception& e)
    {
        if (error)
            *error = wxString::FromUTF8(e.what());
        return false;
    }
}

namespace
{
constexpr const char* ExportPaperKey = "/Export/Paper";
} // namespace

// The page setup's paper wins, then the last export's, then the print default. A stored value
// other than "Letter" or "A4" counts as none.
PdfPaper StartingExportPaper(wxPaperSize setUp, wxConfigBase* config)
{
    if (setUp == wxPAPER_LETTER)
        return PdfPaper::Letter;
    if (setUp == wxPAPER_A4)
        return PdfPaper::A4;
    if (config)
    {
        const wxString last = config->Read(ExportPaperKey, wxString());
        if (last == "Letter")
            return PdfPaper::Letter;
        if (last == "A4")
            return PdfPaper::A4;
    }
    return DefaultPrintPaper() == wxPAPER_LETTER ? PdfPaper::Letter : PdfPaper::A4;
}

void RememberExportPaper(wxConfigBase* config, PdfPaper paper)
{
    if (!config)
        return;
    // StartingExportPaper compares with these exact strings, so both places must change together.
    config->Write(ExportPaperKey, paper == PdfPaper::Letter ? "Letter" : "A4");
    config->Flush();
}

PaperArea PdfPage(PdfPaper paper)
{
    // Points at 72 to the inch: Letter is 8.5 by 11 inches, A4 is 210 by 297 mm, so 210 / 25.4 *
    // 72 = 595.28.
    return paper == PdfPaper::Letter ? PaperArea{612, 792, {}} : PaperArea{595.28, 841.89, {}};
}

wxString PdfTitle(const wxString& printoutTitle)
{
    wxString title = printoutTitle;
    // Only the comparison is in lower case: "Jazz.LBL" becomes "Jazz", and a title without the
    // ending stays whole.
    if (title.Lower().EndsWith(".lbl"))
        title.RemoveLast(4);
    return title;
}

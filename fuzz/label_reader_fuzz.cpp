// Feeds arbitrary bytes to the label reader. Whatever it accepts must also
// survive the writer, and a second round through both must change nothing.
#include "label/LabelFile.h"

#include <cstdint>
#include <cstdlib>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/init.h>

namespace
{

const wxString Folder = "/labels/mixes";

bool SameRecord(const LabelRecord& a, const LabelRecord& b)
{
    return a.text == b.text && a.style == b.style && a.imagePath == b.imagePath && a.layout == b.layout;
}

LabelReadResult WriteAndRead(const LabelRecord& record)
{
    wxString error;
    const std::string xml = WriteLabelXml(record, Folder, "4.1.0", "Notice", &error);
    if (xml.empty())
        std::abort();
    return ReadLabelXml(xml.data(), xml.size(), Folder);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The colour table is made by the application object; there is none here.
    static wxInitializer initializer;
    wxInitializeStockLists();
    wxTheColourDatabase->AddColour("Green", wxColour(0, 128, 0));
    wxTheColourDatabase->AddColour("Navy", wxColour(0, 0, 128));
    wxTheColourDatabase->AddColour("Lime", wxColour(0, 255, 0));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const LabelReadResult read = ReadLabelXml(reinterpret_cast<const char*>(data), size, Folder);
    if (!read.ok)
        return 0;
    // The first round drops what the file cannot carry (styles of empty
    // entries, untrimmed titles, text of spaces only); after that it is stable.
    const LabelReadResult once = WriteAndRead(read.record);
    const LabelReadResult twice = WriteAndRead(once.record);
    if (!once.ok || !twice.ok || once.excess || !SameRecord(once.record, twice.record))
        std::abort();
    return 0;
}

// Feeds arbitrary bytes to the update check's reading of the version list the server
// sends. None of them may crash, hang or recurse without bound.
#include "update/VersionList.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/init.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    wxString text;
    if (!VersionList::Decode(bytes, &text))
        return 0;
    // What the list says for the key; a group after the list must not change it.
    const wxString value = VersionList::RootValue(text, "quillx");
    if (VersionList::RootValue(text + "\n[later]\nquillx=9\n", "quillx") != value)
        std::abort();
    return 0;
}

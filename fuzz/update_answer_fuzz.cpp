// Feeds arbitrary bytes to the update check's reading of the server's answer: once as a
// whole HTTP answer, once as the version list itself. The bytes come over plain HTTP,
// so none of them may crash, hang or recurse without bound.
#include "update/HttpGet.h"
#include "update/VersionList.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <wx/init.h>

namespace
{
// What the list says for the key; a group after the list must not change it.
void ReadList(const std::string& bytes)
{
    wxString text;
    if (!VersionList::Decode(bytes, &text))
        return;
    const wxString value = VersionList::RootValue(text, "quillx");
    if (VersionList::RootValue(text + "\n[later]\nquillx=9\n", "quillx") != value)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const HttpGet::Response answer = HttpGet::ParseAnswer(bytes);
    switch (answer.outcome)
    {
    case HttpGet::Outcome::Answered:
        if (answer.status < 100 || answer.status > 999 || answer.body.size() >= bytes.size() ||
            answer.body.size() > HttpGet::MaxAnswer)
            std::abort();
        ReadList(answer.body);
        break;
    case HttpGet::Outcome::BadAnswer:
        if (answer.defect.empty())
            std::abort();
        break;
    default:
        if (!answer.body.empty())
            std::abort();
        break;
    }
    ReadList(bytes);
    return 0;
}

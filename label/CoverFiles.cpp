/*
 * Names cover pictures and stores them in a folder the caller chooses. SaveCoverFile takes the
 * extension from the leading bytes through CoverExtension, then passes the unchanged bytes to
 * SaveFileAtomically. CoverNameOfBytes gives equal bytes equal names, so saving the same art again
 * targets the same file.
 */
#include "label/CoverFiles.h"

#include "label/SafeFile.h"

#include <algorithm>
#include <cstdint>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

wxString DefaultCoversFolder()
{
    wxString data;
    // A relative XDG_DATA_HOME counts as unset.
    if (!wxGetEnv("XDG_DATA_HOME", &data) || !wxIsAbsolutePath(data))
        data = wxGetHomeDir() + "/.local/share";
    return data + "/quillbox/covers";
}

std::string CoverExtension(const std::string& bytes)
{
    // compare stops at the end of the shorter input, so short or empty bytes simply fail to match.
    const auto starts = [&](const std::string& magic) { return bytes.compare(0, magic.size(), magic) == 0; };
    if (starts("\xFF\xD8\xFF"))
        return "jpg";
    if (starts("\x89PNG\r\n\x1A\n"))
        return "png";
    if (starts("GIF87a") || starts("GIF89a"))
        return "gif";
    return std::string();
}

std::string CoverNameOfBytes(const std::string& bytes)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : bytes)
    {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char hex[] = "0123456789abcdef";
    std::string name = "art-";
    // Takes the highest four bits first and keeps leading zeros, so there are 16 digits and the
    // name is 20 characters long.
    for (int shift = 60; shift >= 0; shift -= 4)
        name += hex[(hash >> shift) & 15];
    return name;
}

bool SaveCoverFile(const wxString& folder, const std::string& name, const std::string& bytes, wxString* path,
                   wxString* error)
{
    // Without slashes or dots the name cannot lead out of the folder or bring its own extension.
    const bool plain = !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
    });
    const std::string extension = CoverExtension(bytes);
    if (!plain || extension.empty())
    {
        *error = _("The cover is not a picture file that can be used.");
        return false;
    }
    if (!wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL))
    {
        *error = wxString::Format(_("The folder %s cannot be made."), folder);
        return false;
    }
    const wxString target = wxFileName(folder, wxString::FromAscii((name + "." + extension).c_str())).GetFullPath();
    if (!SaveFileAtomically(target, bytes, error))
        return false;
    *path = target;
    return true;
}

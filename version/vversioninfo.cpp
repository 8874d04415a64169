#include "version/vversioninfo.h"

#include "version/VersionBlock.h"

#include <wx/strconv.h>

wxIMPLEMENT_DYNAMIC_CLASS(VVersionInfo, wxObject);

VVersionInfo::VVersionInfo() = default;

VVersionInfo::~VVersionInfo() = default;

void VVersionInfo::FreeBlock()
{
    m_pVerInfoBlock.reset();
    m_itemPrefix.clear();
}

bool VVersionInfo::LoadFromFile(const wxString& pszFileName)
{
    if (pszFileName.empty())
        return false;

    // The file-name encoding follows the locale: under none the framework spells "é"
    // in Latin-1, the name of another file than the "bin é" a UTF-8 system holds.
    // A name the locale's bytes do not find is tried in UTF-8.
    const wxCharBuffer local = pszFileName.fn_str();
    const std::string localName(local.data() ? local.data() : "", local.length());
    if (LoadFromPath(localName))
        return true;
    const std::string utf8 = pszFileName.utf8_string();
    return utf8 != localName && LoadFromPath(utf8);
}

bool VVersionInfo::LoadFromPath(const std::string& fileName)
{
    FreeBlock();
    const std::uint32_t size = VersionBlock::GetInfoSize(fileName);
    if (size == 0)
        return false;

    m_pVerInfoBlock.reset(new unsigned char[size]);
    if (!VersionBlock::GetInfo(fileName, size, m_pVerInfoBlock.get()))
    {
        FreeBlock();
        return false;
    }

    const void* table = nullptr;
    std::uint32_t length = 0;
    if (!VersionBlock::QueryValue(m_pVerInfoBlock.get(), "\\VarFileInfo\\Translation", &table, &length) ||
        length < 4)
    {
        FreeBlock();
        return false;
    }

    const auto* first = static_cast<const unsigned char*>(table);
    const unsigned long language = first[0] | (first[1] << 8);
    const unsigned long codePage = first[2] | (first[3] << 8);
    m_itemPrefix = wxString::Format("\\StringFileInfo\\%08lx\\", language * 65536 + codePage);
    return true;
}

bool VVersionInfo::LoadFromExecutable(int)
{
    // The kernel's link opens the running file itself, whatever its path and the
    // locale: the framework's path of the executable is empty when the locale
    // cannot decode the folder's name.
    return LoadFromPath("/proc/self/exe");
}

wxString VVersionInfo::GetItem(const wxString& pszItem) const
{
    if (!m_pVerInfoBlock || pszItem.empty())
        return wxString();

    const void* value = nullptr;
    std::uint32_t length = 0;
    if (!VersionBlock::QueryValue(m_pVerInfoBlock.get(), (m_itemPrefix + pszItem).utf8_string(), &value, &length) ||
        length == 0)
        return wxString();

    return wxString(static_cast<const char*>(value), wxMBConvUTF16LE(), 2 * std::size_t(length));
}

wxString VVersionInfo::GetProductVersion() const
{
    return GetItem("ProductVersion");
}

wxString VVersionInfo::GetLegalCopyright() const
{
    return GetItem("LegalCopyright");
}

wxString VVersionInfo::GetInternalName() const
{
    return GetItem("InternalName");
}

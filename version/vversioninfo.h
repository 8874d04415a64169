#pragma once

#include <memory>
#include <string>
#include <wx/object.h>
#include <wx/string.h>

// Reads the version block of a program file and hands out its string items.
class VVersionInfo : public wxObject
{
public:
    VVersionInfo();
    ~VVersionInfo() override;

    VVersionInfo(const VVersionInfo&) = delete;
    VVersionInfo& operator=(const VVersionInfo&) = delete;

    // Loads the version block of the named file; false (and nothing loaded)
    // when the file has none or it carries no translation table.
    bool LoadFromFile(const wxString& pszFileName);
    // LoadFromFile on the running program's executable; the argument is unused.
    bool LoadFromExecutable(int);

    // The named string item of the first translation, or empty.
    wxString GetItem(const wxString& pszItem) const;
    wxString GetProductVersion() const;
    wxString GetLegalCopyright() const;
    wxString GetInternalName() const;

    // "\StringFileInfo\<language><code page>\" of the loaded block; empty when
    // nothing is loaded.
    const wxString& GetItemPrefix() const { return m_itemPrefix; }

private:
    void FreeBlock();
    // LoadFromFile on a name already in the file system's bytes.
    bool LoadFromPath(const std::string& fileName);

    wxString m_itemPrefix;
    std::unique_ptr<unsigned char[]> m_pVerInfoBlock;

    wxDECLARE_DYNAMIC_CLASS(VVersionInfo);
};

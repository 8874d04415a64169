/*
 * Supplies the version details that describe this program, as plain data for the block encoder,
 * with the numbers and version texts taken from the project's version macros.
 */
#include "version/ProgramVersion.h"
#include "version/VersionBlock.h"

namespace VersionBlock
{

Contents ProgramContents()
{
    // English (United Kingdom), Windows-1252: the one translation the program carries.
    const Translation ukEnglish{0x0809, 0x04E4};
    // Braces allow no narrowing, so a version number above 65535 does not compile.
    const std::array<std::uint16_t, 4> version{QB_VERSION_MAJOR, QB_VERSION_MINOR, QB_VERSION_PATCH,
                                               QB_VERSION_BUILD};

    Contents contents;
    contents.fixedInfo = FixedInfo{version, version};
    contents.translations = {ukEnglish};
    // The table repeats the pair listed in `translations`, because a reader builds the folder name
    // from it, here 080904e4. The u"" before a version macro makes the joined literal UTF-16, so
    // the macro must be a string literal.
    contents.stringTables = {StringTable{ukEnglish,
                                         {
                                             {"CompanyName", u"Corvantis"},
                                             {"FileDescription", u"Quillbox cassette label designer"},
                                             {"FileVersion", u"" QB_FILE_VERSION},
                                             {"InternalName", u"Quillbox"},
                                             {"LegalCopyright", u"Copyright (C) 2026 Corvantis"},
                                             {"OriginalFilename", u"quillbox"},
                                             {"ProductName", u"Quillbox"},
                                             {"ProductVersion", u"" QB_PRODUCT_VERSION},
                                         }}};
    return contents;
}

} // namespace VersionBlock

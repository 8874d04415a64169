# The message catalogues: each po/<lang>.po compiled by msgfmt (gettext) into
# locale/<lang>/LC_MESSAGES/quillbox.mo in the build folder, where the program finds them
# when it runs from there, and installed under share/locale. The desktop entry, the MIME
# type and the AppStream metainfo take their translations from the same files.

find_program(QB_MSGFMT msgfmt REQUIRED)
set(QB_PO_DIR ${CMAKE_CURRENT_SOURCE_DIR}/po)
file(STRINGS ${QB_PO_DIR}/LINGUAS QB_LANGUAGES REGEX "^[a-zA-Z_@]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QB_PO_DIR}/LINGUAS)

set(QB_LOCALE_OUT ${CMAKE_CURRENT_BINARY_DIR}/locale)
set(QB_CATALOGS)
foreach(lang ${QB_LANGUAGES})
  set(mo ${QB_LOCALE_OUT}/${lang}/LC_MESSAGES/quillbox.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QB_LOCALE_OUT}/${lang}/LC_MESSAGES
    COMMAND ${QB_MSGFMT} --check -o ${mo} ${QB_PO_DIR}/${lang}.po
    DEPENDS ${QB_PO_DIR}/${lang}.po
    COMMENT "Compiling the ${lang} catalogue"
    VERBATIM)
  list(APPEND QB_CATALOGS ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
add_custom_target(quillbox_catalogs ALL DEPENDS ${QB_CATALOGS})
# The program speaks the user's language from the build folder too: building it (as
# `--target quillbox` does) builds its catalogues.
add_dependencies(quillbox quillbox_catalogs)

# Merges the translations into a desktop or XML file: OUT from TEMPLATE.
function(qb_translate_file kind template out)
  set(po_files)
  foreach(lang ${QB_LANGUAGES})
    list(APPEND po_files ${QB_PO_DIR}/${lang}.po)
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${QB_MSGFMT} --${kind} --template=${template} -d ${QB_PO_DIR} -o ${out}
    DEPENDS ${template} ${po_files} ${QB_PO_DIR}/LINGUAS
    COMMENT "Translating ${out}"
    VERBATIM)
endfunction()

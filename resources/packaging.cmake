# Installing the program as a desktop application, and its Debian package.
#
# Installs the executable, the desktop entry (translated from po/), the application icon and the icon of
# label files (scalable, and rendered at the hicolor sizes at build time), the MIME
# type of label files, the AppStream metainfo, the man page and the package's
# copyright and changelog. The version comes from project() through configure_file.

include(GNUInstallDirs)

set(QB_APP_ID example.corvantis.Quillbox)
# The program owns this name on the session bus.
set_property(SOURCE app/DesktopActivation.cpp APPEND PROPERTY COMPILE_DEFINITIONS QB_APP_ID="${QB_APP_ID}")
# The day this version was released (SOURCE_DATE_EPOCH form, 2026-12-15 00:00 UTC).
set(QB_RELEASE_EPOCH 1797292800)

set(QB_SAVED_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QB_RELEASE_EPOCH})
string(TIMESTAMP QUILLBOX_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QUILLBOX_RELEASE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${QB_SAVED_EPOCH}")

set(QB_DESKTOP_SRC ${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop)
set(QB_DESKTOP_OUT ${CMAKE_CURRENT_BINARY_DIR}/desktop)
configure_file(${QB_DESKTOP_SRC}/${QB_APP_ID}.metainfo.xml.in ${QB_DESKTOP_OUT}/${QB_APP_ID}.metainfo.xml.in @ONLY)
# The desktop entry, the MIME type and the metainfo in every language of po/.
qb_translate_file(desktop ${QB_DESKTOP_SRC}/${QB_APP_ID}.desktop ${QB_DESKTOP_OUT}/${QB_APP_ID}.desktop)
qb_translate_file(xml ${QB_DESKTOP_SRC}/quillbox-mime.xml ${QB_DESKTOP_OUT}/quillbox-mime.xml)
qb_translate_file(xml ${QB_DESKTOP_OUT}/${QB_APP_ID}.metainfo.xml.in ${QB_DESKTOP_OUT}/${QB_APP_ID}.metainfo.xml)
configure_file(${QB_DESKTOP_SRC}/quillbox.1.in ${QB_DESKTOP_OUT}/quillbox.1 @ONLY)
configure_file(${QB_DESKTOP_SRC}/changelog.in ${QB_DESKTOP_OUT}/changelog @ONLY)

# Debian wants the man page and the changelog compressed, without a time stamp.
foreach(name quillbox.1 changelog)
  add_custom_command(
    OUTPUT ${QB_DESKTOP_OUT}/${name}.gz
    COMMAND gzip -9nc ${QB_DESKTOP_OUT}/${name} > ${QB_DESKTOP_OUT}/${name}.gz
    DEPENDS ${QB_DESKTOP_OUT}/${name}
    VERBATIM)
endforeach()

# The application icon and the icon of label files: drawn once as SVG, installed as the
# scalable icon and rendered at the desktop's fixed sizes by rsvg-convert (librsvg2-bin).
find_program(QB_RSVG_CONVERT rsvg-convert REQUIRED)
set(QB_ICON_SIZES 16 24 32 48 64 128 256)
set(QB_ICON_OUT ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
set(QB_ICON_FILES)
foreach(icon apps/quillbox mimetypes/application-x-quillbox-label)
  get_filename_component(context ${icon} DIRECTORY)
  get_filename_component(name ${icon} NAME)
  set(svg ${QB_DESKTOP_SRC}/${name}.svg)
  configure_file(${svg} ${QB_ICON_OUT}/scalable/${context}/${name}.svg COPYONLY)
  foreach(size ${QB_ICON_SIZES})
    set(png ${QB_ICON_OUT}/${size}x${size}/${context}/${name}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QB_ICON_OUT}/${size}x${size}/${context}
      COMMAND ${QB_RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${svg}
      DEPENDS ${svg}
      COMMENT "Rendering ${name} at ${size}x${size}"
      VERBATIM)
    list(APPEND QB_ICON_FILES ${png})
  endforeach()
endforeach()
add_custom_target(quillbox_desktop_files ALL
  DEPENDS ${QB_ICON_FILES} ${QB_DESKTOP_OUT}/quillbox.1.gz ${QB_DESKTOP_OUT}/changelog.gz
          ${QB_DESKTOP_OUT}/${QB_APP_ID}.desktop ${QB_DESKTOP_OUT}/quillbox-mime.xml
          ${QB_DESKTOP_OUT}/${QB_APP_ID}.metainfo.xml)

set(QB_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillbox)
install(TARGETS quillbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QB_DESKTOP_OUT}/${QB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QB_DESKTOP_OUT}/${QB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QB_DESKTOP_OUT}/quillbox-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME quillbox.xml)
install(DIRECTORY ${QB_ICON_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${QB_DESKTOP_OUT}/quillbox.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The session bus starts the program for the desktop entry (DBusActivatable) by this
# file, named after the application id; Exec is the installed program under the prefix
# the installation goes to, which is known only then (cmake --install --prefix, cpack).
install(CODE "
  set(QB_APP_ID ${QB_APP_ID})
  set(QB_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillbox\")
  configure_file(${QB_DESKTOP_SRC}/dbus.service.in ${QB_DESKTOP_OUT}/installed/${QB_APP_ID}.service @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\" TYPE FILE
       FILES ${QB_DESKTOP_OUT}/installed/${QB_APP_ID}.service)")
install(FILES ${QB_DESKTOP_SRC}/copyright ${QB_DESKTOP_OUT}/changelog.gz DESTINATION ${QB_DOC_DIR})

# cpack -G DEB: quillbox_<version>_<arch>.deb. The library dependencies come from the
# binary (dpkg-shlibdeps); the fonts are the metric twins of the label's default faces.
set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VENDOR Corvantis)
set(CPACK_PACKAGE_CONTACT "Corvantis <support@corvantis.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design and print inlay cards for audio cassette boxes")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillbox designs and prints the paper inlay card (J-card) of an audio
cassette box: a title and a details line, front and back track lists with a
font, colour and alignment for every entry, and up to five background
pictures. The card is printed at its real size, with print preview. Labels
are saved as small XML files (.lbl).")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.corvantis.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
# A font with Japanese glyphs for the Japanese texts, the framework's own translations, and
# Ghostscript for the print-shop export's conversion to CMYK.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, wx3.2-i18n, ghostscript")
set(CPACK_GENERATOR DEB)
include(CPack)

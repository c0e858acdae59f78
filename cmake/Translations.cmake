# Message catalogues: po/<language>.po, compiled with msgfmt while the program
# is built into <build>/locale/<language>/LC_MESSAGES/<domain>.mo (the folder
# the program looks in first, beside itself) and installed under the system's
# locale folder. msgfmt --check rejects a catalogue whose format directives or
# header are wrong, so a bad translation fails the build.
#
# ORVIK_TEXT_DOMAIN, the name of the catalogues, is the package name.
include(GNUInstallDirs)
set(ORVIK_TEXT_DOMAIN "orvik-pexa-web")  # = ORVIK_PROGRAM_NAME of cmake/Packaging.cmake
set(ORVIK_LOCALE_BUILD_DIR "${PROJECT_BINARY_DIR}/locale")

find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
find_program(XGETTEXT_EXECUTABLE xgettext)
find_program(MSGMERGE_EXECUTABLE msgmerge)

set(_orvik_po_dir "${PROJECT_SOURCE_DIR}/po")
file(STRINGS "${_orvik_po_dir}/LINGUAS" ORVIK_LANGUAGES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_orvik_po_dir}/LINGUAS")

set(_orvik_catalogues "")
foreach(language IN LISTS ORVIK_LANGUAGES)
  set(po "${_orvik_po_dir}/${language}.po")
  set(mo "${ORVIK_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES/${ORVIK_TEXT_DOMAIN}.mo")
  add_custom_command(
    OUTPUT "${mo}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${ORVIK_LOCALE_BUILD_DIR}/${language}/LC_MESSAGES"
    COMMAND ${MSGFMT_EXECUTABLE} --check --output-file=${mo} ${po}
    DEPENDS "${po}"
    COMMENT "Compiling the ${language} message catalogue"
    VERBATIM)
  list(APPEND _orvik_catalogues "${mo}")
  install(FILES "${mo}" DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES")
endforeach()
add_custom_target(orvik_translations ALL DEPENDS ${_orvik_catalogues})

# The program's own sources that hold translatable texts (shell::tr), for
# `cmake --build build --target update-po`: extracts them into
# <build>/messages.pot and merges the catalogues with it (new texts come in
# untranslated, which the translations_complete test reports). Not part of the build: translators run it.
if(XGETTEXT_EXECUTABLE AND MSGMERGE_EXECUTABLE)
  add_custom_target(update-po
    COMMAND ${XGETTEXT_EXECUTABLE} --from-code=UTF-8 --language=C++ --keyword=tr --keyword=tr_plural:1,2
            --add-comments=TRANSLATORS: --package-name=${ORVIK_TEXT_DOMAIN}
            --msgid-bugs-address=packages@orvik.test --add-location=file
            --directory=${PROJECT_SOURCE_DIR} --files-from=${_orvik_po_dir}/POTFILES
            --output=${PROJECT_BINARY_DIR}/messages.pot
    COMMAND sh -c "for l in ${ORVIK_LANGUAGES}; do ${MSGMERGE_EXECUTABLE} --update --backup=none --no-fuzzy-matching --add-location=file ${_orvik_po_dir}/$l.po ${PROJECT_BINARY_DIR}/messages.pot || exit 1; sed -i '/^\"POT-Creation-Date:/d' ${_orvik_po_dir}/$l.po; done"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Extracting translatable texts and merging the catalogues"
    VERBATIM)
endif()

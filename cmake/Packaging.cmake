# Installation layout and the packages built from it (cpack: a .deb and a
# tar.gz of the installed tree). scripts/package.sh is the one command that
# builds them all. Folders that install() makes take the umask's mode, so cpack
# must run under umask 022 for the packages' folders to be 0755.
include(GNUInstallDirs)
set(ORVIK_PROGRAM_NAME "orvik-pexa-web")
set(ORVIK_APP_ID "io.orvik.desktop.pexa-web")
set(ORVIK_PRODUCT_NAME "Orvik-pexa-web")
set(ORVIK_AUTHORS "Orvik")
set(ORVIK_DESCRIPTION "Orvik desktop standalone — pexa-web")
# GTK names the X11 window class after the program with its first letter
# capitalised; the desktop entry states it so docks match the window to it.
set(ORVIK_WM_CLASS "Orvik-pexa-web")

set(_orvik_packaging_dir "${PROJECT_SOURCE_DIR}/packaging")
set(_orvik_generated_dir "${PROJECT_BINARY_DIR}/packaging")

# Width and height from a PNG's IHDR chunk, which always directly follows the
# 8-byte signature: bytes 16..23 hold them as big-endian 32-bit numbers.
function(orvik_png_size file out_width out_height)
  file(READ "${file}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 24 8 chunk_type)
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT chunk_type STREQUAL "49484452")
    message(FATAL_ERROR "${file} is not a PNG image")
  endif()
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  set(${out_width} ${width} PARENT_SCOPE)
  set(${out_height} ${height} PARENT_SCOPE)
endfunction()

if(TARGET ${ORVIK_PROGRAM_NAME})
  install(TARGETS ${ORVIK_PROGRAM_NAME} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  message(WARNING "No target ${ORVIK_PROGRAM_NAME}: the packages will lack the program")
endif()

configure_file("${_orvik_packaging_dir}/${ORVIK_APP_ID}.desktop.in"
  "${_orvik_generated_dir}/${ORVIK_APP_ID}.desktop" @ONLY)
configure_file("${_orvik_packaging_dir}/${ORVIK_APP_ID}.metainfo.xml.in"
  "${_orvik_generated_dir}/${ORVIK_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${_orvik_generated_dir}/${ORVIK_APP_ID}.desktop"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${_orvik_generated_dir}/${ORVIK_APP_ID}.metainfo.xml"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian Policy (12.5, 12.7) wants every package to carry its copyright notice
# and its changelog, the latter compressed with gzip -9n (-n: no timestamp, so
# the package is the same from build to build). The changelog's entry names
# the version, the maintainer and the release time of this build.
configure_file("${_orvik_packaging_dir}/changelog.in" "${_orvik_generated_dir}/changelog" @ONLY)
execute_process(COMMAND gzip -9nc "${_orvik_generated_dir}/changelog"
  OUTPUT_FILE "${_orvik_generated_dir}/changelog.gz"
  RESULT_VARIABLE _orvik_gzip_status)
if(NOT _orvik_gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip failed on the changelog: ${_orvik_gzip_status}")
endif()
install(FILES "${_orvik_packaging_dir}/copyright" "${_orvik_generated_dir}/changelog.gz"
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ORVIK_PROGRAM_NAME})

# Each PNG goes into the hicolor folder of the size its header states, so a
# mislabelled file cannot land in the wrong folder; where two files have one
# size, the first listed wins. icon.ico is left out: hicolor holds no ICO.
set(_orvik_icon_files 32x32.png 128x128.png 128x128@2x.png icon.png)
set(_orvik_icon_sizes_taken "")
foreach(icon IN LISTS _orvik_icon_files)
  set(icon_path "${PROJECT_SOURCE_DIR}/icons/${icon}")
  if(NOT EXISTS "${icon_path}")
    message(WARNING "Icon ${icon_path} is missing: the packages will lack it")
    continue()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${icon_path}")
  orvik_png_size("${icon_path}" width height)
  if(NOT width EQUAL height)
    message(FATAL_ERROR "Icon ${icon_path} is ${width}x${height}; hicolor icons are square")
  endif()
  set(size "${width}x${height}")
  if(size IN_LIST _orvik_icon_sizes_taken)
    continue()
  endif()
  list(APPEND _orvik_icon_sizes_taken ${size})
  install(FILES "${icon_path}" RENAME ${ORVIK_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME "${ORVIK_PROGRAM_NAME}")
set(CPACK_PACKAGE_VERSION "${ORVIK_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "${ORVIK_AUTHORS}")
set(CPACK_PACKAGE_CONTACT "${ORVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ORVIK_DESCRIPTION}")
# Without it CPack would paste its own generic template text into the package.
set(CPACK_PACKAGE_DESCRIPTION
  "The pexa-web panel of the Orvik platform as a desktop application of its own,\nwith the desktop's text-to-speech and in-application updates.")
set(CPACK_PACKAGE_FILE_NAME "${ORVIK_PROGRAM_NAME}-${ORVIK_VERSION_EFFECTIVE}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
# include(CPack) leaves CPACK_PACKAGE_FILE_NAME set to the source package's name.
set(ORVIK_TGZ_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}.tar.gz")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 2)

set(CPACK_DEBIAN_PACKAGE_NAME "${ORVIK_PROGRAM_NAME}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION "${ORVIK_PACKAGE_VERSION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVIK_PACKAGE_MAINTAINER}")
# The .deb installs under /usr (CPack's default for it); scripts/package.sh
# builds the program for that prefix, so that the catalogue folder it has
# compiled in is the one the .deb fills.
set(CPACK_DEBIAN_PACKAGE_SECTION "web")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The only dependencies are the shared libraries the program links, as
# dpkg-shlibdeps finds them: a package that installs but cannot start is broken.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The outside programs the shell starts: spd-say for speech and xdg-open for a
# downloaded .deb. Without them it still runs (speech answers "no tts backend"),
# so a user may remove them, but a default installation brings them.
# Spelling dictionaries for the panel's two languages.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher, xdg-utils, hunspell-en-us, myspell-fa")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A developer build opens the inspector and writes the pages' console out:
# never a package. CPack reads this file when it runs, so every package target
# refuses such a build.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_refuse_developer.cmake)
if(ORVIK_DEVELOPER)
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
    "message(FATAL_ERROR \"this is a developer build (ORVIK_DEVELOPER=ON): packages are made only from release builds\")\n")
else()
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "")
endif()
include(CPack)

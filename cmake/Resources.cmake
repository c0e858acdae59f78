# Files built into the program as GLib resource bundles (glib-compile-resources).
#
#   orvik_add_resources(<library> <name> <xml> [DIRS <folder>...] [DEPENDS <file>...])
#
# compiles the bundle that <xml> describes into <library>. Its files are looked
# up in DIRS in order (default: the folder of <xml>); a file made while building
# (a custom command's output) is named in DEPENDS as well. Only <library>'s own
# sources see the generated header: they include "<name>.h" inside extern "C"
# and read the bundle through <name>_get_resource().
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)

function(orvik_add_resources library name xml)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "DIRS;DEPENDS")
  get_filename_component(xml ${xml} ABSOLUTE)
  if(NOT arg_DIRS)
    get_filename_component(arg_DIRS ${xml} DIRECTORY)
  endif()
  set(source_dirs)
  foreach(dir IN LISTS arg_DIRS)
    list(APPEND source_dirs --sourcedir=${dir})
  endforeach()

  # The files found now are dependencies; those not found yet are DEPENDS.
  execute_process(
    COMMAND ${GLIB_COMPILE_RESOURCES} ${source_dirs} --generate-dependencies ${xml}
    OUTPUT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "glib-compile-resources cannot read ${xml}")
  endif()
  string(REPLACE "\n" ";" listed "${listed}")
  set(inputs ${arg_DEPENDS})
  foreach(file IN LISTS listed)
    if(IS_ABSOLUTE ${file})
      list(APPEND inputs ${file})
    endif()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xml})

  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources/${name})
  foreach(kind source header)
    set(suffix c)
    if(kind STREQUAL "header")
      set(suffix h)
    endif()
    add_custom_command(
      OUTPUT ${out}/${name}.${suffix}
      COMMAND ${GLIB_COMPILE_RESOURCES} ${source_dirs} --generate-${kind} --c-name ${name}
              --target=${out}/${name}.${suffix} ${xml}
      DEPENDS ${xml} ${inputs}
      COMMENT "Compiling the resource bundle ${name} (${kind})"
      VERBATIM)
  endforeach()

  # Generated C, built apart from the library's strict C++ warnings.
  add_library(${name}_resources OBJECT ${out}/${name}.c)
  target_link_libraries(${name}_resources PRIVATE PkgConfig::GIO)
  target_sources(${library} PRIVATE $<TARGET_OBJECTS:${name}_resources> ${out}/${name}.h)
  target_include_directories(${library} PRIVATE ${out})
  target_link_libraries(${library} PRIVATE PkgConfig::GIO)
endfunction()

# What a release states about itself: its version and who maintains its
# packages, both checked when the build is configured.

# orvik_check_version(<value> <what>): fails the configure step unless <value>
# is a semantic version (semver.org 2.0.0) MAJOR.MINOR.PATCH, optionally with
# a pre-release part (-rc.1) and build metadata (+build.7), whose identifiers
# are letters and digits. A hyphen inside an identifier, which semantic
# versions allow, is refused: a Debian version reads a hyphen as the start of
# the package revision.
function(orvik_check_version value what)
  set(number "(0|[1-9][0-9]*)")
  set(identifiers "[0-9A-Za-z]+(\\.[0-9A-Za-z]+)*")
  set(valid FALSE)
  if(value MATCHES "^${number}\\.${number}\\.${number}(-${identifiers})?(\\+${identifiers})?$")
    set(valid TRUE)
    # Numeric pre-release identifiers are compared as numbers, so they carry
    # no leading zero.
    string(REGEX MATCH "-[^+]*" pre_release "${value}")
    string(REPLACE "." ";" pre_release_identifiers "${pre_release}")
    foreach(identifier IN LISTS pre_release_identifiers)
      string(REGEX REPLACE "^-" "" identifier "${identifier}")
      if(identifier MATCHES "^0[0-9]+$")
        set(valid FALSE)
      endif()
    endforeach()
  endif()
  if(NOT valid)
    message(FATAL_ERROR "${what} '${value}' is not a version: give MAJOR.MINOR.PATCH "
      "(1.4.0), optionally with a pre-release part of letters and digits after a hyphen "
      "(1.4.0-rc.1) and build metadata after a plus sign (1.4.0+build.7)")
  endif()
endfunction()

# orvik_debian_version(<version> <out>): the version as Debian packages write
# it. The pre-release hyphen becomes a tilde, which sorts a pre-release before
# its release for dpkg and AppStream alike (1.4.0~rc.1 < 1.4.0), as semantic
# versions order them.
function(orvik_debian_version version out)
  string(REPLACE "-" "~" debian "${version}")
  set(${out} "${debian}" PARENT_SCOPE)
endfunction()

# orvik_check_maintainer(<value> <what>): fails the configure step unless
# <value> is "Name <address>", the form of a Debian package's Maintainer
# field; the name holds no comma (which would make it a list of maintainers).
function(orvik_check_maintainer value what)
  if(NOT value MATCHES "^[^<>,\n ][^<>,\n]* <[^<>@ \t\n]+@[^<>@ \t\n]+>$")
    message(FATAL_ERROR "${what} '${value}' is not a package maintainer: give "
      "'Name <address>', for example 'Orvik <packages@orvik.example>'")
  endif()
endfunction()

# As a script (cmake -DVERSION=<value> -P Release.cmake, or -DMAINTAINER=...)
# it checks one value, which is how the tests try it.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(DEFINED VERSION)
    orvik_check_version("${VERSION}" VERSION)
  endif()
  if(DEFINED MAINTAINER)
    orvik_check_maintainer("${MAINTAINER}" MAINTAINER)
  endif()
endif()

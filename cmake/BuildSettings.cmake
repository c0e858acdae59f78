# Build-time settings of the product. The running program reads none of them
# from its environment: they are compiled in.
#
# The defaults lie under the reserved ".test" top-level domain (RFC 6761), so a
# build that forgets to set them can never talk to somebody else's server.
set(ORVIK_PRODUCT_DOMAIN "orvik.test" CACHE STRING "Domain under which the product's panels are served")
set(ORVIK_PANEL_HOST "panel.orvik.test" CACHE STRING "Host that serves the panel; must lie under ORVIK_PRODUCT_DOMAIN")

# ORVIK_PANEL_URL: not set gives the default panel address; set to the empty
# text it stays the empty text (the embedded placeholder page is shown).
if(DEFINED ORVIK_PANEL_URL)
  set(ORVIK_PANEL_URL_EFFECTIVE "${ORVIK_PANEL_URL}")
else()
  set(ORVIK_PANEL_URL_EFFECTIVE "https://${ORVIK_PANEL_HOST}/app/pexa-web?standalone=1")
endif()

string(TOLOWER "${ORVIK_PRODUCT_DOMAIN}" _domain)
string(TOLOWER "${ORVIK_PANEL_HOST}" _host)
if(NOT _domain MATCHES "^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+$")
  message(FATAL_ERROR "ORVIK_PRODUCT_DOMAIN '${ORVIK_PRODUCT_DOMAIN}' is not a lower-case DNS domain name")
endif()
string(LENGTH "${_domain}" _dlen)
string(LENGTH "${_host}" _hlen)
math(EXPR _prefix "${_hlen} - ${_dlen} - 1")
set(_under FALSE)
if(_prefix GREATER 0)
  string(SUBSTRING "${_host}" ${_prefix} -1 _tail)
  if(_tail STREQUAL ".${_domain}" AND _host MATCHES "^[a-z0-9.-]+$")
    set(_under TRUE)
  endif()
endif()
if(NOT _under OR NOT ORVIK_PANEL_HOST STREQUAL _host OR NOT ORVIK_PRODUCT_DOMAIN STREQUAL _domain)
  message(FATAL_ERROR "ORVIK_PANEL_HOST '${ORVIK_PANEL_HOST}' must be a lower-case host under ORVIK_PRODUCT_DOMAIN '${ORVIK_PRODUCT_DOMAIN}' (for example panel.${ORVIK_PRODUCT_DOMAIN})")
endif()
message(STATUS "Product domain: ${ORVIK_PRODUCT_DOMAIN}; panel host: ${ORVIK_PANEL_HOST}; panel address: '${ORVIK_PANEL_URL_EFFECTIVE}'")

# ORVIK_DEVELOPER: a build for the people who write the panel, with the web
# inspector and the pages' console on stderr. Never packaged.
option(ORVIK_DEVELOPER "Developer build: web inspector and page console on stderr" OFF)
if(ORVIK_DEVELOPER)
  message(STATUS "Developer build: web inspector and page console on (ORVIK_DEVELOPER)")
endif()

# ORVIK_UPDATE_PUBLIC_KEY: empty (the default) starts installers unchecked;
# otherwise the product's minisign public key (or two, while it is rotated),
# and only installers signed with its secret key are started, and only when
# signed no earlier than this build's release time (ORVIK_RELEASE_EPOCH).
set(ORVIK_UPDATE_PUBLIC_KEY "" CACHE STRING
  "minisign public key (the base64 line of minisign.pub; two separated by a comma while rotating) that installers must be signed with; empty: no check")

include(${CMAKE_CURRENT_LIST_DIR}/UpdatePublicKey.cmake)
orvik_check_update_public_key("${ORVIK_UPDATE_PUBLIC_KEY}" ORVIK_UPDATE_PUBLIC_KEY)

# ORVIK_VERSION: the version of the program (app.version) and of its packages;
# not set, the project's own (CMakeLists.txt). The packages write it the
# Debian way (orvik_debian_version).
include(${CMAKE_CURRENT_LIST_DIR}/Release.cmake)
if(DEFINED ORVIK_VERSION)
  set(ORVIK_VERSION_EFFECTIVE "${ORVIK_VERSION}")
else()
  set(ORVIK_VERSION_EFFECTIVE "${PROJECT_VERSION}")
endif()
orvik_check_version("${ORVIK_VERSION_EFFECTIVE}" ORVIK_VERSION)
orvik_debian_version("${ORVIK_VERSION_EFFECTIVE}" ORVIK_PACKAGE_VERSION)

set(ORVIK_PACKAGE_MAINTAINER "Orvik <packages@orvik.test>" CACHE STRING
  "Maintainer of the packages, 'Name <address>'")
orvik_check_maintainer("${ORVIK_PACKAGE_MAINTAINER}" ORVIK_PACKAGE_MAINTAINER)

# The release's date and time: SOURCE_DATE_EPOCH when it is set (string(TIMESTAMP)
# reads it), so that a rebuild of a release states the same; else the moment
# of the configure step.
# The same moment in seconds is the build's release time for installers:
# signatures made before it are of older releases and refused.
string(TIMESTAMP ORVIK_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP ORVIK_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP ORVIK_RELEASE_EPOCH "%s" UTC)
message(STATUS "Version: ${ORVIK_VERSION_EFFECTIVE} (packages: ${ORVIK_PACKAGE_VERSION}, "
  "released ${ORVIK_RELEASE_DATE}); maintainer: ${ORVIK_PACKAGE_MAINTAINER}")
if(ORVIK_UPDATE_PUBLIC_KEY STREQUAL "")
  message(STATUS "Installers: started unchecked (no ORVIK_UPDATE_PUBLIC_KEY)")
else()
  message(STATUS "Installers: started only with a signature by ${ORVIK_UPDATE_PUBLIC_KEY}, "
    "made at or after ${ORVIK_RELEASE_EPOCH} (this build's release time)")
endif()

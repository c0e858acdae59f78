# Semantic versions in the order of semver.org's example, written as the
# packages write them: dpkg and AppStream must both sort each before the next.
#   cmake -DDPKG=<dpkg> -DAPPSTREAMCLI=<appstreamcli> -P package_versions_sort.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Release.cmake)
set(ordered 1.0.0-alpha 1.0.0-alpha.1 1.0.0-alpha.beta 1.0.0-beta 1.0.0-beta.2 1.0.0-beta.11
  1.0.0-rc.1 1.0.0 1.0.1 1.1.0-rc.1 1.1.0 2.0.0)
set(previous "")
foreach(version IN LISTS ordered)
  orvik_check_version("${version}" version)
  orvik_debian_version("${version}" package_version)
  if(previous)
    foreach(tool "${DPKG};--compare-versions" "${APPSTREAMCLI};vercmp")
      execute_process(COMMAND ${tool} "${previous}" lt "${package_version}"
        RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${tool}: ${previous} does not sort before ${package_version}")
      endif()
    endforeach()
  endif()
  set(previous "${package_version}")
endforeach()

# The shipped build (Release): optimised for the whole program at link time,
# with every function and object in a section of its own so that what nothing
# calls is dropped. Nearly all of the program's code is resident once it
# runs, so what is dropped is memory saved: about a third of it. (-O2 would
# take some 12 % more off, but made the command path measurably slower.)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT ORVIK_SANITIZE)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT ORVIK_IPO OUTPUT ipo_output LANGUAGES C CXX)
  if(NOT ORVIK_IPO)
    message(FATAL_ERROR "link-time optimisation is not available: ${ipo_output}")
  endif()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()

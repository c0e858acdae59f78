# Strict warnings for the project's own targets only; errors with
# -DORVIK_WERROR=ON, as the test command builds.
option(ORVIK_WERROR "Treat the project's own warnings as errors" OFF)
function(orvik_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wconversion -Wno-sign-conversion -Wimplicit-fallthrough)
  if(ORVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

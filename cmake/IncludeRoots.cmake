# Each library has an include root of its own under the build tree, holding
# one link to its source folder, so that `#include "shell/window.h"` resolves
# only for targets that link orvik_shell. The source tree itself is never an
# include path: a file that includes a layer it does not link fails to compile.
#
#   orvik_include_root(<target> <prefix> [<folder>])
# exposes <folder> (default: the current source folder) as "<prefix>/..." to
# <target> and to everything that links it.
function(orvik_include_root target prefix)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${folder} ${root}/${prefix} SYMBOLIC)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

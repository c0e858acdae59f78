# The hardening Debian gives its own packages: stack protection, checked libc
# calls where the optimiser can see buffer sizes, and a read-only relocation
# table bound at start-up.
add_compile_options(-fstack-protector-strong -fstack-clash-protection)
if(NOT ORVIK_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)

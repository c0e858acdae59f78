# orvik_check_update_public_key(<value> <what>): fails the configure step
# unless <value> is empty or the one base64 line of a minisign public key:
# 42 bytes ("Ed", an 8-byte key id, a 32-byte Ed25519 key) are exactly 56
# characters without padding, and "Ed" makes them begin with "RW" and one of
# Q, R, S, T.
function(orvik_check_update_public_key value what)
  if(value STREQUAL "")
    return()
  endif()
  if(NOT value MATCHES "^RW[QRST][A-Za-z0-9+/]*$")
    set(valid FALSE)
  else()
    string(LENGTH "${value}" length)
    if(length EQUAL 56)
      set(valid TRUE)
    else()
      set(valid FALSE)
    endif()
  endif()
  if(NOT valid)
    message(FATAL_ERROR "${what} '${value}' is not a minisign public key: give the second line of the "
      "file that `minisign -G` wrote (56 characters, beginning with RW), or nothing to start "
      "installers unchecked")
  endif()
endfunction()

# As a script (cmake -DKEY=<value> -P UpdatePublicKey.cmake) it checks one
# value, which is how the tests try it.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  orvik_check_update_public_key("${KEY}" KEY)
endif()

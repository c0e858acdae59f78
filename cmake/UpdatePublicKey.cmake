# orvik_check_update_public_key(<value> <what>): fails the configure step
# unless <value> is empty, or one or two base64 lines of minisign public keys
# separated by blanks with at most one comma among them (two while the
# release key is rotated: "KEY1,KEY2", "KEY1 KEY2"). A key's 42 bytes ("Ed",
# an 8-byte key id, a 32-byte Ed25519 key) are exactly 56 characters without
# padding, and "Ed" makes them begin with "RW" and one of Q, R, S, T.
function(orvik_check_update_public_key value what)
  if(value STREQUAL "")
    return()
  endif()
  set(valid TRUE)
  if(value MATCHES "^[ \t,]" OR value MATCHES "[ \t,]$")
    set(valid FALSE)
  endif()
  # Split at the separator: blanks, at most one comma among them.
  string(REGEX MATCHALL "[ \t,]+" separators "${value}")
  list(LENGTH separators separator_count)
  if(separator_count GREATER 1)
    set(valid FALSE)
  elseif(separator_count EQUAL 1)
    string(REGEX MATCHALL "," commas "${separators}")
    list(LENGTH commas comma_count)
    if(comma_count GREATER 1)
      set(valid FALSE)
    endif()
  endif()
  string(REGEX REPLACE "[ \t,]+" ";" keys "${value}")
  foreach(key IN LISTS keys)
    string(LENGTH "${key}" length)
    if(NOT key MATCHES "^RW[QRST][A-Za-z0-9+/]*$" OR NOT length EQUAL 56)
      set(valid FALSE)
    endif()
  endforeach()
  if(NOT valid)
    message(FATAL_ERROR "${what} '${value}' is not a minisign public key: give the second line of the "
      "file that `minisign -G` wrote (56 characters, beginning with RW), two such lines separated "
      "by a comma or a space while the key is rotated, or nothing to start installers unchecked")
  endif()
endfunction()

# As a script (cmake -DKEY=<value> -P UpdatePublicKey.cmake) it checks one
# value, which is how the tests try it.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  orvik_check_update_public_key("${KEY}" KEY)
endif()

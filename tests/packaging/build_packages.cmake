# Test fixture: builds the packages afresh into OUT from the installed tree of
# the build directory whose CPack configuration is CONFIG.
file(REMOVE_RECURSE "${OUT}")
# Under umask 022, as scripts/package.sh runs it: folders take the umask's mode.
execute_process(COMMAND sh -c "umask 022 && exec \"$0\" \"$@\""
    "${CPACK}" -G "DEB;TGZ" --config "${CONFIG}" -B "${OUT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()

# Test fixture: builds the packages afresh into OUT from the installed tree of
# the build directory whose CPack configuration is CONFIG.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${CPACK}" -G "DEB;TGZ" --config "${CONFIG}" -B "${OUT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${status}")
endif()

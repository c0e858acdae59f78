# Compiles a page script into the program as a raw string literal. The script
# is configured (@VAR@ settings written in), then `cpp_template` is configured
# with the script's text in @<text_var>@ between R"<delimiter>( and )<delimiter>".
# The generated source is appended to the list variable named by `sources_var`.
function(orvik_embed_script script cpp_template text_var delimiter sources_var)
  get_filename_component(name ${script} NAME)
  get_filename_component(cpp_name ${cpp_template} NAME_WLE)
  set(configured ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${script} ${configured} @ONLY)
  file(READ ${configured} ${text_var})
  string(FIND "${${text_var}}" ")${delimiter}\"" delimiter_in_script)
  if(NOT delimiter_in_script EQUAL -1)
    message(FATAL_ERROR "${name} holds the raw-string delimiter of its embedding")
  endif()
  configure_file(${cpp_template} ${CMAKE_CURRENT_BINARY_DIR}/${cpp_name} @ONLY)
  set(${sources_var} ${${sources_var}} ${CMAKE_CURRENT_BINARY_DIR}/${cpp_name} PARENT_SCOPE)
endfunction()

# Writes OUTPUT, the page's script INPUT without its comments and spaces, by emscripten's own
# JavaScript optimiser (OPTIMISER, run by NODE), which prints to its standard output.
#   cmake -DNODE=... -DOPTIMISER=... -DINPUT=... -DOUTPUT=... -P minify_page_script.cmake
execute_process(COMMAND ${NODE} ${OPTIMISER} ${INPUT} minifyWhitespace
                OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "emscripten's optimiser could not minify ${INPUT}: ${result}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})

# Fails unless git checks out the byte-exact files with LF endings on every system (a Windows clone
# with core.autocrlf must not change the workflow's 1212 bytes). Skipped outside a git checkout.
# Usage: cmake -DSOURCE=<source dir> -DGIT=<git> -P check_line_endings.cmake
if(NOT GIT OR NOT EXISTS "${SOURCE}/.git")
  message(STATUS "not a git checkout: nothing to check")
  return()
endif()
foreach(file app/engine/quilvo_move.json tests/fuzz/corpus/fuzz_service_answers/jobs.json)
  execute_process(COMMAND ${GIT} -C ${SOURCE} -c core.autocrlf=true check-attr text eol -- ${file}
                  OUTPUT_VARIABLE attributes RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "git cannot tell the attributes of ${file}")
  endif()
  # Either never converted at all, or always LF.
  if(NOT attributes MATCHES "text: unset" AND NOT attributes MATCHES "eol: lf")
    message(FATAL_ERROR "${file} may be checked out with other line endings:\n${attributes}")
  endif()
endforeach()
message(STATUS "byte-exact files keep LF endings")

# Fails unless the module's dynamic symbol table defines exactly the entry point.
# Usage: cmake -DMODULE=<path> -DNM=<nm> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ ]+" symbol "${line}")
  list(APPEND exported ${symbol})
endforeach()
if(NOT exported STREQUAL "quilvo_mount")
  list(LENGTH exported count)
  list(SUBLIST exported 0 10 first)
  message(FATAL_ERROR "the module exports ${count} symbols, expected only quilvo_mount: ${first}")
endif()
message(STATUS "the module exports only quilvo_mount")

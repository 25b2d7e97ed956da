# Fails unless the module's dynamic symbol table defines exactly one global symbol, the entry point
# (symbols the linker keeps there with local binding are not exported).
# Usage: cmake -DMODULE=<path> -DNM=<nm> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE table RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot read the symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
set(exported)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+) ([A-Za-z])")
    set(symbol ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    # Upper-case types are global (or weak) definitions: those are exported.
    string(TOUPPER "${type}" upper)
    if(type STREQUAL upper)
      list(APPEND exported ${symbol})
    endif()
  endif()
endforeach()
if(NOT exported STREQUAL "quilvo_mount")
  list(LENGTH exported count)
  list(SUBLIST exported 0 10 first)
  message(FATAL_ERROR "the module exports ${count} symbols, expected only quilvo_mount: ${first}")
endif()
message(STATUS "the module exports only quilvo_mount")

# Fails when a source under app/ includes from a layer it may not use. The libraries' links say
# who may use whom; this holds the includes to the same rule:
#   core      nothing of ours          service   core, platform
#   engine    core                     platform  nothing of ours
#   ui        core                     screens   core, platform, service, engine, ui, screens/common,
#   shell     everything                         and another screen only where it opens it
# Usage: cmake -DSOURCE=<project root> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_core "core")
set(allowed_service "core;platform;service")
set(allowed_engine "core;engine")
set(allowed_platform "platform")
set(allowed_ui "core;ui")
set(allowed_screens "core;platform;service;engine;ui;screens")
set(allowed_shell "core;platform;service;engine;ui;screens;shell")
# The screens that open another one: the models open the create dialog, the videos the preview.
set(opens_models "create_video")
set(opens_videos "preview")

set(faults)
file(GLOB_RECURSE sources RELATIVE ${SOURCE}/app ${SOURCE}/app/*.cpp ${SOURCE}/app/*.h)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[a-z_]+" layer "${source}")
  if(NOT DEFINED allowed_${layer})
    continue() # the module's entry point and build files
  endif()
  file(STRINGS ${SOURCE}/app/${source} includes REGEX "^#include \"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"([a-z_]+)/([a-z_]+)" _ "${line}")
    set(target_layer ${CMAKE_MATCH_1})
    if(NOT target_layer IN_LIST allowed_${layer})
      list(APPEND faults "${source}: ${line}")
    elseif(layer STREQUAL "screens" AND target_layer STREQUAL "screens")
      set(target_screen ${CMAKE_MATCH_2})
      string(REGEX MATCH "^screens/([a-z_]+)/" _ "${source}")
      set(own_screen ${CMAKE_MATCH_1})
      if(NOT target_screen STREQUAL own_screen AND NOT target_screen STREQUAL "common"
         AND NOT target_screen IN_LIST opens_${own_screen})
        list(APPEND faults "${source}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes from a layer that may not be used:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "the includes of ${count} files keep to the layers")

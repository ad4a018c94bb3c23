# Fails when a file of app/ breaks the layers:
#  - it includes a layer above its own. From the bottom up the layers are config, utils, data,
#    services, presentation and main: a file includes its own layer and those below it. Inside
#    presentation, the state holders (presentation/state) include no screen, component, painter
#    or navigation. No screen or component finds its owners in app/main/root_registry.h: each is
#    handed them when it is made (AppOwners), so that include is upward like any other.
#  - it sends a request itself: only the request frame (app/data/requests/) calls the transport;
#    everyone else reads through the frame and its readers, with their time limits.
#
#   cmake -DSOURCE_DIR=<folder holding app/> -P layer_rules.cmake
#
# The folder sample/ is a small tree that the rules are tried on (tests/CMakeLists.txt).

cmake_minimum_required(VERSION 3.25)

set(layers config utils data services presentation main)
set(above_state screens components custom_painters navigation)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/app/*.cpp")
set(offences "")
set(count 0)
foreach(source IN LISTS sources)
  if(NOT source MATCHES "^app/([a-z_]+)/")
    continue()
  endif()
  set(own ${CMAKE_MATCH_1})
  list(FIND layers ${own} own_rank)
  if(own_rank EQUAL -1)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "\"(app/([a-z_]+)/[^\"]*)\"" found "${line}")
    set(included ${CMAKE_MATCH_1})
    set(layer ${CMAKE_MATCH_2})
    list(FIND layers ${layer} rank)
    set(upward FALSE)
    if(rank GREATER own_rank)
      set(upward TRUE)
    elseif(source MATCHES "^app/presentation/state/" AND included MATCHES "^app/presentation/([a-z_]+)/")
      if(CMAKE_MATCH_1 IN_LIST above_state)
        set(upward TRUE)
      endif()
    endif()
    if(upward)
      string(APPEND offences "\n  ${source} includes ${included}")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(NOT source MATCHES "^app/data/requests/")
    file(STRINGS "${SOURCE_DIR}/${source}" sends REGEX "HttpTransport::send[ \t]*\\(")
    if(sends)
      string(APPEND offences "\n  ${source} calls the transport itself")
      math(EXPR count "${count} + 1")
    endif()
  endif()
endforeach()

if(count GREATER 0)
  message(FATAL_ERROR "${count} offences against the layers:${offences}")
endif()
message(STATUS "The layers hold")

# gr_library(NAME SOURCES... [DEPS targets...])
#   A static library whose include root is src/ (so headers are included as "platform/engine/Log.h").
function(gr_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# gr_test(NAME SOURCES... [DEPS targets...])
#   A GoogleTest executable registered with CTest. Tests run from the build folder; the project's
#   own data (scenes/, assets/) is reachable through GLYPHREEL_SOURCE_DIR.
function(gr_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # A source listed before it is written (work in progress) is skipped with a warning rather than
  # stopping everyone's configure.
  set(present)
  foreach(src IN LISTS ARG_SOURCES)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src} OR EXISTS ${src})
      list(APPEND present ${src})
    else()
      message(WARNING "${name}: test source ${src} does not exist; skipped")
    endif()
  endforeach()
  if(NOT present)
    return()
  endif()
  set(ARG_SOURCES ${present})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE GLYPHREEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

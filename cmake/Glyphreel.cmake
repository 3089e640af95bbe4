# gr_add_folders(FOLDER...)
#   Adds each folder (relative to the calling CMakeLists.txt) in the order given. A folder that is
#   listed but has no CMakeLists.txt is an error, never skipped.
function(gr_add_folders)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} lists the folder ${dir}, "
                          "which has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
    set_property(GLOBAL APPEND PROPERTY GR_ADDED_FOLDERS ${dir})
  endforeach()
endfunction()

# gr_check_all_folders_listed(ROOT...)
#   Stops the configure when a folder under one of the ROOTs holds a CMakeLists.txt that no
#   gr_add_folders call listed: an unlisted test folder would otherwise quietly never build or run.
function(gr_check_all_folders_listed)
  get_property(added GLOBAL PROPERTY GR_ADDED_FOLDERS)
  foreach(root IN LISTS ARGN)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt)
    foreach(list_file IN LISTS lists)
      get_filename_component(dir ${list_file} DIRECTORY)
      if(NOT dir IN_LIST added)
        message(FATAL_ERROR "${dir}/CMakeLists.txt exists but ${PROJECT_SOURCE_DIR}/CMakeLists.txt does not "
                            "list ${dir}: add it to the gr_add_folders list there")
      endif()
    endforeach()
  endforeach()
endfunction()

# gr_pkg(PREFIX MODULE...)
#   The pkg-config MODULEs as the imported target PkgConfig::PREFIX, visible in the calling folder
#   (and below). A folder calls it for each package its own sources use.
function(gr_pkg prefix)
  if(NOT TARGET PkgConfig::${prefix})
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${ARGN})
  endif()
endfunction()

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
#   own data (scenes/, assets/) is reachable through GLYPHREEL_SOURCE_DIR. A listed source that does
#   not exist is an error.
function(gr_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  foreach(src IN LISTS ARG_SOURCES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src} AND NOT EXISTS ${src})
      message(FATAL_ERROR "${name}: test source ${src} does not exist")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE GLYPHREEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# gr_load_on_first_use(TARGET PREFIX)
#   TARGET uses the libraries of PkgConfig::PREFIX (see gr_pkg) through stubs that load them on
#   first use (platform/engine/SharedLibrary.h) instead of linking them: it gets their include
#   folders and compile flags but not their libraries, and for each library lib<name>.so a private
#   definition GR_SONAME_<NAME> (upper case) holding its soname, read from the very file pkg-config
#   found ("libavcodec.so.59"), so the code opens the version its headers describe.
function(gr_load_on_first_use target prefix)
  get_target_property(includes PkgConfig::${prefix} INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(options PkgConfig::${prefix} INTERFACE_COMPILE_OPTIONS)
  get_target_property(libraries PkgConfig::${prefix} INTERFACE_LINK_LIBRARIES)
  if(includes)
    target_include_directories(${target} SYSTEM PUBLIC ${includes})
  endif()
  if(options)
    target_compile_options(${target} PUBLIC ${options})
  endif()
  foreach(library IN LISTS libraries)
    get_filename_component(file_name ${library} NAME)
    if(NOT file_name MATCHES "^lib(.+)\\.so$")
      message(FATAL_ERROR "${target}: ${prefix} links ${library}, which is not a shared library to load on first use")
    endif()
    string(TOUPPER ${CMAKE_MATCH_1} name)
    gr_define_soname(${target} ${name} ${library})
  endforeach()
endfunction()

# gr_define_soname(TARGET NAME LIBRARY_FILE)
#   The private definitions GR_SONAME_<NAME> of TARGET, the soname of LIBRARY_FILE (a shared
#   library the code loads on first use) read with objdump, and GR_PACKAGE_<NAME>, the Debian
#   package that provides that soname here (dpkg-query), for the message that asks for it. The
#   file is kept for gr_library_functions. gr_load_on_first_use calls it for pkg-config packages;
#   a library found otherwise (find_library) calls it directly.
function(gr_define_soname target name library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "${target}: cannot read the soname of ${library} with ${CMAKE_OBJDUMP}")
  endif()
  set(soname ${CMAKE_MATCH_1})
  get_filename_component(folder ${library} DIRECTORY)
  set(package "that provides ${soname}")
  execute_process(COMMAND dpkg-query -S ${folder}/${soname} OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND owner MATCHES "^([^:, ]+)")
    set(package ${CMAKE_MATCH_1})
  endif()
  target_compile_definitions(${target} PRIVATE GR_SONAME_${name}="${soname}" GR_PACKAGE_${name}="${package}")
  set_property(GLOBAL PROPERTY GR_LIBRARY_FILE_${name} ${library})
  set_property(GLOBAL PROPERTY GR_SONAME_${name} ${soname})
endfunction()

# gr_library_functions(TARGET NAME LIST_HEADER)
#   LIST_HEADER (relative to the calling folder) holds the X-macro list of the functions TARGET
#   calls in the library GR_SONAME_<NAME> (platform/engine/SharedLibrary.h). Writes
#   <LIST_HEADER's name>.versions.h into TARGET's private include path: for each function listed,
#   GR_LIBRARY_VERSION_<function>, the symbol version the library found at configure time gives it
#   (its default version, the one a normal link would bind), or nullptr where the library has no
#   symbol versions. A listed function the library lacks stops the configure, as it would the link.
function(gr_library_functions target name list_header)
  get_property(library GLOBAL PROPERTY GR_LIBRARY_FILE_${name})
  if(NOT library)
    message(FATAL_ERROR "${target}: gr_library_functions(${name}) before gr_load_on_first_use or gr_define_soname named that library")
  endif()
  get_filename_component(list_path ${list_header} ABSOLUTE)
  get_filename_component(list_name ${list_header} NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_path})
  file(READ ${list_path} list_text)
  string(REGEX MATCHALL "\n[ \t]*(F|CUSTOM)\\([A-Za-z_][A-Za-z0-9_]*" entries "${list_text}")
  if(NOT entries)
    message(FATAL_ERROR "${list_path} lists no function (one F(name, ...) or CUSTOM(name) a line)")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -T ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${target}: cannot read the dynamic symbols of ${library} with ${CMAKE_OBJDUMP}")
  endif()
  set(versions "")
  set(text "// Generated by gr_library_functions from ${list_header} and ${library}.\n#pragma once\n")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\n[ \t]*(F|CUSTOM)\\(" "" function "${entry}")
    # objdump -T: "<address> g    DF .text  <size>  <version> <name>"; a version in brackets is
    # not the default one, and "Base" is no version at all.
    if(NOT symbols MATCHES "DF [^\n]*[ \t]([^ \t\n()]+)[ \t]+${function}\n")
      message(FATAL_ERROR "${list_path} lists ${function}, which ${library} does not define")
    endif()
    if(CMAKE_MATCH_1 STREQUAL "Base")
      string(APPEND text "#define GR_LIBRARY_VERSION_${function} nullptr\n")
    else()
      string(APPEND text "#define GR_LIBRARY_VERSION_${function} \"${CMAKE_MATCH_1}\"\n")
      list(APPEND versions ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/library_functions)
  file(WRITE ${folder}/${list_name}.versions.h.new "${text}")
  configure_file(${folder}/${list_name}.versions.h.new ${folder}/${list_name}.versions.h COPYONLY)
  target_include_directories(${target} PRIVATE ${folder})
  list(REMOVE_DUPLICATES versions)
  set_property(GLOBAL PROPERTY GR_LIBRARY_VERSIONS_${name} "${versions}")
endfunction()

# gr_stub_library(NAME SONAME soname LIST header MACRO list_macro LEAVE_OUT function [VERSION node])
#   A shared library NAME/<soname> (a folder of its own under the calling folder's build folder)
#   with every function of the X-macro list MACRO in LIST (platform/engine/SharedLibrary.h) but
#   LEAVE_OUT, each at the symbol version VERSION when given. A test points the dynamic loader at
#   the folder (LD_LIBRARY_PATH) to see the app refuse the library.
function(gr_stub_library name)
  cmake_parse_arguments(ARG "" "SONAME;LIST;MACRO;LEAVE_OUT;VERSION" "" ${ARGN})
  add_library(${name} SHARED ${PROJECT_SOURCE_DIR}/tests/support/StubLibrary.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE GR_STUB_LIST_HEADER="${ARG_LIST}" GR_STUB_LIST=${ARG_MACRO}
                                             ${ARG_LEAVE_OUT}=gr_stub_left_out)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_SONAME} NO_SONAME ON
                                           LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name})
  target_link_options(${name} PRIVATE -Wl,-soname,${ARG_SONAME})
  if(ARG_VERSION)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}.map "${ARG_VERSION} { global: *; };\n")
    target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  endif()
endfunction()

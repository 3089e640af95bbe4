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
#   The private definition GR_SONAME_<NAME> of TARGET: the soname of LIBRARY_FILE (a shared library
#   the code loads on first use), read with objdump. gr_load_on_first_use calls it for pkg-config
#   packages; a library found otherwise (find_library) calls it directly.
function(gr_define_soname target name library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
  if(failed OR NOT headers MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "${target}: cannot read the soname of ${library} with ${CMAKE_OBJDUMP}")
  endif()
  target_compile_definitions(${target} PRIVATE GR_SONAME_${name}="${CMAKE_MATCH_1}")
endfunction()

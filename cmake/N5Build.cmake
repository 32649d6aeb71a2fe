# Shared build settings and the helpers every folder uses.

add_library(n5_options INTERFACE)
target_compile_options(n5_options INTERFACE -Wall -Wextra -Wshadow)
if(N5_WERROR)
  target_compile_options(n5_options INTERFACE -Werror)
endif()

if(WIN32)
  # XP is the oldest system we start on: newer functions must be looked up
  # at run time, and the headers hide them so that nobody imports one by accident.
  target_compile_definitions(n5_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0501 WINVER=0x0501 _WIN32_IE=0x0600 STRICT)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(_n5_subsys 5,--minor-subsystem-version,2)
  else()
    set(_n5_subsys 5,--minor-subsystem-version,1)
  endif()
  target_link_options(n5_options INTERFACE
    -static -static-libgcc -static-libstdc++
    -Wl,--nxcompat,--dynamicbase,--no-insert-timestamp
    -Wl,--major-subsystem-version,${_n5_subsys}
    -Wl,--major-os-version,5,--minor-os-version,1)
else()
  if(N5_SANITIZE)
    target_compile_options(n5_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(n5_options INTERFACE -fsanitize=address,undefined)
  endif()
endif()

# n5_add_subdirectories(<folder>...)
# Adds the listed folders of the current one. A listed folder that is missing,
# or a folder here that is not listed, stops the configuration: no part of the
# tree drops out of the build without a word.
function(n5_add_subdirectories)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${entry} AND NOT entry IN_LIST ARGN)
      message(FATAL_ERROR "The folder ${entry} is not listed in ${CMAKE_CURRENT_LIST_FILE}: list it there, or remove it")
    endif()
  endforeach()
  foreach(folder IN LISTS ARGN)
    add_subdirectory(${folder})
  endforeach()
endfunction()

set(N5_WINE_RUN "${PROJECT_SOURCE_DIR}/tests/support/wine-run")
set(N5_WINE_ROOT "${PROJECT_BINARY_DIR}/wine-env")

# GoogleTest from Debian's sources, built with the tree's own compiler.
macro(n5_use_googletest)
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  endif()
endmacro()

# n5_add_native_test(NAME SOURCES ... [LIBS ...])
# A test of platform-free code, run directly on the host.
function(n5_add_native_test name)
  if(NOT N5_TARGET_KIND STREQUAL "host")
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  n5_use_googletest()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} n5_options gmock gtest_main)
  add_test(NAME ${name} COMMAND ${name})
endfunction()

# n5_add_wine_test(NAME SOURCES ... [LIBS ...] [PREFIX kind] [GUI] [DEPENDS targets...]
#                  [ENVIRONMENT VAR=value...])
# An in-process test program run under Wine in the test run's own prefix.
# PREFIX picks the Windows the test needs (see tests/support/wine-run).
function(n5_add_wine_test name)
  if(NOT N5_WINDOWS_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "PREFIX" "SOURCES;LIBS;DEPENDS;ENVIRONMENT" ${ARGN})
  if(NOT A_PREFIX)
    set(A_PREFIX win7)
  endif()
  n5_use_googletest()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} n5_options gmock gtest_main)
  target_compile_definitions(${name} PRIVATE N5_TEST_PREFIX="${A_PREFIX}")
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${N5_WINE_RUN} --prefix ${A_PREFIX} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED n5_wine
    ENVIRONMENT "N5_WINE_ROOT=${N5_WINE_ROOT};${A_ENVIRONMENT}"
    TIMEOUT 600)
endfunction()

# n5_add_wine_script_test(NAME COMMAND ... [DEPENDS ...] [ENVIRONMENT ...])
# A test driven by a host script that starts Windows programs through wine-run.
function(n5_add_wine_script_test name)
  if(NOT N5_WINDOWS_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "COMMAND;ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${A_COMMAND})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED n5_wine
    ENVIRONMENT "N5_WINE_ROOT=${N5_WINE_ROOT};N5_WINE_RUN=${N5_WINE_RUN};${A_ENVIRONMENT}"
    TIMEOUT 900)
endfunction()

# n5_carried_file(VAR NAME [DEFAULT path] [VENDOR])
# The file that the program carries under NAME: taken from N5_CARRIED_DIR when
# it holds a file of that name, else DEFAULT. A VENDOR file without a copy in
# N5_CARRIED_DIR is replaced by a labelled placeholder (refused by N5_RELEASE).
function(n5_carried_file var name)
  cmake_parse_arguments(A "VENDOR" "DEFAULT" "" ${ARGN})
  if(N5_CARRIED_DIR AND EXISTS "${N5_CARRIED_DIR}/${name}")
    set(${var} "${N5_CARRIED_DIR}/${name}" PARENT_SCOPE)
  elseif(A_DEFAULT)
    set(${var} "${A_DEFAULT}" PARENT_SCOPE)
  elseif(A_VENDOR)
    if(N5_RELEASE)
      message(FATAL_ERROR "Release build: the chip vendor's file '${name}' is missing; put it into N5_CARRIED_DIR (now '${N5_CARRIED_DIR}').")
    endif()
    message(WARNING "The chip vendor's file '${name}' is not in N5_CARRIED_DIR: carrying a placeholder. This program cannot install the driver.")
    set(placeholder "${PROJECT_BINARY_DIR}/placeholders/${name}")
    file(WRITE "${placeholder}" "PLACEHOLDER for the chip vendor's file ${name}.\r\nThis build of the N5 attachment update utility was made without the vendor's driver files\r\nand cannot install the driver. See README, 'Building a release'.\r\n")
    set(${var} "${placeholder}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "No file to carry as '${name}'")
  endif()
endfunction()

# Path of a resource-compiler string: windres wants forward slashes, quoted.
function(n5_rc_path var path)
  file(TO_CMAKE_PATH "${path}" p)
  set(${var} "\"${p}\"" PARENT_SCOPE)
endfunction()

# n5_rc_depends(<target> <rc-file> <targets-or-files>...)
# windres records no dependencies of its own: rebuilds the .rc object of
# <target> whenever one of the carried files (or a target's output) changes.
function(n5_rc_depends target rc)
  get_filename_component(name "${rc}" NAME)
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}-${name}.stamp")
  add_custom_command(OUTPUT "${stamp}" COMMAND ${CMAKE_COMMAND} -E touch "${stamp}" DEPENDS ${ARGN} VERBATIM)
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${stamp}")
  target_sources(${target} PRIVATE "${stamp}")
endfunction()

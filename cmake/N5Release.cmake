# The folder of files to carry (N5_CARRIED_DIR) is checked when the shipped
# program's tree is configured: every file there must be able to be what its
# name says, and a release (N5_RELEASE) must carry the chip vendor's files,
# its manufacturing library among them. The rules: tools/check_carried.py.
include_guard(GLOBAL)
if(NOT N5_TARGET_KIND STREQUAL "win32" OR N5_WINDOWS_TESTS OR NOT (N5_RELEASE OR N5_CARRIED_DIR))
  return()
endif()

if(N5_RELEASE AND NOT N5_CARRIED_DIR)
  message(FATAL_ERROR "Release build: N5_CARRIED_DIR is empty. A release carries the chip vendor's driver files "
    "and its CP210xManufacturing.dll: the project's own library reaches simulated bridges only, never a real "
    "one on Windows. See README, 'Building a release'.")
endif()

find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(_n5_check_args "")
if(N5_RELEASE)
  set(_n5_check_args --release)
endif()
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check_carried.py ${_n5_check_args}
          --source-dir ${PROJECT_SOURCE_DIR} ${N5_CARRIED_DIR}
  OUTPUT_VARIABLE _n5_check_output
  ERROR_VARIABLE _n5_check_output
  RESULT_VARIABLE _n5_check_result)

# One list element per line; a semicolon in a line must not split it.
string(REPLACE ";" "<semicolon>" _n5_check_lines "${_n5_check_output}")
string(REPLACE "\n" ";" _n5_check_lines "${_n5_check_lines}")
set(_n5_check_errors "")
foreach(line IN LISTS _n5_check_lines)
  string(REPLACE "<semicolon>" ";" line "${line}")
  if(line MATCHES "^warning: (.*)")
    message(WARNING "N5_CARRIED_DIR: ${CMAKE_MATCH_1}")
  elseif(NOT line STREQUAL "")
    string(APPEND _n5_check_errors "\n  ${line}")
  endif()
endforeach()
if(NOT _n5_check_result EQUAL 0)
  message(FATAL_ERROR "The files in N5_CARRIED_DIR (${N5_CARRIED_DIR}) cannot all be carried:${_n5_check_errors}")
endif()

# Checked again when a carried file or the list of entry points changes.
file(GLOB_RECURSE _n5_carried_files LIST_DIRECTORIES false "${N5_CARRIED_DIR}/*")
file(GLOB _n5_callers "${PROJECT_SOURCE_DIR}/src/vavede/*.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${_n5_carried_files} ${_n5_callers} ${PROJECT_SOURCE_DIR}/src/cp210x/EntryPointNames.h
  ${PROJECT_SOURCE_DIR}/tools/check_carried.py ${PROJECT_SOURCE_DIR}/tools/peimage.py)

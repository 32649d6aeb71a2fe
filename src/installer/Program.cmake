# The installer program of this tree: N5VavedeDriverInstall32.exe (i686 trees)
# or N5VavedeDriverInstall64.exe (the win64 tree, whose output the other trees
# carry through N5_INSTALLER64). It uses src/core and src/win, which every
# Windows tree configures.
if(N5_TARGET_KIND STREQUAL "win64")
  set(N5_INSTALLER_NAME N5VavedeDriverInstall64)
  set(N5_INSTALLER_BITS 64)
  set(N5_INSTALLER_ARCH amd64)
else()
  set(N5_INSTALLER_NAME N5VavedeDriverInstall32)
  set(N5_INSTALLER_BITS 32)
  set(N5_INSTALLER_ARCH X86)
endif()

add_library(n5_installer_win STATIC
  InstallerProgram.cpp InstallerWindow.cpp SetupApiSystem.cpp)
target_link_libraries(n5_installer_win PUBLIC n5_installer_logic n5_win)

string(REPLACE "." ", " N5_INSTALLER_VERSION_COMMAS "${PROJECT_VERSION}")
set(N5_INSTALLER_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${N5_INSTALLER_NAME}.manifest")
configure_file(Installer.manifest.in "${N5_INSTALLER_MANIFEST}" @ONLY)
file(TO_CMAKE_PATH "${N5_INSTALLER_MANIFEST}" N5_INSTALLER_MANIFEST)
configure_file(Installer.rc.in "${CMAKE_CURRENT_BINARY_DIR}/${N5_INSTALLER_NAME}.rc" @ONLY)

add_executable(${N5_INSTALLER_NAME} WIN32 Main.cpp "${CMAKE_CURRENT_BINARY_DIR}/${N5_INSTALLER_NAME}.rc")
target_link_libraries(${N5_INSTALLER_NAME} PRIVATE n5_installer_win)
target_link_options(${N5_INSTALLER_NAME} PRIVATE -municode)
set_target_properties(${N5_INSTALLER_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${N5_INSTALLER_NAME}.rc" PROPERTIES
  OBJECT_DEPENDS "${N5_INSTALLER_MANIFEST}")
# What ships is carried inside the utility: no symbols.
target_link_options(${N5_INSTALLER_NAME} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)

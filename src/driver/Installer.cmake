# Running the driver installer (the installer programs themselves: src/installer).
if(N5_TARGET_KIND STREQUAL "win32")
  add_library(n5_driver_installer STATIC ${CMAKE_CURRENT_LIST_DIR}/RunDriverInstaller.cpp)
  target_link_libraries(n5_driver_installer PUBLIC n5_win n5_installer_logic shell32)
endif()

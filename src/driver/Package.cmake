# Registry detection and the carried driver package with its exit clean-up.
if(N5_TARGET_KIND STREQUAL "win32")
  add_library(n5_driver_package STATIC
    ${CMAKE_CURRENT_LIST_DIR}/ScanDriverRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverPackage.cpp)
  target_link_libraries(n5_driver_package PUBLIC n5_win advapi32)
endif()

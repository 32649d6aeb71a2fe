# Version reader, folder helpers and the thread locale read at start-up.
add_library(n5_ui_info STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ThreadLocale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersnInf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VistaFolders.cpp)
# version.dll is deliberately absent: it is loaded from the system folder at run time.
target_link_libraries(n5_ui_info PUBLIC n5_win shell32 ole32)

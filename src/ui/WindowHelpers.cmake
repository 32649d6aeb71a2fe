# Window behaviour helpers: the message font, the Alt-key accelerator repaint and
# the main window's own task-bar button.
add_library(n5_window_helpers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TaskBarApp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UserFonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VistaAccAltKey.cpp)
target_link_libraries(n5_window_helpers PUBLIC n5_gui)

# The message dialog (unit DialogsEx). DialogLayout.cpp is platform-free and is
# also compiled into the host's native tests (tests/native/dialogs).
add_library(n5_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DialogLayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogMessageForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogsEx.cpp)
target_link_libraries(n5_dialogs PUBLIC n5_gui n5_window_helpers n5_ui_info)

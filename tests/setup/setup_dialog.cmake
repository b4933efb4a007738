# The setup dialog's procedure over a recording stand-in of the dialog
# services, in place of a dialog backend: a binary of its own.
add_executable(setup_dialog_tests
  ${CMAKE_CURRENT_LIST_DIR}/setup_dialog_procedure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recording_dialogs.cpp)
target_link_libraries(setup_dialog_tests PRIVATE ashfly_win32 ashfly_core ashfly_null_screen GTest::gtest_main)
ashfly_gtest(setup_dialog_tests LABELS unit sanitize TIMEOUT 60)

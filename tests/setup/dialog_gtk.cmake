# The GTK dialog backend on a display of its own (Xvfb), at the default font
# size and at a larger one.
if(TARGET ashfly_dialogs_gtk)
  add_executable(dialog_gtk_tests ${CMAKE_CURRENT_LIST_DIR}/dialog_gtk_tests.cpp)
  target_link_libraries(dialog_gtk_tests PRIVATE ashfly_win32 ashfly_core ashfly_screen_capture ashfly_dialogs_gtk
                        GTest::gtest_main)
  set(run_with_xvfb ${CMAKE_CURRENT_LIST_DIR}/run_with_xvfb.sh)
  add_test(NAME setup.dialog_gtk COMMAND ${run_with_xvfb} 130 1024x768 $<TARGET_FILE:dialog_gtk_tests>)
  add_test(NAME setup.dialog_gtk_large_font
           COMMAND ${run_with_xvfb} 131 1024x768 $<TARGET_FILE:dialog_gtk_tests> --gtest_filter=*Layout*)
  set_tests_properties(setup.dialog_gtk setup.dialog_gtk_large_font PROPERTIES LABELS xvfb TIMEOUT 120)
  # The desktop's text scaling: every font half as large again.
  set_tests_properties(setup.dialog_gtk_large_font PROPERTIES ENVIRONMENT GDK_DPI_SCALE=1.5)
endif()

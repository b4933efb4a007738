# The GTK dialog backend on a display of its own (Xvfb), at the default font
# size and at a larger one.
if(TARGET ashfly_dialogs_gtk)
  add_executable(gtk_dialog_tests ${CMAKE_CURRENT_LIST_DIR}/dialogs_on_xvfb.cpp)
  target_link_libraries(gtk_dialog_tests PRIVATE ashfly_win32 ashfly_core ashfly_null_screen ashfly_dialogs_gtk
                        GTest::gtest_main)
  target_include_directories(gtk_dialog_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
  set(run_with_xvfb ${PROJECT_SOURCE_DIR}/tests/setup/run_with_xvfb.sh)
  add_test(NAME platform.gtk.dialogs COMMAND ${run_with_xvfb} 130 1024x768 $<TARGET_FILE:gtk_dialog_tests>)
  add_test(NAME platform.gtk.dialogs_large_font
           COMMAND ${run_with_xvfb} 131 1024x768 $<TARGET_FILE:gtk_dialog_tests> --gtest_filter=*Layout*)
  set_tests_properties(platform.gtk.dialogs platform.gtk.dialogs_large_font PROPERTIES LABELS xvfb TIMEOUT 120)
  # The desktop's text scaling: every font half as large again.
  set_tests_properties(platform.gtk.dialogs_large_font PROPERTIES ENVIRONMENT GDK_DPI_SCALE=1.5)
endif()

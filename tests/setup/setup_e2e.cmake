# The setup mode end to end on the built program, each case on an X display of
# its own (:132 up) with a window manager, so the dialog has its close box.
if(TARGET ashfly)
  set(setup_e2e_cases defaults_enter loaded_enter box_and_one_ok cancel_keeps_file trail_three
                      colour_reaches_file about unwritable read_only_file file_size_limit
                      saver_shows_choice)
  set(setup_e2e_display 132)
  foreach(case ${setup_e2e_cases})
    add_test(NAME setup.e2e.${case}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_with_xvfb.sh ${setup_e2e_display} 1024x768
                     ${CMAKE_CURRENT_LIST_DIR}/setup_e2e.sh $<TARGET_FILE:ashfly> ${CMAKE_CURRENT_BINARY_DIR}/setup-shots ${case})
    set_tests_properties(setup.e2e.${case} PROPERTIES LABELS xvfb TIMEOUT 120 ENVIRONMENT ASHFLY_TEST_WM=openbox)
    math(EXPR setup_e2e_display "${setup_e2e_display} + 1")
  endforeach()
  add_test(NAME setup.e2e.no_display
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/setup_e2e.sh $<TARGET_FILE:ashfly> ${CMAKE_CURRENT_BINARY_DIR}/setup-shots no_display)
  set_tests_properties(setup.e2e.no_display PROPERTIES LABELS xvfb TIMEOUT 30)
endif()

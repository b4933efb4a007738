# The saver end to end: the built program on an Xvfb of its own per test
# (preferring displays :110 to :122 and :124 to :131; a busy number gives way
# to a free one), driven by xdotool, checked by exit code, screenshot and
# stderr. See saver_e2e.sh for the cases.
if(TARGET ashfly)
  find_program(ASHFLY_XVFB Xvfb)
  find_program(ASHFLY_XDOTOOL xdotool)
  find_program(ASHFLY_IMPORT import)
  if(ASHFLY_XVFB AND ASHFLY_XDOTOOL AND ASHFLY_IMPORT)
    set(saver_e2e_cases
        key_press buttons alt_keys pointer_from_corner close_request signals signals_at_start other_modes
        screenshot screenshot_24_bits box_trails window_manager no_display unknown_settings)
    set(display_number 110)
    foreach(case ${saver_e2e_cases})
      add_test(NAME saver_e2e.${case}
               COMMAND ${CMAKE_CURRENT_LIST_DIR}/saver_e2e.sh $<TARGET_FILE:ashfly> ${display_number} ${case})
      set_tests_properties(saver_e2e.${case} PROPERTIES LABELS xvfb TIMEOUT 120 SKIP_RETURN_CODE 77)
      ashfly_sanitized_tests(saver_e2e.${case})
      math(EXPR display_number "${display_number} + 1")
    endforeach()
    # The scalers other than the default, the screens of 16 and 15 bits and
    # a server without shared memory, on displays of their own (:122 is the
    # input probe's).
    set(display_number 124)
    foreach(case screenshot_nearest screenshot_nearest_24_bits screenshot_integer screenshot_16_bit_screen
                 screenshot_15_bit_screen no_shared_memory)
      add_test(NAME saver_e2e.${case}
               COMMAND ${CMAKE_CURRENT_LIST_DIR}/saver_e2e.sh $<TARGET_FILE:ashfly> ${display_number} ${case})
      set_tests_properties(saver_e2e.${case} PROPERTIES LABELS xvfb TIMEOUT 120 SKIP_RETURN_CODE 77)
      ashfly_sanitized_tests(saver_e2e.${case})
      math(EXPR display_number "${display_number} + 1")
    endforeach()
    # The accelerated renderer through Mesa's OpenGL: not in the sanitizer
    # build, whose leak check would report Mesa's own memory.
    foreach(case screenshot_accelerated screenshot_accelerated_integer)
      add_test(NAME saver_e2e.${case}
               COMMAND ${CMAKE_CURRENT_LIST_DIR}/saver_e2e.sh $<TARGET_FILE:ashfly> ${display_number} ${case})
      set_tests_properties(saver_e2e.${case} PROPERTIES LABELS xvfb TIMEOUT 120 SKIP_RETURN_CODE 77)
      math(EXPR display_number "${display_number} + 1")
    endforeach()
  else()
    message(STATUS "Xvfb, xdotool or ImageMagick missing: the saver's end-to-end tests are left out")
  endif()
endif()

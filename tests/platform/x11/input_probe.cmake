# The input probe: the window layer and the X screen without the saver, for
# the end-to-end test of the messages that real X input becomes.
if(TARGET ashfly_screen_x11 AND TARGET ashfly)
  add_executable(input_probe ${CMAKE_CURRENT_LIST_DIR}/input_probe.cpp)
  target_link_libraries(input_probe PRIVATE ashfly_win32 ${ashfly_desktop_screens})
  find_program(ASHFLY_XVFB Xvfb)
  find_program(ASHFLY_XDOTOOL xdotool)
  find_program(ASHFLY_IMPORT import)
  if(ASHFLY_XVFB AND ASHFLY_XDOTOOL AND ASHFLY_IMPORT)
    add_test(NAME saver_e2e.input_messages
             COMMAND ${PROJECT_SOURCE_DIR}/tests/display/saver_e2e.sh $<TARGET_FILE:input_probe> 122 input_messages)
    set_tests_properties(saver_e2e.input_messages PROPERTIES LABELS xvfb TIMEOUT 120)
    ashfly_sanitized_tests(saver_e2e.input_messages)
  endif()
endif()

# The Wayland screen's start where no compositor serves it (connect_e2e.sh):
# a socket that never answers, beside an Xvfb of the test's own, signals
# while the saver waits for it, and the environment's ways of naming no
# compositor.
if(TARGET ashfly AND TARGET ashfly_screen_wayland)
  foreach(case silent signalled environment)
    add_test(NAME connect_e2e.${case} COMMAND ${CMAKE_CURRENT_LIST_DIR}/connect_e2e.sh $<TARGET_FILE:ashfly> ${case})
    set_tests_properties(connect_e2e.${case} PROPERTIES LABELS xvfb TIMEOUT 120 SKIP_RETURN_CODE 77)
    ashfly_sanitized_tests(connect_e2e.${case})
  endforeach()
endif()

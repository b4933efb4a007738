# The saver under the hosts that start it on Linux (see hosts_e2e.sh): X
# servers of the tests' own, Xvfb preferring displays :160 up; Xorg and
# weston's Xwayland pick a free number themselves.
if(TARGET ashfly)
  find_program(ASHFLY_XVFB Xvfb)
  find_program(ASHFLY_XDOTOOL xdotool)
  find_program(ASHFLY_IMPORT import)
  if(ASHFLY_XVFB AND ASHFLY_XDOTOOL AND ASHFLY_IMPORT)
    set(hosts_e2e_cases
        host_window host_window_too_large host_window_destroyed bad_host_windows root_switches xscreensaver xscreensaver_settings xsecurelock saver_multiplex two_monitors
        monitors_come_and_grow own_monitor_changes many_monitors closed_descriptors
        xwayland xwayland_wayland_driver)
    set(display_number 160)
    foreach(case ${hosts_e2e_cases})
      add_test(NAME hosts_e2e.${case}
               COMMAND ${CMAKE_CURRENT_LIST_DIR}/hosts_e2e.sh $<TARGET_FILE:ashfly> ${display_number} ${case})
      set_tests_properties(hosts_e2e.${case} PROPERTIES LABELS xvfb TIMEOUT 120 SKIP_RETURN_CODE 77)
      math(EXPR display_number "${display_number} + 1")
    endforeach()
    # The host-window path's own runs, its X error handling among them.
    set(hosts_sanitized hosts_e2e.host_window hosts_e2e.host_window_too_large hosts_e2e.host_window_destroyed
        hosts_e2e.bad_host_windows hosts_e2e.closed_descriptors)
    ashfly_sanitized_tests(${hosts_sanitized})
    if(TARGET ashfly_screen_x11)
      add_test(NAME hosts_e2e.xwayland_pointer
               COMMAND ${CMAKE_CURRENT_LIST_DIR}/hosts_e2e.sh $<TARGET_FILE:input_probe> ${display_number} xwayland_pointer)
      set_tests_properties(hosts_e2e.xwayland_pointer PROPERTIES LABELS xvfb TIMEOUT 120 SKIP_RETURN_CODE 77)
    endif()
  else()
    message(STATUS "Xvfb, xdotool or ImageMagick missing: the hosts' end-to-end tests are left out")
  endif()
endif()

# The Wayland screen on compositors of the tests' own (wayland_e2e.sh): a
# headless sway with two outputs and a headless weston.
if(TARGET ashfly AND TARGET ashfly_screen_wayland)
  find_program(ASHFLY_IMPORT import)
  if(ASHFLY_IMPORT)
    foreach(case sway_frame_and_key sway_signals sway_outputs sway_swayidle sway_compositor_gone weston_frame_and_signal
                 weston_scale_2)
      add_test(NAME wayland_e2e.${case} COMMAND ${CMAKE_CURRENT_LIST_DIR}/wayland_e2e.sh $<TARGET_FILE:ashfly> ${case})
      set_tests_properties(wayland_e2e.${case} PROPERTIES LABELS wayland TIMEOUT 60)
    endforeach()
  else()
    message(STATUS "ImageMagick missing: the Wayland screen's end-to-end tests are left out")
  endif()
endif()

# The Wayland screen against a compositor of the tests' own
# (fake_compositor.cpp), for what no real compositor does on cue: frame
# callbacks that never come, sizes given late or never or too large, and
# (preloading failing_calls.cpp) buffers whose memory cannot be had.
if(TARGET ashfly AND TARGET ashfly_screen_wayland)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
  pkg_get_variable(fake_protocols_dir wayland-protocols pkgdatadir)
  find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
  set(xdg_shell ${fake_protocols_dir}/stable/xdg-shell/xdg-shell.xml)
  set(fake_dir ${CMAKE_CURRENT_BINARY_DIR}/fake_compositor)
  file(MAKE_DIRECTORY ${fake_dir})
  add_custom_command(OUTPUT ${fake_dir}/xdg-shell-server-protocol.h ${fake_dir}/xdg-shell-protocol.c
                     COMMAND ${WAYLAND_SCANNER} server-header ${xdg_shell} ${fake_dir}/xdg-shell-server-protocol.h
                     COMMAND ${WAYLAND_SCANNER} private-code ${xdg_shell} ${fake_dir}/xdg-shell-protocol.c
                     DEPENDS ${xdg_shell} VERBATIM)
  add_executable(fake_compositor ${CMAKE_CURRENT_LIST_DIR}/fake_compositor.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/fake_compositor_run.cpp
                                 ${fake_dir}/xdg-shell-server-protocol.h ${fake_dir}/xdg-shell-protocol.c)
  target_include_directories(fake_compositor PRIVATE ${fake_dir})
  target_link_libraries(fake_compositor PRIVATE PkgConfig::WAYLAND_SERVER)

  set(fake_cases frame_patience configure_patience open_fails_once buffers_too_large)
  foreach(case ${fake_cases})
    add_test(NAME fake_compositor.${case} COMMAND fake_compositor ${case} $<TARGET_FILE:ashfly>)
  endforeach()
  # A preloaded library and the sanitizers' runtime do not mix: these run in
  # the plain build only.
  if(NOT ASHFLY_SANITIZE)
    add_library(failing_calls MODULE ${CMAKE_CURRENT_LIST_DIR}/failing_calls.cpp)
    foreach(call memfd_create ftruncate mmap)
      add_test(NAME fake_compositor.${call} COMMAND fake_compositor ${call} $<TARGET_FILE:ashfly>
                                                    $<TARGET_FILE:failing_calls>)
      list(APPEND fake_cases ${call})
    endforeach()
  endif()
  list(TRANSFORM fake_cases PREPEND fake_compositor.)
  set_tests_properties(${fake_cases} PROPERTIES LABELS wayland TIMEOUT 60)
  ashfly_sanitized_tests(fake_compositor.frame_patience fake_compositor.configure_patience
                         fake_compositor.open_fails_once fake_compositor.buffers_too_large)
endif()

# The Wayland screen against a compositor of the tests' own
# (fake_compositor.cpp), for what no real compositor does on cue: frame
# callbacks that never come, sizes given late or never or too large, buffers
# kept, outputs gone, a compositor that stops answering or never answers,
# protocol errors, closed layer surfaces, and (preloading failing_calls.cpp)
# buffers whose memory cannot be had. fake_compositor_cases.cpp says what
# each case checks.
if(TARGET ashfly AND TARGET ashfly_screen_wayland)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(WAYLAND_SERVER REQUIRED IMPORTED_TARGET wayland-server)
  pkg_get_variable(fake_protocols_dir wayland-protocols pkgdatadir)
  find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
  set(fake_dir ${CMAKE_CURRENT_BINARY_DIR}/fake_compositor)
  file(MAKE_DIRECTORY ${fake_dir})
  set(fake_protocol_sources)
  foreach(protocol ${fake_protocols_dir}/stable/xdg-shell/xdg-shell.xml
                   ${PROJECT_SOURCE_DIR}/src/platform/wayland/protocols/wlr-layer-shell-unstable-v1.xml)
    get_filename_component(name ${protocol} NAME_WE)
    add_custom_command(OUTPUT ${fake_dir}/${name}-server-protocol.h ${fake_dir}/${name}-protocol.c
                       COMMAND ${WAYLAND_SCANNER} server-header ${protocol} ${fake_dir}/${name}-server-protocol.h
                       COMMAND ${WAYLAND_SCANNER} private-code ${protocol} ${fake_dir}/${name}-protocol.c
                       DEPENDS ${protocol} VERBATIM)
    list(APPEND fake_protocol_sources ${fake_dir}/${name}-server-protocol.h ${fake_dir}/${name}-protocol.c)
  endforeach()
  add_executable(fake_compositor ${CMAKE_CURRENT_LIST_DIR}/fake_compositor.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/fake_layer_shell.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/fake_compositor_run.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/fake_compositor_cases.cpp ${fake_protocol_sources})
  target_include_directories(fake_compositor PRIVATE ${fake_dir})
  target_link_libraries(fake_compositor PRIVATE PkgConfig::WAYLAND_SERVER)

  set(fake_cases
      frame_patience configure_patience open_fails_once buffers_too_large no_output buffers_kept stopped
      never_answers signalled_start lacks_shell protocol_error many_outputs late_output_removal surface_closed layout_toplevels)
  foreach(case ${fake_cases})
    add_test(NAME fake_compositor.${case} COMMAND fake_compositor ${case} $<TARGET_FILE:ashfly>)
  endforeach()
  set(sanitized_cases ${fake_cases})
  list(TRANSFORM sanitized_cases PREPEND fake_compositor.)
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
  ashfly_sanitized_tests(${sanitized_cases})
endif()

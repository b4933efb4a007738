# The saver through the Xwayland of headless Wayland desktops
# (wayland_sessions_e2e.sh); each case skips itself where its desktop is not
# installed.
if(TARGET ashfly)
  foreach(kind_and_case sway.saver sway.idle sway.pointer sway.host_window sway.outputs phoc.outputs cage.saver gnome.saver gnome.outputs kde.saver kde.pointer)
    string(REPLACE "." ";" parts ${kind_and_case})
    add_test(NAME wayland_sessions_e2e.${kind_and_case}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/wayland_sessions_e2e.sh $<TARGET_FILE:ashfly> ${parts})
    set_tests_properties(wayland_sessions_e2e.${kind_and_case} PROPERTIES LABELS wayland TIMEOUT 180 SKIP_RETURN_CODE 77)
    # A GNOME Shell starting takes the machine for seconds; several at once made
    # one's Xwayland answer no client on a loaded machine.
    if(kind_and_case MATCHES "^gnome")
      set_tests_properties(wayland_sessions_e2e.${kind_and_case} PROPERTIES RESOURCE_LOCK gnome_session)
    endif()
  endforeach()
endif()

# ashfly-idle in real sessions (idle_e2e.sh); each case skips itself where
# its desktop is not installed.
if(TARGET ashfly-idle AND TARGET ashfly)
  foreach(kind_and_case x.cycle x.inhibit x.lock x.desktop_lock sway.cycle sway.inhibit sway.lock kde.cycle
                        kde.inhibit gnome.cycle gnome.inhibit)
    string(REPLACE "." ";" parts ${kind_and_case})
    add_test(NAME idle_e2e.${kind_and_case}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/idle_e2e.sh $<TARGET_FILE:ashfly-idle> $<TARGET_FILE:ashfly> ${parts})
    if(kind_and_case MATCHES "^x")
      set_tests_properties(idle_e2e.${kind_and_case} PROPERTIES LABELS xvfb TIMEOUT 90)
    else()
      set_tests_properties(idle_e2e.${kind_and_case} PROPERTIES LABELS wayland TIMEOUT 120)
    endif()
    # A GNOME Shell starting takes the machine for seconds; several at once made
    # one's Xwayland answer no client on a loaded machine.
    if(kind_and_case MATCHES "^gnome")
      set_tests_properties(idle_e2e.${kind_and_case} PROPERTIES RESOURCE_LOCK gnome_session)
    endif()
  endforeach()
endif()

# The watch's own parts in its unit binary.
if(TARGET tools_ashfly-idle_tests AND TARGET ashfly_idle_parts)
  target_link_libraries(tools_ashfly-idle_tests PRIVATE ashfly_idle_parts)
endif()

# The command line, with no desktop.
if(TARGET ashfly-idle)
  add_test(NAME tools.ashfly-idle.command_line
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/idle_cli_check.sh $<TARGET_FILE:ashfly-idle> ${PROJECT_VERSION})
  set_tests_properties(tools.ashfly-idle.command_line PROPERTIES LABELS unit TIMEOUT 60)
  ashfly_sanitized_tests(tools.ashfly-idle.command_line)
endif()

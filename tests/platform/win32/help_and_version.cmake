# The Linux entry's answers to --help and --version, and the silence of every
# other switch it does not know, run on the built program.
if(TARGET ashfly)
  add_test(NAME platform.win32.help_and_version
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/help_and_version_check.sh $<TARGET_FILE:ashfly> ${PROJECT_VERSION})
  set_tests_properties(platform.win32.help_and_version PROPERTIES LABELS unit TIMEOUT 60)
  ashfly_sanitized_tests(platform.win32.help_and_version)
endif()

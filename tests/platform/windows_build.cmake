# The Windows screen saver builds from the same room targets (the windows
# preset) where mingw-w64 is installed.
add_test(NAME platform.system_builds_for_windows
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows_build_check.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(platform.system_builds_for_windows PROPERTIES LABELS unit TIMEOUT 300 SKIP_RETURN_CODE 77)
ashfly_sanitized_tests(platform.system_builds_for_windows)

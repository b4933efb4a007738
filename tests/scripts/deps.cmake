# The package installer of scripts/ with stand-ins for apt.
add_test(NAME scripts.deps_waits_for_the_apt_lock COMMAND ${CMAKE_CURRENT_LIST_DIR}/deps_check.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts.deps_waits_for_the_apt_lock PROPERTIES LABELS unit TIMEOUT 30)

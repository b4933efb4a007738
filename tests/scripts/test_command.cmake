# The test command of scripts/ with stand-ins for the builds and ctest.
add_test(NAME scripts.test_command_runs_both_halves COMMAND ${CMAKE_CURRENT_LIST_DIR}/test_command_check.sh
                                                            ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts.test_command_runs_both_halves PROPERTIES LABELS unit TIMEOUT 30)

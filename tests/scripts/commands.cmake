# The set-up commands of scripts/, run from copies with stand-ins for what
# they call.
add_test(NAME scripts.test_command_runs_both_halves COMMAND ${CMAKE_CURRENT_LIST_DIR}/test_command_check.sh
                                                            ${PROJECT_SOURCE_DIR})
add_test(NAME scripts.run_command_starts_the_saver_on_either_display
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_command_check.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(scripts.test_command_runs_both_halves scripts.run_command_starts_the_saver_on_either_display
                     PROPERTIES LABELS unit TIMEOUT 30)

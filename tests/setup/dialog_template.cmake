# The converted setup dialog is checked in setup_tests; the converter itself
# on small scripts.
if(TARGET setup_tests)
  target_link_libraries(setup_tests PRIVATE ashfly_resources)
endif()
add_test(NAME setup.dialog_template_converter
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/dialog_template_check.sh $<TARGET_FILE:ashfly_dialog_template>
                 ${CMAKE_CURRENT_LIST_DIR}/fixtures)
set_tests_properties(setup.dialog_template_converter PROPERTIES LABELS unit TIMEOUT 30)
ashfly_sanitized_tests(setup.dialog_template_converter)

# A Windows resource compiler, where one is installed, stores the same dialog
# as the converter reads from the script.
add_test(NAME setup.resource_compiler_agrees
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/resource_compiler_check.sh ${PROJECT_SOURCE_DIR}/src/setup/ashfly.rc
                 ${PROJECT_BINARY_DIR}/src/setup/setup_resources.cpp)
set_tests_properties(setup.resource_compiler_agrees PROPERTIES LABELS unit TIMEOUT 30 SKIP_RETURN_CODE 77)
ashfly_sanitized_tests(setup.resource_compiler_agrees)

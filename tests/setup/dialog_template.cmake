# The converted setup dialog is checked in setup_tests; the converter itself
# on small scripts.
if(TARGET setup_tests)
  target_link_libraries(setup_tests PRIVATE ashfly_resources)
endif()
add_test(NAME setup.dialog_template_converter
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/dialog_template_check.sh $<TARGET_FILE:ashfly_dialog_template>
                 ${CMAKE_CURRENT_LIST_DIR}/fixtures)
set_tests_properties(setup.dialog_template_converter PROPERTIES LABELS unit TIMEOUT 30)

# What cmake --install puts where a Debian user expects it.
if(TARGET ashfly)
  add_test(NAME setup.install
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_check.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
                   ${PROJECT_VERSION})
  set_tests_properties(setup.install PROPERTIES LABELS unit TIMEOUT 60)
  ashfly_sanitized_tests(setup.install)
endif()

# The committed icons are what data/make_icon.py draws.
add_test(NAME setup.icons_match_their_drawing COMMAND ${CMAKE_CURRENT_LIST_DIR}/icon_drawing_check.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(setup.icons_match_their_drawing PROPERTIES LABELS unit TIMEOUT 120)

# The scope every test runs in (see tests/CMakeLists.txt), tried on small
# commands of its own.
add_test(NAME support.test_scope
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/test_scope_check.sh $<TARGET_FILE:ashfly_test_scope>)
set_tests_properties(support.test_scope PROPERTIES LABELS unit TIMEOUT 60)

# Every lane level against the portable one on the saver's full-size run
# (every_level_check.cpp): a test per trail mode, system count and depth, so
# that they run side by side. Long for a sanitized build, so left out of it;
# the packed-frames test covers the levels there on small systems.
add_executable(every_level_checks ${CMAKE_CURRENT_LIST_DIR}/every_level_check.cpp)
ashfly_link_headless(every_level_checks)
target_link_libraries(every_level_checks PRIVATE GTest::gtest_main)
ashfly_gtest(every_level_checks LABELS unit TIMEOUT 300)

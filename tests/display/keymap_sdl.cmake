# The SDL screen's key map, tested without a display.
if(TARGET ashfly_screen_sdl)
  add_executable(keymap_sdl_tests ${CMAKE_CURRENT_LIST_DIR}/keymap_sdl_tests.cpp)
  target_link_libraries(keymap_sdl_tests PRIVATE ashfly_screen_sdl GTest::gtest_main)
  gtest_discover_tests(keymap_sdl_tests PROPERTIES LABELS unit TIMEOUT 60 DISCOVERY_TIMEOUT 60)
endif()

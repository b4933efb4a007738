# The frame tool's parts are in the unit tests; frames_cli_tests runs the
# built tool itself, as a user would.
if(TARGET tools_tests AND TARGET ashfly_frames_parts)
  target_link_libraries(tools_tests PRIVATE ashfly_frames_parts)
endif()

if(TARGET ashfly-frames)
  add_executable(frames_cli_tests ${CMAKE_CURRENT_LIST_DIR}/frames_cli.cpp)
  ashfly_link_headless(frames_cli_tests)
  target_link_libraries(frames_cli_tests PRIVATE ashfly_frames_parts GTest::gtest_main)
  target_compile_definitions(frames_cli_tests PRIVATE ASHFLY_FRAMES_TOOL="$<TARGET_FILE:ashfly-frames>")
  add_dependencies(frames_cli_tests ashfly-frames)
  ashfly_gtest(frames_cli_tests LABELS unit sanitize TIMEOUT 300)
endif()

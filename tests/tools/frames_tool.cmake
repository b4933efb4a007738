# The frame tool's parts are in the unit tests; frames_cli_tests runs the
# built tool itself, as a user would.
if(TARGET tools_tests AND TARGET ashfly_frames_parts)
  target_link_libraries(tools_tests PRIVATE ashfly_frames_parts)
endif()

if(TARGET ashfly-frames)
  add_executable(frames_cli_tests ${CMAKE_CURRENT_LIST_DIR}/frames_cli.cpp)
  ashfly_link_headless(frames_cli_tests)
  target_link_libraries(frames_cli_tests PRIVATE ashfly_frames_parts GTest::gtest_main)
  target_compile_definitions(frames_cli_tests PRIVATE ASHFLY_FRAMES_TOOL="$<TARGET_FILE:ashfly-frames>"
                                                     ASHFLY_PROJECT_VERSION="${PROJECT_VERSION}")
  add_dependencies(frames_cli_tests ashfly-frames)
  # The animations are read back through libwebp's own demuxer.
  if(WEBP_MUX_FOUND)
    find_package(PkgConfig)
    pkg_check_modules(WEBP_DEMUX IMPORTED_TARGET libwebpdemux)
  endif()
  if(WEBP_DEMUX_FOUND)
    target_link_libraries(frames_cli_tests PRIVATE PkgConfig::WEBP_DEMUX)
    target_compile_definitions(frames_cli_tests PRIVATE ASHFLY_TEST_WEBP_DEMUX)
  endif()
  ashfly_gtest(frames_cli_tests LABELS unit sanitize TIMEOUT 300)
endif()

# Long runs of every trail, count and depth against pinned digests, one test
# per trail byte so that they run side by side.
if(TARGET ashfly-frames)
  foreach(trail 1 2 3)
    add_test(NAME frames_tool.long_runs_keep_their_frames.trail_${trail}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/long_run_digests.sh $<TARGET_FILE:ashfly-frames> ${trail})
    set_tests_properties(frames_tool.long_runs_keep_their_frames.trail_${trail} PROPERTIES LABELS unit TIMEOUT 300)
  endforeach()
endif()

# libwebp is the frame tool's alone: the saver links none of it.
if(TARGET ashfly AND TARGET ashfly-frames)
  add_test(NAME frames_tool.the_saver_links_no_webp
           COMMAND bash -c "readelf -d \"$1\" | grep NEEDED; ! readelf -d \"$1\" | grep -qi webp" check
                   $<TARGET_FILE:ashfly>)
  set_tests_properties(frames_tool.the_saver_links_no_webp PROPERTIES LABELS unit TIMEOUT 30)
endif()

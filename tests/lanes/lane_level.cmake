# ASHFLY_LANES caps the level the processor offers, read once at start-up;
# a value that names no level is said on stderr.
if(TARGET lanes_tests)
  foreach(level portable sse2)
    add_test(NAME lanes.setting_caps_the_level.${level}
             COMMAND lanes_tests --gtest_filter=LaneLevel.OfferedLevelIsWithinTheSetting)
    set_tests_properties(lanes.setting_caps_the_level.${level} PROPERTIES LABELS "unit;sanitize" TIMEOUT 60
                         ENVIRONMENT "ASHFLY_LANES=${level};${ashfly_test_environment}")
  endforeach()
  add_test(NAME lanes.unknown_setting_is_said COMMAND lanes_tests --gtest_filter=LaneLevel.OfferedLevelIsWithinTheSetting)
  set_tests_properties(lanes.unknown_setting_is_said PROPERTIES LABELS "unit;sanitize" TIMEOUT 60
                       ENVIRONMENT "ASHFLY_LANES=avx-2;${ashfly_test_environment}"
                       PASS_REGULAR_EXPRESSION "ashfly: ASHFLY_LANES=avx-2 ignored: it takes portable, sse2, ssse3 or avx2")
endif()

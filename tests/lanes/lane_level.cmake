# ASHFLY_LANES caps the level the processor offers, read once at start-up.
if(TARGET lanes_tests)
  foreach(level portable sse2)
    add_test(NAME lanes.setting_caps_the_level.${level}
             COMMAND lanes_tests --gtest_filter=LaneLevel.OfferedLevelIsWithinTheSetting)
    set_tests_properties(lanes.setting_caps_the_level.${level} PROPERTIES LABELS "unit;sanitize" TIMEOUT 60
                         ENVIRONMENT "ASHFLY_LANES=${level};${ashfly_test_environment}")
  endforeach()
endif()

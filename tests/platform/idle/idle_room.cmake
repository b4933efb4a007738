# The idle room's unit binary links the room.
if(TARGET platform_idle_tests)
  target_link_libraries(platform_idle_tests PRIVATE ashfly_idle)
endif()

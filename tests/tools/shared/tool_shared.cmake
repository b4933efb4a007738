# The tools' shared parts, in their own unit binary.
if(TARGET tools_shared_tests)
  target_link_libraries(tools_shared_tests PRIVATE ashfly_tool_shared)
endif()

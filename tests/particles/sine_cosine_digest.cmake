# The digest of the animation's rounded sines and cosines, built by the Linux
# and the Windows build alike and compared by scripts/test-windows.sh; not
# part of a build's default targets.
add_executable(sine_cosine_digest EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/sine_cosine_digest.cpp)
target_include_directories(sine_cosine_digest PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(sine_cosine_digest PRIVATE ashfly_particles)
if(WIN32)
  target_link_options(sine_cosine_digest PRIVATE -static)
endif()

# 32-bit Windows with mingw-w64 (Debian: g++-mingw-w64-i686-win32,
# binutils-mingw-w64-i686).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
find_program(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
find_program(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
find_program(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "no mingw-w64 i686 C++ compiler: install g++-mingw-w64-i686-win32")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Removes every file and link that the last `cmake --install` of a build put
# in place, by the list that it wrote (the build's installed_files.txt, each
# file where it was written, DESTDIR included):
#   cmake -DINSTALLED=build/installed_files.txt -P cmake/uninstall.cmake
# which is what `cmake --build build --target uninstall` runs. Directories
# stay: a system prefix's share/man or share/icons hold other programs' files.
if(NOT EXISTS "${INSTALLED}")
  message(FATAL_ERROR "Nothing to uninstall: ${INSTALLED} does not exist (cmake --install writes it).")
endif()
file(STRINGS "${INSTALLED}" installed)
set(left)
set(removed 0)
foreach(path IN LISTS installed)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      continue()
    endif()
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      list(APPEND left "${path}")
    else()
      math(EXPR removed "${removed} + 1")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
if(left)
  list(JOIN left "\n  " left)
  message(FATAL_ERROR "Could not remove (run it with the rights the install had):\n  ${left}")
endif()
message(STATUS "Removed ${removed} files of the install listed in ${INSTALLED}")

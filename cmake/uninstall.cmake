# Removes every file and link that the last `cmake --install` of a build put
# in place, by the list that it wrote (the build's installed_files.txt, each
# file where it was written, DESTDIR included; installed_files.cmake):
#   cmake -DINSTALLED=build/installed_files.txt -P cmake/uninstall.cmake
# which is what `cmake --build build --target uninstall` runs. Directories
# stay: a system prefix's share/man or share/icons hold other programs' files.
include("${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake")
if(NOT EXISTS "${INSTALLED}")
  message(FATAL_ERROR "Nothing to uninstall: ${INSTALLED} does not exist (cmake --install writes it).")
endif()
# Each line is free of list separators, so the lines are a list.
file(STRINGS "${INSTALLED}" lines)
set(left "")
set(removed 0)
foreach(line IN LISTS lines)
  ashfly_line_to_path("${line}" path)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      continue()
    endif()
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      string(APPEND left "\n  ${path}")
    else()
      math(EXPR removed "${removed} + 1")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
if(NOT left STREQUAL "")
  message(FATAL_ERROR "Could not remove (run it with the rights the install had):${left}")
endif()
message(STATUS "Removed ${removed} files of the install listed in ${INSTALLED}")

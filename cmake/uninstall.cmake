# Removes every file and link that one `cmake --install` put in place, by the
# list it wrote (install_manifest.txt, DESTDIR included):
#   cmake -DMANIFEST=build/install_manifest.txt -P cmake/uninstall.cmake
# which is what `cmake --build build --target uninstall` runs. Directories
# stay: a system prefix's share/man or share/icons hold other programs' files.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (cmake --install writes it).")
endif()
file(STRINGS "${MANIFEST}" installed)
set(left)
foreach(path IN LISTS installed)
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      continue()
    endif()
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      list(APPEND left "${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
if(left)
  list(JOIN left "\n  " left)
  message(FATAL_ERROR "Could not remove (run it with the rights the install had):\n  ${left}")
endif()

# The Debian package, made by cpack, looked into, installed into this
# machine with dpkg and removed again. The install half needs root and skips
# without it. It runs alone: it changes /usr under the other tests, and cpack
# first builds the tree's preinstall target, as another test builds in it.
if(TARGET ashfly AND TARGET ashfly-frames)
  add_test(NAME package.debian
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/debian_package_check.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(package.debian PROPERTIES LABELS package TIMEOUT 300 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endif()

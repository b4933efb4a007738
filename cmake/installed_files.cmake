# The list of what the last `cmake --install` of a build wrote, where it
# wrote it (DESTDIR included): the build's installed_files.txt, which the
# uninstall target reads (uninstall.cmake). One path a line, every byte
# outside A-Z, a-z, 0-9 and / . _ + - , = @ ~ : written as %XX, its value in
# hex: so a path holding a newline, a ';' (CMake's list separator), a bracket,
# a backslash or bytes of any encoding reads back as it was, and never as two
# paths.

function(ashfly_path_to_line path out)
  if(path MATCHES "^[A-Za-z0-9/._+,=@~:-]*$")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  string(HEX "${path}" hex)
  string(TOUPPER "${hex}" hex)
  string(LENGTH "${hex}" length)
  set(line "")
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR code "0x${byte}")
    string(ASCII ${code} character)
    if(character MATCHES "^[A-Za-z0-9/._+,=@~:-]$")
      string(APPEND line "${character}")
    else()
      string(APPEND line "%${byte}")
    endif()
    math(EXPR at "${at} + 2")
  endwhile()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# The path a line stands for. %25, the '%' itself, goes last: no other escape
# can then be read out of a '%' that was in the path.
function(ashfly_line_to_path line out)
  string(REGEX MATCHALL "%[0-9A-F][0-9A-F]" escapes "${line}")
  list(REMOVE_DUPLICATES escapes)
  list(REMOVE_ITEM escapes "%25")
  foreach(escape IN LISTS escapes)
    string(SUBSTRING "${escape}" 1 2 byte)
    math(EXPR code "0x${byte}")
    string(ASCII ${code} character)
    string(REPLACE "${escape}" "${character}" line "${line}")
  endforeach()
  string(REPLACE "%25" "%" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Run by the install before anything is copied: from then on the list is
# written again each time the install adds a file to its manifest
# (CMAKE_INSTALL_MANIFEST_FILES, which leaves DESTDIR out), so an install
# that fails part-way still leaves the list of what it copied. A relative
# DESTDIR is taken from where the install runs (as the install itself takes
# it) and listed as absolute paths, which hold wherever the uninstall runs.
# A staging install by cpack (under _CPack_Packages) leaves the list of the
# last real install in place.
# ashfly_destdir is where the install puts what it lists under DESTDIR; the
# install's own rules with code of their own (data/) write there too.
macro(ashfly_list_installed_files list_file)
  set(ashfly_installed_list "${list_file}")
  ashfly_install_destdir(ashfly_destdir)
  ashfly_path_to_line("${ashfly_destdir}" ashfly_destdir_line)
  if(NOT "${ashfly_destdir}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
    variable_watch(CMAKE_INSTALL_MANIFEST_FILES ashfly_write_installed_list)
  endif()
endmacro()

# DESTDIR as file(INSTALL) reads it: backslashes as slashes, a doubled slash
# past the first character as one, and a leading ~ as HOME; relative to
# where the install runs, which an install script's current directory is.
function(ashfly_install_destdir out)
  set(destdir "$ENV{DESTDIR}")
  if(destdir STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\\" "/" destdir "${destdir}")
  string(SUBSTRING "${destdir}" 1 -1 past_first)
  if(past_first MATCHES "//")
    string(REPLACE "//" "/" destdir "${destdir}")
  endif()
  if(destdir MATCHES "^~(/|$)")
    string(SUBSTRING "${destdir}" 1 -1 rest)
    set(destdir "$ENV{HOME}${rest}")
  endif()
  if(NOT IS_ABSOLUTE "${destdir}")
    set(destdir "${CMAKE_CURRENT_BINARY_DIR}/${destdir}")
  endif()
  set(${out} "${destdir}" PARENT_SCOPE)
endfunction()

function(ashfly_write_installed_list variable access)
  if(NOT access STREQUAL "MODIFIED_ACCESS")
    return()
  endif()
  set(entries "${CMAKE_INSTALL_MANIFEST_FILES}")
  # A prefix holding a list separator or a bracket would split the manifest's
  # entries at the wrong places: it stands there as its line while the
  # entries are told apart.
  ashfly_path_to_line("${CMAKE_INSTALL_PREFIX}" prefix_line)
  string(REPLACE "${CMAKE_INSTALL_PREFIX}" "${prefix_line}" entries "${entries}")
  set(lines "")
  foreach(entry IN LISTS entries)
    string(REPLACE "${prefix_line}" "${CMAKE_INSTALL_PREFIX}" path "${entry}")
    ashfly_path_to_line("${path}" line)
    string(APPEND lines "${ashfly_destdir_line}${line}\n")
  endforeach()
  file(WRITE "${ashfly_installed_list}" "${lines}")
endfunction()

# Fails when a file under SOURCE_DIR has a conditional directive (#if,
# #ifdef, #ifndef, #elif, #else and the C++23 forms) outside the platform
# layer: files named *_posix.* and *_windows.* may have them, and so may a
# header's include guard (#ifndef NAME directly followed by #define NAME).
# Logic that differs per system goes into such a pair of files instead.
#
#   cmake -DSOURCE_DIR=<dir> -P no_system_conditionals.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.cc")
list(SORT files)
set(found "")
foreach(path IN LISTS files)
  get_filename_component(name "${path}" NAME)
  file(RELATIVE_PATH shown_path "${SOURCE_DIR}" "${path}")
  if(name MATCHES "_(posix|windows)\\.")
    continue()
  endif()
  # Only the directive lines, in order (a directive line holds no ';').
  file(STRINGS "${path}" directives REGEX "^[ \t]*#")
  set(guard "")
  foreach(line IN LISTS directives)
    if(guard AND line MATCHES "^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)" AND CMAKE_MATCH_1 STREQUAL guard)
      set(guard "")
      continue()
    endif()
    if(guard)
      list(APPEND found "${shown_path}: #ifndef ${guard}")
      set(guard "")
    endif()
    if(line MATCHES "^[ \t]*#[ \t]*ifndef[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*$")
      set(guard "${CMAKE_MATCH_1}")  # an include guard when its #define follows
    elseif(line MATCHES "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|elifdef|elifndef|else)([^A-Za-z0-9_]|$)")
      string(STRIP "${line}" shown)
      list(APPEND found "${shown_path}: ${shown}")
    endif()
  endforeach()
  if(guard)
    list(APPEND found "${shown_path}: #ifndef ${guard}")
  endif()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "conditional directives outside the *_posix/*_windows files:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "no conditional directives in ${count} files outside the platform layer")

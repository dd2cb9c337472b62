# Read by cpack in a cross-build (CPACK_PROJECT_CONFIG_FILE): the Debian
# package's Depends field written out, as dpkg-shlibdeps would give it for
# ox-cli, which needs the C library alone at start and opens libcurl on the
# first request: libc6 of at least the newest GLIBC_ symbol version it binds.
execute_process(COMMAND ${OX_CROSS_OBJDUMP} -T ${OX_PACKAGED_CLI}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OX_CROSS_OBJDUMP} -T ${OX_PACKAGED_CLI} failed")
endif()
string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+(\\.[0-9]+)?" versions "${symbols}")
set(newest 2.0)
foreach(v ${versions})
  string(REPLACE "GLIBC_" "" v ${v})
  if(v VERSION_GREATER newest)
    set(newest ${v})
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest}), libcurl4")

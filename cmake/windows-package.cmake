# The Windows package: `cpack` in a windows-x64 or windows-x86 build directory
# writes ox-cli-<version>-windows-<arch>.zip, a folder of the same name that
# holds ox-cli.exe (stripped) and the licence texts: ox-cli's own notice with
# those of the libraries linked into it (cmake/package/copyright), and the
# MinGW-w64 run-time's (its C run-time start-up code and winpthreads are
# linked into the program), taken from the build machine's package.
if(OX_WINDOWS_ARCH STREQUAL "i686")
  set(OX_WINDOWS_PACKAGE_ARCH x86)
else()
  set(OX_WINDOWS_PACKAGE_ARCH x64)
endif()
# The text files get Windows line ends (CR LF), which every Windows editor
# shows as lines.
function(ox_windows_text_file source name)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/package-text/${name}.new "${text}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/package-text/${name}.new ${CMAKE_BINARY_DIR}/package-text/${name} ONLY_IF_DIFFERENT)
  install(FILES ${CMAKE_BINARY_DIR}/package-text/${name} DESTINATION . COMPONENT ox-cli)
endfunction()
install(TARGETS ox-cli RUNTIME DESTINATION . COMPONENT ox-cli)
ox_windows_text_file(${CMAKE_SOURCE_DIR}/cmake/package/copyright COPYRIGHT.txt)
set(OX_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-common/copyright CACHE FILEPATH
  "Licence texts of the MinGW-w64 run-time")
if(EXISTS ${OX_MINGW_COPYRIGHT})
  ox_windows_text_file(${OX_MINGW_COPYRIGHT} MINGW-W64-RUNTIME.txt)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ox-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ox-cli-${PROJECT_VERSION}-windows-${OX_WINDOWS_PACKAGE_ARCH})
set(CPACK_COMPONENTS_ALL ox-cli)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

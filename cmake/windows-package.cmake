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
install(TARGETS ox-cli RUNTIME DESTINATION . COMPONENT ox-cli)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/copyright DESTINATION . RENAME COPYRIGHT.txt COMPONENT ox-cli)
set(OX_MINGW_COPYRIGHT /usr/share/doc/mingw-w64-common/copyright CACHE FILEPATH
  "Licence texts of the MinGW-w64 run-time")
if(EXISTS ${OX_MINGW_COPYRIGHT})
  install(FILES ${OX_MINGW_COPYRIGHT} DESTINATION . RENAME MINGW-W64-RUNTIME.txt COMPONENT ox-cli)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME ox-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ox-cli-${PROJECT_VERSION}-windows-${OX_WINDOWS_PACKAGE_ARCH})
set(CPACK_COMPONENTS_ALL ox-cli)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)

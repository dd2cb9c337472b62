# Dependencies of the Windows build (included by the root CMakeLists.txt when
# cross-building for Windows, cmake/toolchains/mingw-w64.cmake).
#
#   nlohmann/json  header-only: the build machine's headers
#   RE2            built here from Debian's source package, unpacked by
#                  `scripts/install-deps --windows` into .deps/src/re2
#   zlib           Debian's MinGW-w64 package (libz-mingw-w64-dev), static
#   HTTP           WinHTTP, a system component (no libcurl)
#   GoogleTest     built here from the sources Debian's googletest package
#                  installs (/usr/src/googletest), for the unit tests
#
# Sets OX_RE2_LINK, OX_ZLIB_LINK, OX_WINDOWS_SYSTEM_LIBS and
# OX_WINDOWS_DEFINITIONS.

# nlohmann/json: only its headers, through a folder that holds nothing but
# them (the build machine's /usr/include must not be on a Windows include path).
set(OX_NLOHMANN_INCLUDE "/usr/include/nlohmann" CACHE PATH "nlohmann/json headers of the build machine")
if(NOT EXISTS ${OX_NLOHMANN_INCLUDE}/json.hpp)
  message(FATAL_ERROR "nlohmann/json headers not found in ${OX_NLOHMANN_INCLUDE} (scripts/install-deps)")
endif()
set(OX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${OX_HOST_HEADERS})
if(NOT EXISTS ${OX_HOST_HEADERS}/nlohmann)
  file(CREATE_LINK ${OX_NLOHMANN_INCLUDE} ${OX_HOST_HEADERS}/nlohmann SYMBOLIC)
endif()
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${OX_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# RE2 from source, as a static library of this build.
set(OX_RE2_SOURCE_DIR "${CMAKE_SOURCE_DIR}/.deps/src/re2" CACHE PATH "RE2 sources (scripts/install-deps --windows)")
if(NOT EXISTS ${OX_RE2_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "RE2 sources not found in ${OX_RE2_SOURCE_DIR}: run scripts/install-deps --windows")
endif()
set(RE2_BUILD_TESTING OFF CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "" FORCE)
add_subdirectory(${OX_RE2_SOURCE_DIR} ${CMAKE_BINARY_DIR}/re2 EXCLUDE_FROM_ALL SYSTEM)
set(OX_RE2_LINK re2::re2)

# zlib: the static archive of the MinGW-w64 package.
find_library(OX_ZLIB_ARCHIVE NAMES libz.a REQUIRED)
find_path(OX_ZLIB_INCLUDE zlib.h REQUIRED)
add_library(ox_zlib STATIC IMPORTED)
set_target_properties(ox_zlib PROPERTIES IMPORTED_LOCATION ${OX_ZLIB_ARCHIVE}
  INTERFACE_INCLUDE_DIRECTORIES ${OX_ZLIB_INCLUDE})
set(OX_ZLIB_LINK ox_zlib)

# Windows 7 and later APIs, Unicode (wide-character) forms of the Win32 calls.
set(OX_WINDOWS_DEFINITIONS _WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
# The program imports kernel32 and msvcrt (the toolchain's defaults) and
# ntdll, which every process has loaded already (kernel32 stands on it): the
# owner checks and owner-only access lists of the configuration files, which
# every start needs, call its security functions
# (src/base/owner_only_windows.cpp) rather than advapi32's, so that a start
# loads no DLL beyond those. The DLLs that only requests use (WinHTTP, and
# WS2_32, Secur32 and Crypt32 for the certificate probe) are not linked:
# src/base/http/request_dlls_windows.cpp loads them from the system folder
# on the first request, on x64 and x86 alike, so that the metadata and help
# start without them (as the Linux build opens libcurl on the first
# request). A direct call into one of them therefore does not link, and
# scripts/test-windows checks the import tables of both programs.
set(OX_WINDOWS_SYSTEM_LIBS ntdll)
# The Windows test program calls Winsock itself (its loopback servers), and
# advapi32's security functions, against which it checks the program's.
set(OX_WINDOWS_TEST_LIBS ws2_32 advapi32)

# GoogleTest from Debian's sources, for the unit tests.
if(OX_BUILD_TESTS)
  set(OX_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources (Debian's googletest package)")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${OX_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

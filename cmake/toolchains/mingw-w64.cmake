# Cross-building the Windows program with Debian's MinGW-w64 toolchain (the
# posix-threads variant, whose C++ library has std::thread and std::mutex).
#   cmake -S . -B build-windows-x64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake -DOX_WINDOWS_ARCH=x86_64
# or a windows-x64 / windows-x86 preset. OX_WINDOWS_ARCH is x86_64 (64-bit)
# or i686 (32-bit x86).
set(CMAKE_SYSTEM_NAME Windows)
if(NOT OX_WINDOWS_ARCH)
  set(OX_WINDOWS_ARCH x86_64)
endif()
set(OX_WINDOWS_ARCH ${OX_WINDOWS_ARCH} CACHE STRING "x86_64 or i686")
set(CMAKE_SYSTEM_PROCESSOR ${OX_WINDOWS_ARCH})
set(OX_MINGW_TRIPLE ${OX_WINDOWS_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${OX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${OX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program is linked statically (the C++ run-time, libgcc, winpthreads):
# it needs no DLL beyond those Windows ships.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests run under Wine, through wine-run beside this file. The programs
# the build itself runs (the catalogue compiler, the metadata generator) are
# made for the build machine instead (cmake/EmbedResources.cmake).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)

# Cross-building the Linux program for another processor with Debian's cross
# compilers (g++-<triple>), against a folder of the target's Debian packages
# (scripts/make-sysroot), with the programs the build and the tests run
# started under qemu-user.
#   cmake -S . -B build-linux-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/linux-cross.cmake -DOX_CROSS_ARCH=arm64
# or a linux-aarch64 / linux-s390x / linux-ppc64el preset. OX_CROSS_ARCH is
# the Debian architecture: arm64, s390x or ppc64el.
set(CMAKE_SYSTEM_NAME Linux)
# Configure checks (try_compile) read this file again: they get the same target.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OX_CROSS_ARCH OX_SYSROOT)
if(NOT OX_CROSS_ARCH)
  set(OX_CROSS_ARCH arm64)
endif()
set(OX_CROSS_ARCH ${OX_CROSS_ARCH} CACHE STRING "arm64, s390x or ppc64el")
if(OX_CROSS_ARCH STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(OX_CROSS_TRIPLE aarch64-linux-gnu)
  set(OX_QEMU qemu-aarch64-static)
  set(OX_CROSS_LOADER /lib/ld-linux-aarch64.so.1)
elseif(OX_CROSS_ARCH STREQUAL "s390x")
  set(CMAKE_SYSTEM_PROCESSOR s390x)
  set(OX_CROSS_TRIPLE s390x-linux-gnu)
  set(OX_QEMU qemu-s390x-static)
  set(OX_CROSS_LOADER /lib/ld64.so.1)
elseif(OX_CROSS_ARCH STREQUAL "ppc64el")
  set(CMAKE_SYSTEM_PROCESSOR ppc64le)
  set(OX_CROSS_TRIPLE powerpc64le-linux-gnu)
  set(OX_QEMU qemu-ppc64le-static)
  set(OX_CROSS_LOADER /lib64/ld64.so.2)
else()
  message(FATAL_ERROR "OX_CROSS_ARCH is ${OX_CROSS_ARCH}, not arm64, s390x or ppc64el")
endif()
if(NOT OX_SYSROOT)
  get_filename_component(OX_SYSROOT ${CMAKE_CURRENT_LIST_DIR}/../../.deps/sysroot-${OX_CROSS_ARCH} ABSOLUTE)
endif()
set(OX_SYSROOT ${OX_SYSROOT} CACHE PATH "The target's unpacked packages (scripts/make-sysroot)")

set(CMAKE_CXX_COMPILER ${OX_CROSS_TRIPLE}-g++)

# Libraries, headers and CMake packages from the target's folder, then from
# the cross compiler's own (/usr/<triple>: its C library, libm's archive);
# programs from the build machine.
set(CMAKE_FIND_ROOT_PATH ${OX_SYSROOT} /usr/${OX_CROSS_TRIPLE})
set(CMAKE_LIBRARY_ARCHITECTURE ${OX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the target's .pc files only, their paths inside the folder.
set(ENV{PKG_CONFIG_LIBDIR} "${OX_SYSROOT}/usr/lib/${OX_CROSS_TRIPLE}/pkgconfig:${OX_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${OX_SYSROOT})
set(ENV{PKG_CONFIG_PATH} "")
# The target's headers, as a multiarch system has them (the architecture's
# own folder first), after those the compiler and the build name.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${OX_SYSROOT}/usr/include/${OX_CROSS_TRIPLE} ${OX_SYSROOT}/usr/include)
# The target's shared libraries need their own dependencies at link time.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,-rpath-link,${OX_SYSROOT}/usr/lib/${OX_CROSS_TRIPLE} -Wl,-rpath-link,${OX_SYSROOT}/lib/${OX_CROSS_TRIPLE}")

# The tests (and gtest's test discovery) run under qemu-user with the
# target's libraries (binfmt_misc is not needed).
find_program(OX_QEMU_PROGRAM ${OX_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OX_QEMU_PROGRAM} -L ${OX_SYSROOT})

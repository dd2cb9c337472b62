# Embeds the message catalogues into oxcore.
#
# Every resources/i18n/plugin/*.all.json and resources/i18n/sdk/*.all.json is
# written by the catalogue compiler (tools/catalogue_compiler) into one
# generated C++ source per module (plug-in and SDK): each file's bytes, and
# the file compiled for the catalogue store. A changed catalogue regenerates
# its module's source; an added or removed catalogue re-runs the configure
# step (the globs below are CONFIGURE_DEPENDS). A catalogue that does not
# read fails the build.
#
# Sets OX_EMBEDDED_SOURCES, which the root CMakeLists.txt adds to oxcore.

# The compiler reads catalogues with the program's catalogue reader, which
# reads through nlohmann's JSON parser (header-only).
set(OX_CATALOGUE_COMPILER_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/catalogue_compiler/main.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/catalogue_reader.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/compiled_catalogue.cpp)
if(CMAKE_CROSSCOMPILING)
  # It runs during the build, so a cross-build (Windows) makes it for the
  # build machine, with the build machine's own C++ compiler and JSON headers.
  find_program(OX_BUILD_MACHINE_CXX NAMES c++ g++ clang++ REQUIRED)
  file(GLOB OX_CATALOGUE_COMPILER_HEADERS ${CMAKE_SOURCE_DIR}/src/sdk/i18n/*.h ${CMAKE_SOURCE_DIR}/src/base/*.h ${CMAKE_SOURCE_DIR}/tools/common/*.h)
  set(OX_CATALOGUE_COMPILER ${CMAKE_BINARY_DIR}/build-machine/ox_catalogue_compiler)
  add_custom_command(
    OUTPUT ${OX_CATALOGUE_COMPILER}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-machine
    COMMAND ${OX_BUILD_MACHINE_CXX} -std=c++20 -O1 -I${CMAKE_SOURCE_DIR}/src -o ${OX_CATALOGUE_COMPILER}
            ${OX_CATALOGUE_COMPILER_SOURCES}
    DEPENDS ${OX_CATALOGUE_COMPILER_SOURCES} ${OX_CATALOGUE_COMPILER_HEADERS}
    COMMENT "Building the catalogue compiler for the build machine"
    VERBATIM)
  add_custom_target(ox_catalogue_compiler DEPENDS ${OX_CATALOGUE_COMPILER})
else()
  add_executable(ox_catalogue_compiler ${OX_CATALOGUE_COMPILER_SOURCES})
  target_include_directories(ox_catalogue_compiler PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(ox_catalogue_compiler PRIVATE nlohmann_json::nlohmann_json ox_warnings)
  set(OX_CATALOGUE_COMPILER ox_catalogue_compiler)
endif()

set(OX_EMBED_OUT_DIR ${CMAKE_BINARY_DIR}/generated/resources)
file(MAKE_DIRECTORY ${OX_EMBED_OUT_DIR})
set(OX_EMBEDDED_SOURCES "")

# ox_embed_catalogues(<module> <namespace> <resource prefix> <source dir>)
function(ox_embed_catalogues module namespace prefix dir)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.all.json)
  list(SORT files)
  set(out ${OX_EMBED_OUT_DIR}/${module}_assets.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${OX_CATALOGUE_COMPILER} ${namespace} ${prefix} ${out} ${files}
    DEPENDS ${files} ${OX_CATALOGUE_COMPILER}
    COMMENT "Compiling the ${module} message catalogues"
    VERBATIM)
  set(OX_EMBEDDED_SOURCES ${OX_EMBEDDED_SOURCES} ${out} PARENT_SCOPE)
endfunction()

ox_embed_catalogues(plugin "plugin::resources" "plugin/i18n/resources"
                    ${CMAKE_SOURCE_DIR}/resources/i18n/plugin)
ox_embed_catalogues(sdk "sdk::resources" "i18n/resources"
                    ${CMAKE_SOURCE_DIR}/resources/i18n/sdk)

# The metadata document of each locale, made at build time.
#
# tools/metadata_generator encodes the plug-in's metadata record once for
# every plug-in catalogue (resources/i18n/plugin/<locale>.all.json), as the
# program does at start-up with its T bound to that locale, and writes the
# documents as a generated source (plugin::metadata::PrecomputedDocuments)
# that oxcore compiles; SendMetadata writes the start-up locale's as it
# stands. The generator is built from the catalogue's own sources
# (OX_METADATA_GENERATOR_SOURCES: the command table's records, the
# translation and the encoder, not the command run) and the embedded
# catalogues, so a changed catalogue, command or encoder makes the documents
# anew. Cross-builds make it for the build machine, as the catalogue compiler
# (cmake/EmbedResources.cmake): the documents are the same bytes on every
# system, which tests/unit/plugin/precomputed_metadata_test.cpp checks on the
# target (under qemu-user or Wine) against its own encoder.
#
# Needs OX_EMBEDDED_SOURCES (the generated catalogue sources) and appends the
# documents' source to it.

set(OX_METADATA_GENERATOR_SOURCES
  ${CMAKE_SOURCE_DIR}/tools/metadata_generator/main.cpp
  ${CMAKE_SOURCE_DIR}/tools/metadata_generator/command_table.cpp
  ${CMAKE_SOURCE_DIR}/src/plugin/metadata/catalogue.cpp
  ${CMAKE_SOURCE_DIR}/src/plugin/metadata/record.cpp
  ${CMAKE_SOURCE_DIR}/src/plugin/i18n/i18n.cpp
  ${CMAKE_SOURCE_DIR}/src/plugin/resources/resources.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/plugin/metadata.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/bundle.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/catalogue_reader.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/compiled_catalogue.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/i18n.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/language.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/resources/embedded.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/resources/resources.cpp
  ${CMAKE_SOURCE_DIR}/src/base/cli/command.cpp
  ${CMAKE_SOURCE_DIR}/src/base/display_width.cpp
  ${CMAKE_SOURCE_DIR}/src/base/format.cpp
  ${CMAKE_SOURCE_DIR}/src/base/json_writer.cpp
  ${CMAKE_SOURCE_DIR}/src/base/text_template.cpp
  ${CMAKE_SOURCE_DIR}/src/base/utf8.cpp
  # The build machine's own forms (it is a Linux machine).
  ${CMAKE_SOURCE_DIR}/src/base/display_width_posix.cpp
  ${CMAKE_SOURCE_DIR}/src/base/system_posix.cpp)
set(OX_METADATA_ASSETS ${OX_EMBEDDED_SOURCES})
list(FILTER OX_METADATA_ASSETS INCLUDE REGEX "/(plugin|sdk)_assets\\.cpp$")

if(CMAKE_CROSSCOMPILING)
  # Unoptimised (it runs once, for a few milliseconds), one compiler run per
  # file, so that the files build side by side and through the compiler
  # launcher (ccache) when the build has one; the compiler's dependency
  # files make the generator anew when a header it reads changes.
  set(launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
  if(NOT launcher AND DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
    set(launcher $ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  set(dir ${CMAKE_BINARY_DIR}/build-machine/metadata_generator)
  file(MAKE_DIRECTORY ${dir})
  set(objects "")
  foreach(source ${OX_METADATA_GENERATOR_SOURCES} ${OX_METADATA_ASSETS})
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${source})
    if(name MATCHES "^\\.\\./")
      file(RELATIVE_PATH name ${CMAKE_BINARY_DIR} ${source})
    endif()
    string(REGEX REPLACE "[/.]" "_" name ${name})
    set(object ${dir}/${name}.o)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${launcher} ${OX_BUILD_MACHINE_CXX} -std=c++20 -O0 -I${CMAKE_SOURCE_DIR}/src -MD -MF ${object}.d
              -c ${source} -o ${object}
      DEPENDS ${source}
      DEPFILE ${object}.d
      COMMENT "Building ${name} of the metadata generator for the build machine"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(OX_METADATA_GENERATOR ${CMAKE_BINARY_DIR}/build-machine/ox_metadata_generator)
  add_custom_command(
    OUTPUT ${OX_METADATA_GENERATOR}
    COMMAND ${OX_BUILD_MACHINE_CXX} -o ${OX_METADATA_GENERATOR} ${objects} -lz
    DEPENDS ${objects}
    COMMENT "Linking the metadata generator for the build machine"
    VERBATIM)
  add_custom_target(ox_metadata_generator DEPENDS ${OX_METADATA_GENERATOR})
else()
  add_executable(ox_metadata_generator ${OX_METADATA_GENERATOR_SOURCES} ${OX_METADATA_ASSETS})
  target_include_directories(ox_metadata_generator PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(ox_metadata_generator PRIVATE nlohmann_json::nlohmann_json ${OX_ZLIB_LINK}
    Threads::Threads ox_warnings)
  # Built for compile speed, like the test code: it runs once per build.
  target_compile_options(ox_metadata_generator PRIVATE -O0 -g0)
  ox_unity(ox_metadata_generator)
  set(OX_METADATA_GENERATOR ox_metadata_generator)
endif()

file(GLOB OX_PLUGIN_CATALOGUES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/i18n/plugin/*.all.json)
set(OX_METADATA_LOCALES "")
foreach(file ${OX_PLUGIN_CATALOGUES})
  get_filename_component(name ${file} NAME)
  string(REGEX REPLACE "\\.all\\.json$" "" locale ${name})
  list(APPEND OX_METADATA_LOCALES ${locale})
endforeach()
list(SORT OX_METADATA_LOCALES)

set(OX_METADATA_DOCUMENTS ${CMAKE_BINARY_DIR}/generated/metadata/metadata_documents.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/metadata)
add_custom_command(
  OUTPUT ${OX_METADATA_DOCUMENTS}
  COMMAND ${OX_METADATA_GENERATOR} ${OX_METADATA_DOCUMENTS} ${OX_METADATA_LOCALES}
  DEPENDS ${OX_METADATA_GENERATOR}
  COMMENT "Encoding the metadata document of each locale"
  VERBATIM)
list(APPEND OX_EMBEDDED_SOURCES ${OX_METADATA_DOCUMENTS})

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

# The compiler reads catalogues with the program's own reader.
add_executable(ox_catalogue_compiler
  ${CMAKE_SOURCE_DIR}/tools/catalogue_compiler/main.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/catalogue_reader.cpp
  ${CMAKE_SOURCE_DIR}/src/sdk/i18n/compiled_catalogue.cpp
  ${CMAKE_SOURCE_DIR}/src/base/utf8.cpp)
target_include_directories(ox_catalogue_compiler PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(ox_catalogue_compiler PRIVATE nlohmann_json::nlohmann_json ox_warnings)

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
    COMMAND ox_catalogue_compiler ${namespace} ${prefix} ${out} ${files}
    DEPENDS ${files} ox_catalogue_compiler
    COMMENT "Compiling the ${module} message catalogues"
    VERBATIM)
  set(OX_EMBEDDED_SOURCES ${OX_EMBEDDED_SOURCES} ${out} PARENT_SCOPE)
endfunction()

ox_embed_catalogues(plugin "plugin::resources" "plugin/i18n/resources"
                    ${CMAKE_SOURCE_DIR}/resources/i18n/plugin)
ox_embed_catalogues(sdk "sdk::resources" "i18n/resources"
                    ${CMAKE_SOURCE_DIR}/resources/i18n/sdk)

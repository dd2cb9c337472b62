# Embeds the message catalogues into oxcore.
#
# Every resources/i18n/plugin/*.all.json and resources/i18n/sdk/*.all.json is
# written as a byte table into one generated C++ source per module (plug-in
# and SDK). A changed catalogue
# regenerates its module's source; an added or removed catalogue re-runs the
# configure step (the globs below are CONFIGURE_DEPENDS).
#
# Sets OX_EMBEDDED_SOURCES, which the root CMakeLists.txt adds to oxcore.

set(OX_EMBED_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/EmbedResourcesGenerate.cmake)
set(OX_EMBED_OUT_DIR ${CMAKE_BINARY_DIR}/generated/resources)
set(OX_EMBEDDED_SOURCES "")

# ox_embed_catalogues(<module> <namespace> <resource prefix> <source dir>)
function(ox_embed_catalogues module namespace prefix dir)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.all.json)
  list(SORT files)
  set(out ${OX_EMBED_OUT_DIR}/${module}_assets.cpp)
  string(REPLACE ";" "|" files_arg "${files}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND}
            "-DOX_NAMESPACE=${namespace}"
            "-DOX_PREFIX=${prefix}"
            "-DOX_FILES=${files_arg}"
            "-DOX_OUTPUT=${out}"
            -P ${OX_EMBED_GENERATOR}
    DEPENDS ${files} ${OX_EMBED_GENERATOR}
    COMMENT "Embedding ${module} message catalogues"
    VERBATIM)
  set(OX_EMBEDDED_SOURCES ${OX_EMBEDDED_SOURCES} ${out} PARENT_SCOPE)
endfunction()

ox_embed_catalogues(plugin "plugin::resources" "plugin/i18n/resources"
                    ${CMAKE_SOURCE_DIR}/resources/i18n/plugin)
ox_embed_catalogues(sdk "sdk::resources" "i18n/resources"
                    ${CMAKE_SOURCE_DIR}/resources/i18n/sdk)

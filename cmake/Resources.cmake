# The rules that fill the resource folder from content/ (packdata) and assets/manifest.json (artgen). Each data
# file is packed on its own; artgen remakes only the entries that changed. Included from tools/CMakeLists.txt.

set(VORLUNE_CONTENT_DIR "${PROJECT_SOURCE_DIR}/content")
set(VORLUNE_ASSETS_DIR "${PROJECT_SOURCE_DIR}/assets")
set(VORLUNE_MANIFEST "${VORLUNE_ASSETS_DIR}/manifest.json")

file(STRINGS "${VORLUNE_PLAIN_LIST}" plain_lines)
set(plain_files "")
foreach(line IN LISTS plain_lines)
    string(STRIP "${line}" line)
    if(line AND NOT line MATCHES "^#")
        list(APPEND plain_files "${line}")
    endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VORLUNE_PLAIN_LIST}")

# Data files: content/<path>.json -> res/<path>.json, enciphered unless listed as plain.
file(GLOB_RECURSE content_files CONFIGURE_DEPENDS RELATIVE "${VORLUNE_CONTENT_DIR}" "${VORLUNE_CONTENT_DIR}/*.json")
set(data_outputs "")
foreach(rel IN LISTS content_files)
    set(flag "")
    if(rel IN_LIST plain_files)
        set(flag "--plain")
    endif()
    add_custom_command(OUTPUT "${VORLUNE_RES_DIR}/${rel}"
        COMMAND packdata ${flag} "${VORLUNE_CONTENT_DIR}/${rel}" "${VORLUNE_RES_DIR}/${rel}"
        DEPENDS "${VORLUNE_CONTENT_DIR}/${rel}" packdata
        COMMENT "Packing ${rel}" VERBATIM)
    list(APPEND data_outputs "${VORLUNE_RES_DIR}/${rel}")
endforeach()

# A data file that left content/ leaves res/ too (the glob above reconfigures when one goes).
file(GLOB_RECURSE packed_files RELATIVE "${VORLUNE_RES_DIR}"
    "${VORLUNE_RES_DIR}/initData/*.json" "${VORLUNE_RES_DIR}/GenGalaxy/*.json")
foreach(rel IN LISTS packed_files)
    if(NOT rel IN_LIST content_files)
        file(REMOVE "${VORLUNE_RES_DIR}/${rel}")
    endif()
endforeach()

# The files artgen makes, read from the manifest so the build knows them (and remakes one that was deleted).
# Keep in step with artgen/Manifest.cpp. A manifest that does not parse is reported by artgen itself.
set(art_outputs "")
if(EXISTS "${VORLUNE_MANIFEST}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VORLUNE_MANIFEST}")
    file(READ "${VORLUNE_MANIFEST}" manifest)
    foreach(section IN ITEMS images sounds files skeletons)
        string(JSON count ERROR_VARIABLE err LENGTH "${manifest}" ${section})
        if(err)
            continue()
        endif()
        if(count EQUAL 0)
            continue()
        endif()
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON path ERROR_VARIABLE err GET "${manifest}" ${section} ${i} path)
            if(err OR path MATCHES "\\.\\.")
                continue()
            endif()
            if(section STREQUAL "sounds")
                string(JSON music ERROR_VARIABLE err GET "${manifest}" ${section} ${i} music)
                set(android_ext ".ogg")
                if(NOT err AND music)
                    set(android_ext ".mp3")
                endif()
                list(APPEND art_outputs "${VORLUNE_RES_DIR}/GameResources/sounds_android/${path}${android_ext}"
                                        "${VORLUNE_RES_DIR}/GameResources/sounds_ios/${path}.mp3")
            elseif(section STREQUAL "skeletons")
                # The skeleton JSON, its atlas and its page image, named after it.
                string(REGEX REPLACE "\\.json$" "" stem "${path}")
                list(APPEND art_outputs "${VORLUNE_RES_DIR}/${path}" "${VORLUNE_RES_DIR}/${stem}.atlas"
                                        "${VORLUNE_RES_DIR}/${stem}.png")
            else()
                list(APPEND art_outputs "${VORLUNE_RES_DIR}/${path}")
                string(JSON x2 ERROR_VARIABLE err GET "${manifest}" ${section} ${i} x2)
                if(section STREQUAL "images" AND NOT err AND x2)
                    string(REGEX REPLACE "\\.png$" "@2x.png" doubled "${path}")
                    list(APPEND art_outputs "${VORLUNE_RES_DIR}/${doubled}")
                endif()
            endif()
        endforeach()
    endforeach()
endif()

file(GLOB_RECURSE asset_sources CONFIGURE_DEPENDS "${VORLUNE_ASSETS_DIR}/*")
set(art_stamps "${CMAKE_BINARY_DIR}/artgen/stamps.json")
add_custom_command(OUTPUT "${art_stamps}"
    BYPRODUCTS ${art_outputs}
    COMMAND artgen --manifest "${VORLUNE_MANIFEST}" --assets "${VORLUNE_ASSETS_DIR}" --out "${VORLUNE_RES_DIR}"
            --stamps "${art_stamps}" -j 6
    DEPENDS artgen ${asset_sources}
    COMMENT "Making placeholder art and sounds" VERBATIM)

add_custom_target(vorlune_resource_files ALL DEPENDS ${data_outputs} "${art_stamps}")
add_dependencies(resources vorlune_resource_files)

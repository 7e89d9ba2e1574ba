# Shared settings for every target of the project.

set(VORLUNE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# vorlune_defaults(target [NOSAN]): warnings, and the sanitizers unless NOSAN (build-time tools run unsanitized).
function(vorlune_defaults target)
    cmake_parse_arguments(ARG "NOSAN" "" "" ${ARGN})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VORLUNE_WERROR)
        target_compile_options(${target} PRIVATE -Werror -Wno-error=maybe-uninitialized -Wno-error=array-bounds
                                                 -Wno-error=stringop-overflow)
    endif()
    if(VORLUNE_SANITIZE AND NOT ARG_NOSAN)
        target_compile_options(${target} PRIVATE ${VORLUNE_SANITIZER_FLAGS})
        target_link_options(${target} PUBLIC ${VORLUNE_SANITIZER_FLAGS})
    endif()
endfunction()

# vorlune_glob(out_var NAME name [PATTERNS globs...] [RECURSE globs...] [EXCLUDE regex]): globbed sources (PATTERNS
# in one folder, RECURSE below it too), with an empty placeholder when a library has no sources yet, so a folder
# can start empty.
function(vorlune_glob out_var)
    cmake_parse_arguments(ARG "" "EXCLUDE;NAME" "PATTERNS;RECURSE" ${ARGN})
    set(files "")
    if(ARG_PATTERNS)
        file(GLOB files CONFIGURE_DEPENDS ${ARG_PATTERNS})
    endif()
    if(ARG_RECURSE)
        file(GLOB_RECURSE deeper CONFIGURE_DEPENDS ${ARG_RECURSE})
        list(APPEND files ${deeper})
    endif()
    if(ARG_EXCLUDE)
        list(FILTER files EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(NOT files)
        set(placeholder "${CMAKE_BINARY_DIR}/placeholders/${ARG_NAME}_empty.cpp")
        file(WRITE "${placeholder}" "// no sources yet\n")
        set(files "${placeholder}")
    endif()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

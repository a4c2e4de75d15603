# JUCE and the fonts live in the project's cache (scripts/setup.sh fills it).
if(DEFINED ENV{TAMBRILO_CACHE})
    set(_cache "$ENV{TAMBRILO_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_cache "$ENV{XDG_CACHE_HOME}/tambrilo")
else()
    set(_cache "$ENV{HOME}/.cache/tambrilo")
endif()

# The cached JUCE tree carries our patches, so its folder name holds their hash
# (scripts/common.sh computes the same one).
# The hash is of the raw bytes: patches of CRLF files keep their carriage returns, which
# reading them as CMake strings would drop.
file(GLOB _juce_patches "${CMAKE_SOURCE_DIR}/scripts/juce-patches/*.patch")
list(SORT _juce_patches)
set(_patch_joined "${CMAKE_BINARY_DIR}/juce-patches.joined")
file(WRITE "${_patch_joined}" "")
if(_juce_patches)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E cat ${_juce_patches} OUTPUT_FILE "${_patch_joined}")
endif()
file(SHA1 "${_patch_joined}" _patch_hash)
string(SUBSTRING "${_patch_hash}" 0 10 _patch_hash)
set(TAMBRILO_JUCE_DIR "${_cache}/juce-8.0.6+ds-2-${_patch_hash}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_juce_patches})

if(NOT EXISTS "${TAMBRILO_JUCE_DIR}/.complete")
    message(FATAL_ERROR "JUCE not found; run scripts/setup.sh first (or set TAMBRILO_JUCE_DIR)")
endif()

set(TAMBRILO_FONT_DIR "${_cache}/fonts-5.3.0" CACHE PATH "Folder with the TrueType fonts")
if(NOT EXISTS "${TAMBRILO_FONT_DIR}/MontserratBold.ttf")
    message(FATAL_ERROR "Fonts not found in ${TAMBRILO_FONT_DIR}; run scripts/setup.sh first")
endif()

# JUCE configures its juceaide helper in a build folder of its own, which remembers the tree it was
# made from and refuses any other: once our patches change, that folder is made again.
set(_juceaide_cache "${CMAKE_BINARY_DIR}/juce/tools/CMakeCache.txt")
if(EXISTS "${_juceaide_cache}")
    file(STRINGS "${_juceaide_cache}" _juceaide_home REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
    if(NOT _juceaide_home STREQUAL "CMAKE_HOME_DIRECTORY:INTERNAL=${TAMBRILO_JUCE_DIR}")
        file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce/tools")
    endif()
endif()

add_subdirectory("${TAMBRILO_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

find_package(GTest REQUIRED)
find_package(benchmark QUIET)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

# Sanitizer builds of the tests: "address;undefined" or "thread".
set(TAMBRILO_SANITIZERS "" CACHE STRING "Sanitizers for the test builds")
if(TAMBRILO_SANITIZERS)
    list(JOIN TAMBRILO_SANITIZERS "," _sanitizers)
    add_compile_options(-fsanitize=${_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_sanitizers})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/cmake/sanitizer-ignorelist.txt)
    endif()
endif()

# Coverage for libFuzzer in every target; only the fuzzer itself links its main.
if(TAMBRILO_BUILD_FUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The DSP tests for NaN and infinity; fast-math would remove those tests.
add_compile_options(-fno-fast-math)
# Every multiply and add rounds on its own, also where the target has FMA: the optimised chain and
# the clipper's vector tanh are bit-identical to their plain counterparts only that way.
add_compile_options(-ffp-contract=off)

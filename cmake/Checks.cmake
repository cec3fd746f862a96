# Instrumented builds for the checks that do not run in the normal build: libFuzzer targets and
# ThreadSanitizer. Each wants a build folder of its own; the flags apply to every target, JUCE
# included, so that the instrumentation sees the whole program.
include_guard(GLOBAL)

option(KARUN_FUZZ "Build the libFuzzer targets (clang only)" OFF)
option(KARUN_TSAN "Build with ThreadSanitizer" OFF)

if(KARUN_TSAN AND (KARUN_SANITIZE OR KARUN_FUZZ))
    message(FATAL_ERROR "KARUN_TSAN cannot be combined with KARUN_SANITIZE or KARUN_FUZZ")
endif()

if(KARUN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KARUN_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Coverage hooks everywhere; only the fuzz executables link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()

if(KARUN_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
endif()

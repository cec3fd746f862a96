# Fuzz targets: the same entry points build into libFuzzer executables (KARUN_FUZZ builds only)
# and into a plain replay driver that every build runs over the seed corpus and the inputs that
# ever failed.

set(KARUN_FUZZ_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz)
set(KARUN_FUZZ_TARGETS state_blob preset_file bank_file value_attributes)
set(KARUN_FUZZ_ENTRY_state_blob stateBlob)
set(KARUN_FUZZ_ENTRY_preset_file presetFile)
set(KARUN_FUZZ_ENTRY_bank_file bankFile)
set(KARUN_FUZZ_ENTRY_value_attributes valueAttributes)

add_library(karun_fuzz_targets STATIC ${KARUN_FUZZ_DIR}/FuzzTargets.cpp)
target_link_libraries(karun_fuzz_targets PUBLIC karun_test_support_juce PRIVATE karun_test_warnings)

add_executable(karun_fuzz_replay ${KARUN_FUZZ_DIR}/ReplayMain.cpp)
target_link_libraries(karun_fuzz_replay PRIVATE karun_fuzz_targets karun_test_warnings)
set_target_properties(karun_fuzz_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

foreach(target IN LISTS KARUN_FUZZ_TARGETS)
    add_test(NAME fuzz_replay_${target}
             COMMAND karun_fuzz_replay ${target} ${KARUN_FUZZ_DIR}/corpus/${target}
                     ${KARUN_FUZZ_DIR}/regressions/${target})
endforeach()

# Inputs too large or too regular for the fuzzer to find: deep nesting, entities, huge files.
add_executable(karun_fuzz_tests ${KARUN_FUZZ_DIR}/test_hostile_input.cpp)
target_compile_definitions(karun_fuzz_tests PRIVATE KARUN_FUZZ_CORPUS_DIR="${KARUN_FUZZ_DIR}/corpus")
target_link_libraries(karun_fuzz_tests PRIVATE karun_fuzz_targets GTest::gtest GTest::gtest_main
                                               karun_test_warnings)
set_target_properties(karun_fuzz_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
gtest_discover_tests(karun_fuzz_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "fuzz." NO_PRETTY_VALUES)

if(KARUN_FUZZ)
    foreach(target IN LISTS KARUN_FUZZ_TARGETS)
        add_executable(karun_fuzz_${target} ${KARUN_FUZZ_DIR}/FuzzMain.cpp)
        target_compile_definitions(karun_fuzz_${target} PRIVATE KARUN_FUZZ_ENTRY=${KARUN_FUZZ_ENTRY_${target}})
        target_link_libraries(karun_fuzz_${target} PRIVATE karun_fuzz_targets)
        target_link_options(karun_fuzz_${target} PRIVATE -fsanitize=fuzzer)
        set_target_properties(karun_fuzz_${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    endforeach()
endif()

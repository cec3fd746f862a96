# The soak run (a program; `make soak MINUTES=N`, two minutes of audio in the test suite) and
# the bank-save kill test.
add_executable(karun_soak ${CMAKE_SOURCE_DIR}/tests/soak/Soak.cpp)
target_link_libraries(karun_soak PRIVATE karun_test_support_juce karun_test_warnings ${CMAKE_DL_LIBS})
set_target_properties(karun_soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# Sanitizer builds run slower and count neither allocations nor locks: a shorter run suffices.
if(KARUN_SANITIZE OR KARUN_TSAN OR KARUN_FUZZ)
    set(KARUN_SOAK_TEST_MINUTES 0.25)
else()
    set(KARUN_SOAK_TEST_MINUTES 2)
endif()
add_test(NAME soak_processor COMMAND karun_soak --minutes ${KARUN_SOAK_TEST_MINUTES})
set_tests_properties(soak_processor PROPERTIES TIMEOUT 900)

add_executable(karun_bank_safety_tests ${CMAKE_SOURCE_DIR}/tests/soak/test_bank_save_kill.cpp)
target_link_libraries(karun_bank_safety_tests PRIVATE karun_test_support_juce GTest::gtest GTest::gtest_main
                                                      karun_test_warnings)
set_target_properties(karun_bank_safety_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
gtest_discover_tests(karun_bank_safety_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "soak."
                     NO_PRETTY_VALUES)

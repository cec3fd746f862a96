# The thread stress test runs in every build (a few seconds; deadlocks and crashes) and is the
# whole point of the KARUN_TSAN build (data races).
add_executable(karun_stress_tests ${CMAKE_SOURCE_DIR}/tests/stress/test_stress.cpp)
target_link_libraries(karun_stress_tests PRIVATE karun_test_support_juce GTest::gtest GTest::gtest_main karun_test_warnings)
set_target_properties(karun_stress_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
gtest_discover_tests(karun_stress_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "stress."
                     NO_PRETTY_VALUES)

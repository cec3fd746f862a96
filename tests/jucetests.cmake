# The test support that needs the JUCE shared code.
add_library(karun_test_support_juce INTERFACE)
target_link_libraries(karun_test_support_juce INTERFACE karun_test_support karun_shared)

# Tests that link the JUCE shared code (the real processor, presets and editor).
karun_add_test_dir(karun_processor_tests processor karun_test_support_juce karun_allocation_counter)
# The standalone app's JACK MIDI buffer, which needs no server.
target_sources(karun_processor_tests PRIVATE ${CMAKE_SOURCE_DIR}/standalone/CycleMidi.cpp)
karun_add_test_dir(karun_preset_tests presets karun_test_support_juce)
karun_add_test_dir(karun_ui_tests ui karun_test_support_juce)
karun_add_test_dir(karun_tool_tests tools karun_test_support_juce karun_tool_args karun_render_batch)
if(TARGET karun_tool_tests)
    add_dependencies(karun_tool_tests karun-render)
    target_compile_definitions(karun_tool_tests PRIVATE KARUN_RENDER_PATH="$<TARGET_FILE:karun-render>")
endif()
if(TARGET karun_tool_tests AND TARGET karun-match)
    add_dependencies(karun_tool_tests karun-match)
    target_compile_definitions(karun_tool_tests PRIVATE KARUN_MATCH_PATH="$<TARGET_FILE:karun-match>")
endif()

# The LV2 bundle as a host reads and runs it (lilv, headless); links no JUCE of its own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
karun_add_test_dir(karun_lv2_tests lv2 karun_model PkgConfig::LILV)
if(TARGET karun_lv2_tests)
    add_dependencies(karun_lv2_tests KARUN_LV2)
    target_compile_definitions(karun_lv2_tests PRIVATE KARUN_LV2_DIR="$<TARGET_FILE_DIR:KARUN_LV2>/.."
                                                       KARUN_LV2_URI="${KARUN_LV2_URI}"
                                                       KARUN_AUTHOR="${KARUN_AUTHOR}"
                                                       KARUN_MAILBOX="${KARUN_MAILBOX}"
                                                       KARUN_HOMEPAGE="${KARUN_HOMEPAGE}")
endif()

# Validator, standalone smoke, fuzz replays, stress, soak and bank-safety checks.
include(${CMAKE_SOURCE_DIR}/tests/conformance.cmake)

# The built VST3 bundle through JUCE's own VST3 hosting, as a host loads and drives it.
juce_add_console_app(karun_vst3_tests PRODUCT_NAME "karun_vst3_tests")
file(GLOB KARUN_VST3_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/vst3/*.cpp)
target_sources(karun_vst3_tests PRIVATE ${KARUN_VST3_TEST_SOURCES})
target_compile_definitions(karun_vst3_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=0 JUCE_MODAL_LOOPS_PERMITTED=1 JUCE_USE_CURL=0 JUCE_WEB_BROWSER=0
    KARUN_VST3_BINARY_DIR="$<TARGET_FILE_DIR:KARUN_VST3>")
target_link_libraries(karun_vst3_tests PRIVATE
    juce::juce_audio_processors karun_test_support GTest::gtest GTest::gtest_main
    juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
set_target_properties(karun_vst3_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(karun_vst3_tests KARUN_VST3)
gtest_discover_tests(karun_vst3_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "vst3." NO_PRETTY_VALUES)

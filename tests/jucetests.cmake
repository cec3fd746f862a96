# The test support that needs the JUCE shared code.
add_library(karun_test_support_juce INTERFACE)
target_link_libraries(karun_test_support_juce INTERFACE karun_test_support karun_shared)

# Tests that link the JUCE shared code (the real processor, presets and editor).
karun_add_test_dir(karun_processor_tests processor karun_test_support_juce karun_allocation_counter)
# The standalone app's JACK MIDI buffer, which needs no server.
target_sources(karun_processor_tests PRIVATE ${CMAKE_SOURCE_DIR}/standalone/CycleMidi.cpp)
karun_add_test_dir(karun_preset_tests presets karun_test_support_juce)
karun_add_test_dir(karun_ui_tests ui karun_test_support_juce)
karun_add_test_dir(karun_tool_tests tools karun_test_support_juce karun_tool_args)
if(TARGET karun_tool_tests)
    add_dependencies(karun_tool_tests karun-render)
    target_compile_definitions(karun_tool_tests PRIVATE KARUN_RENDER_PATH="$<TARGET_FILE:karun-render>")
endif()

# The LV2 bundle as a host reads and runs it (lilv, headless); links no JUCE of its own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
karun_add_test_dir(karun_lv2_tests lv2 karun_model PkgConfig::LILV)
if(TARGET karun_lv2_tests)
    add_dependencies(karun_lv2_tests KARUN_LV2)
    target_compile_definitions(karun_lv2_tests PRIVATE KARUN_LV2_DIR="$<TARGET_FILE_DIR:KARUN_LV2>/.."
                                                       KARUN_LV2_URI="${KARUN_LV2_URI}")
endif()

# Validator, standalone smoke, fuzz replays, stress, soak and bank-safety checks.
include(${CMAKE_SOURCE_DIR}/tests/conformance.cmake)

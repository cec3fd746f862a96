# Tests that link the JUCE shared code (the real processor, presets and editor).
karun_add_test_dir(karun_processor_tests processor karun_shared karun_allocation_counter)
karun_add_test_dir(karun_preset_tests presets karun_shared)
karun_add_test_dir(karun_ui_tests ui karun_shared)
karun_add_test_dir(karun_tool_tests tools karun_shared)
if(TARGET karun_tool_tests)
    add_dependencies(karun_tool_tests karun-render)
    target_compile_definitions(karun_tool_tests PRIVATE KARUN_RENDER_PATH="$<TARGET_FILE:karun-render>")
endif()

# Validator, standalone smoke, fuzz replays, stress, soak and bank-safety checks.
include(${CMAKE_SOURCE_DIR}/tests/conformance.cmake)

# Tests that link the JUCE shared code (the real processor, presets and editor).
karun_add_test_dir(karun_processor_tests processor karun_shared)
karun_add_test_dir(karun_preset_tests presets karun_shared)
karun_add_test_dir(karun_ui_tests ui karun_shared)

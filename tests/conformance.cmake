# Checks of the built deliverables and the code that handles untrusted input: the VST3 validator,
# a standalone smoke run, fuzz targets and their regression replays, the thread stress test,
# the soak run and the bank-save kill test. Included from tests/jucetests.cmake.

set(KARUN_CHECKS_DIR ${CMAKE_SOURCE_DIR}/tests)

# The VST3 SDK's validator on the bundle; the validator itself is built once into the cache.
add_test(NAME conformance_vst3_validator
         COMMAND bash ${KARUN_CHECKS_DIR}/conformance/validate-vst3.sh $<TARGET_FILE:KARUN_VST3>)
# The tests run with a throw-away HOME: point the script at the real cache, beside the JUCE tree.
get_filename_component(KARUN_CACHE_DIR ${KARUN_JUCE_DIR} DIRECTORY)
set_tests_properties(conformance_vst3_validator PROPERTIES TIMEOUT 900 ENVIRONMENT "KARUN_CACHE=${KARUN_CACHE_DIR}")

# The standalone app under Xvfb: edits through its window survive SIGTERM, SIGINT and SIGKILL.
add_executable(karun_settings_state ${KARUN_CHECKS_DIR}/conformance/SettingsState.cpp)
target_link_libraries(karun_settings_state PRIVATE karun_shared karun_test_warnings)
set_target_properties(karun_settings_state PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME conformance_standalone_smoke
         COMMAND bash ${KARUN_CHECKS_DIR}/conformance/standalone-smoke.sh $<TARGET_FILE:KARUN_Standalone>
                 $<TARGET_FILE:karun_settings_state>)
# Alone: its clicks go through a real window, which a loaded machine can keep from painting in time.
set_tests_properties(conformance_standalone_smoke PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE)

# The standalone app on a private JACK server: notes into its JACK MIDI input at known frames, its
# outputs recorded on the same frame clock and compared with karun-render.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(KARUN_LIBJACK REQUIRED IMPORTED_TARGET jack)
    add_executable(karun_jack_probe ${KARUN_CHECKS_DIR}/conformance/JackProbe.cpp)
    target_link_libraries(karun_jack_probe PRIVATE PkgConfig::KARUN_LIBJACK karun_test_warnings)
    set_target_properties(karun_jack_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME conformance_standalone_jack
             COMMAND bash ${KARUN_CHECKS_DIR}/conformance/standalone-jack.sh $<TARGET_FILE:KARUN_Standalone>
                     $<TARGET_FILE:karun_settings_state> $<TARGET_FILE:karun_jack_probe> $<TARGET_FILE:karun-render>)
    # Alone: 128 frames are 2.7 ms, which a loaded machine without real-time scheduling can miss.
    set_tests_properties(conformance_standalone_jack PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

    # The LV2 plug-in in jalv's console: parameters by symbol, values given with -c heard as set.
    # Not in sanitizer builds: jalv, built without them, cannot load a plug-in that needs their runtime.
    if(NOT KARUN_SANITIZE AND NOT KARUN_TSAN)
        add_test(NAME conformance_lv2_jalv
                 COMMAND bash ${KARUN_CHECKS_DIR}/conformance/jalv-console.sh $<TARGET_FILE_DIR:KARUN_LV2>/..
                         $<TARGET_FILE:karun_jack_probe> $<TARGET_FILE:karun-render> ${KARUN_LV2_URI})
        set_tests_properties(conformance_lv2_jalv PROPERTIES TIMEOUT 60 RUN_SERIAL TRUE)
    endif()
endif()

# The LV2 bundle through lilv-utils, against the parameter table as karun-render prints it.
add_test(NAME conformance_lv2_bundle
         COMMAND bash ${KARUN_CHECKS_DIR}/conformance/lv2-bundle.sh $<TARGET_FILE_DIR:KARUN_LV2>/..
                 $<TARGET_FILE:karun-render> ${KARUN_LV2_URI})

# make install / make uninstall into a throw-away home.
add_test(NAME conformance_install_user
         COMMAND bash ${KARUN_CHECKS_DIR}/conformance/install-user.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})

# The Debian package's programs and their manual pages.
add_test(NAME conformance_man_pages
         COMMAND bash ${KARUN_CHECKS_DIR}/conformance/man-pages.sh ${CMAKE_BINARY_DIR})

# Every picture the README shows renders from the table `make screenshot` reads, on displays of its own.
add_test(NAME conformance_readme_pictures
         COMMAND bash ${KARUN_CHECKS_DIR}/conformance/pictures.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(conformance_readme_pictures PROPERTIES TIMEOUT 300)

include(${KARUN_CHECKS_DIR}/fuzz/fuzz.cmake)
include(${KARUN_CHECKS_DIR}/stress/stress.cmake)
include(${KARUN_CHECKS_DIR}/soak/soak.cmake)

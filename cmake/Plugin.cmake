# The plug-in, the standalone app and the JUCE-linked shared code that tests and tools use.

if(NOT EXISTS "${KARUN_JUCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No JUCE tree at ${KARUN_JUCE_DIR}: run scripts/bootstrap.sh or set KARUN_JUCE_DIR")
endif()
add_subdirectory(${KARUN_JUCE_DIR} ${CMAKE_BINARY_DIR}/juce EXCLUDE_FROM_ALL)

# The editor takes keys (undo, redo): without EDITOR_WANTS_KEYBOARD_FOCUS the macOS plug-in windows
# ignore every key press. Elsewhere a click gives one of its controls the focus, and keys rise from
# there to the editor.

# The manufacturer and plug-in codes, and the LV2 URI, identify saved projects in hosts: never
# change them.
set(KARUN_LV2_URI "urn:drevikaudio:karun")
# Who answers for KARUN, in the LV2 bundle and the Debian package.
set(KARUN_AUTHOR "KARUN developers")
set(KARUN_MAILBOX "support@drevikaudio.com")
set(KARUN_HOMEPAGE "https://drevikaudio.com/")
if(WIN32)
    set(KARUN_FORMATS VST3 Standalone)
else()
    set(KARUN_FORMATS VST3 LV2 Standalone)
endif()
juce_add_plugin(KARUN
    PRODUCT_NAME "KARUN"
    VERSION 1.0.4
    COMPANY_NAME "DrevikAudio"
    BUNDLE_ID "com.drevikaudio.karun"
    PLUGIN_MANUFACTURER_CODE Drvk
    PLUGIN_CODE Kr1k
    FORMATS ${KARUN_FORMATS}
    LV2URI ${KARUN_LV2_URI}
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Drum
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB KARUN_PLUGIN_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/presets/*.cpp
    ${CMAKE_SOURCE_DIR}/ui/*.cpp)
target_sources(KARUN PRIVATE ${KARUN_PLUGIN_SOURCES})
target_include_directories(KARUN PRIVATE ${CMAKE_SOURCE_DIR})

# Debian's JUCE defines a default URI (the plug-in name, no scheme) before the generated
# JuceLV2Defines.h is read, so the URI has to reach the compiler directly.
target_compile_definitions(KARUN PUBLIC
    JucePlugin_LV2URI="${KARUN_LV2_URI}"
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
    JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE=0)

if(EXISTS ${CMAKE_SOURCE_DIR}/cmake/Resources.cmake)
    include(${CMAKE_SOURCE_DIR}/cmake/Resources.cmake)
endif()

target_link_libraries(KARUN
    PRIVATE
        karun_model
        karun_model_xml
        karun_engine
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The standalone app is JUCE's standalone shell with quit signals and periodic state saving added.
target_compile_definitions(KARUN_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_sources(KARUN_Standalone PRIVATE
    ${CMAKE_SOURCE_DIR}/standalone/StandaloneApp.cpp
    ${CMAKE_SOURCE_DIR}/standalone/QuitSignals.cpp
    ${CMAKE_SOURCE_DIR}/standalone/WindowHints.cpp)
target_include_directories(KARUN_Standalone PRIVATE ${CMAKE_SOURCE_DIR})
# On Linux it plays through JACK as well, with JACK MIDI. libjack is opened at run time, so the app
# also starts where it is missing; the build needs only its headers.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KARUN_JACK REQUIRED jack)
    target_sources(KARUN_Standalone PRIVATE ${CMAKE_SOURCE_DIR}/standalone/JackAudioDevice.cpp
                                           ${CMAKE_SOURCE_DIR}/standalone/CycleMidi.cpp)
    target_include_directories(KARUN_Standalone PRIVATE ${KARUN_JACK_INCLUDE_DIRS})
    target_compile_definitions(KARUN_Standalone PRIVATE KARUN_WITH_JACK=1)
    target_link_libraries(KARUN_Standalone PRIVATE ${CMAKE_DL_LIBS})
endif()

# Tests and tools link the shared code directly; they need its module headers and definitions.
add_library(karun_shared INTERFACE)
target_link_libraries(karun_shared INTERFACE KARUN karun_engine)
target_include_directories(karun_shared INTERFACE $<TARGET_PROPERTY:KARUN,INCLUDE_DIRECTORIES>)
target_compile_definitions(karun_shared INTERFACE $<TARGET_PROPERTY:KARUN,COMPILE_DEFINITIONS>)

# karun-lv2-ttl: adds what JUCE's LV2 helper leaves out of dsp.ttl (the maintainer's homepage and
# mailbox, each parameter's symbol and unit); runs after the helper on every build of the bundle.
if(TARGET KARUN_LV2)
    add_executable(karun-lv2-ttl ${CMAKE_SOURCE_DIR}/tools/lv2/Main.cpp)
    target_link_libraries(karun-lv2-ttl PRIVATE karun_model karun_warnings)
    set_target_properties(karun-lv2-ttl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
    add_dependencies(KARUN_LV2 karun-lv2-ttl)
    # Added here, in the bundle target's own directory and after JUCE's helper step, so it runs after it.
    add_custom_command(TARGET KARUN_LV2 POST_BUILD
        COMMAND karun-lv2-ttl "$<TARGET_FILE_DIR:KARUN_LV2>/dsp.ttl" "${KARUN_AUTHOR}" "${KARUN_HOMEPAGE}"
                "${KARUN_MAILBOX}"
        VERBATIM)
endif()

if(WIN32)
    include(${CMAKE_SOURCE_DIR}/cmake/Windows.cmake)
endif()

if(CMAKE_CROSSCOMPILING)
    return()
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/tools)
endif()
if(KARUN_TESTS AND EXISTS ${CMAKE_SOURCE_DIR}/tests/jucetests.cmake)
    include(${CMAKE_SOURCE_DIR}/tests/jucetests.cmake)
endif()

# Install rules and the Debian package.
include(${CMAKE_SOURCE_DIR}/cmake/Packaging.cmake)

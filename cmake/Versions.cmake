# The pinned versions and the cache folder, from scripts/lib/versions.sh (the one place they are
# written). Sets each KEY=VALUE line of it as a variable (JUCE_VERSION, VST3SDK_VERSION,
# MINGW_VERSION, ...) and KARUN_CACHE.
include_guard(GLOBAL)

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/versions.sh" _karun_pins REGEX "^[A-Z0-9_]+=[^$]+$")
foreach(_karun_pin IN LISTS _karun_pins)
    string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" _karun_pin_match "${_karun_pin}")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
foreach(_karun_key JUCE_VERSION VST3SDK_VERSION MINGW_VERSION KARUN_CACHE_NAME)
    if(NOT ${_karun_key})
        message(FATAL_ERROR "scripts/lib/versions.sh sets no ${_karun_key}")
    endif()
endforeach()

# An empty variable counts as unset, as in the shell's ${VAR:-default}.
if(NOT "$ENV{KARUN_CACHE}" STREQUAL "")
    set(KARUN_CACHE "$ENV{KARUN_CACHE}")
elseif(NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(KARUN_CACHE "$ENV{XDG_CACHE_HOME}/${KARUN_CACHE_NAME}")
else()
    set(KARUN_CACHE "$ENV{HOME}/.cache/${KARUN_CACHE_NAME}")
endif()

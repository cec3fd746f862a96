# The Windows (mingw-w64) build of the plug-in and the app. scripts/windows/bootstrap.sh puts the
# headers and libraries named here into the cache folder (the mingw-w64 version is the one it fetches).

set(KARUN_WINDOWS_DIR "${KARUN_CACHE}/windows")
set(KARUN_MINGW_HEADERS "${KARUN_WINDOWS_DIR}/mingw-headers-${MINGW_VERSION}")
set(KARUN_WINDOWS_PREFIX "${KARUN_WINDOWS_DIR}/prefix")
foreach(dir ${KARUN_MINGW_HEADERS}/d2d ${KARUN_MINGW_HEADERS}/uia ${KARUN_WINDOWS_PREFIX}/include)
    if(NOT EXISTS ${dir})
        message(FATAL_ERROR "Missing ${dir}: run scripts/windows/bootstrap.sh")
    endif()
endforeach()

# Direct2D 1.2/1.3 come after the toolchain's own headers, which lack them. NTDDI_VERSION
# 0x0A000004 (Windows 10 1703) exposes what JUCE uses; RS5 or later breaks mingw 10's winuser.h.
target_compile_options(KARUN PUBLIC "SHELL:-idirafter ${KARUN_MINGW_HEADERS}/d2d")
target_compile_definitions(KARUN PUBLIC NTDDI_VERSION=0x0A000004)
# JUCE names its libraries to MSVC with #pragma comment, which GCC ignores; the libraries are
# linked through the module metadata instead.
target_compile_options(KARUN PUBLIC -Wno-unknown-pragmas)
target_include_directories(KARUN SYSTEM PUBLIC ${KARUN_WINDOWS_PREFIX}/include)

# UI Automation replaces the toolchain's headers, whose uiautomationcoreapi.h does not compile as
# C++ and which lack most of the interfaces and ids JUCE's Windows accessibility uses.
target_include_directories(KARUN SYSTEM BEFORE PUBLIC ${KARUN_MINGW_HEADERS}/uia)

# Debian's JUCE takes the system image libraries and zlib; on Linux pkg-config finds them, here
# they are the static builds for the target.
find_library(KARUN_PNG_LIBRARY NAMES libpng16.a REQUIRED)
find_library(KARUN_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
find_library(KARUN_ZLIB_LIBRARY NAMES libz.a REQUIRED)
target_link_libraries(KARUN PUBLIC ${KARUN_PNG_LIBRARY} ${KARUN_JPEG_LIBRARY} ${KARUN_ZLIB_LIBRARY})

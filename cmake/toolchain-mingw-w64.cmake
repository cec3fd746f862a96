# Cross build for Windows x64 with Debian's mingw-w64 (posix threads: GCC 12's win32 thread model
# has no std::thread or std::mutex). Every program and DLL is linked self-contained, so it needs
# nothing from the toolchain at run time.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KARUN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KARUN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KARUN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KARUN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KARUN_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${KARUN_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

include(${CMAKE_CURRENT_LIST_DIR}/Versions.cmake)
set(KARUN_WINDOWS_CACHE ${KARUN_CACHE}/windows)

# The toolchain's own files, then the image libraries scripts/windows/bootstrap.sh builds.
set(CMAKE_FIND_ROOT_PATH /usr/${KARUN_MINGW_TRIPLE} ${KARUN_WINDOWS_CACHE}/prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Target programs run at build time (JUCE's VST3 helper writes moduleinfo.json) go through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh)

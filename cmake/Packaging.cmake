# Install layout and the Debian package. `make deb` packs this tree with CPack under /usr;
# `make install` (scripts/install-user.sh) stages the same tree and maps it into the user's
# folders, so both always ship the same files.

set(KARUN_PACKAGE_MAINTAINER "DrevikAudio <${KARUN_MAILBOX}>" CACHE STRING "Maintainer of the Debian package")
set(KARUN_ARTEFACTS ${CMAKE_BINARY_DIR}/KARUN_artefacts/$<CONFIG>)
set(KARUN_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(KARUN_ICON_SIZES 48 128 256)

# The icon is drawn by the artwork generator at build time, one file per hicolor size.
set(KARUN_ICON_FILES "")
foreach(size IN LISTS KARUN_ICON_SIZES)
    list(APPEND KARUN_ICON_FILES ${KARUN_PACKAGING_DIR}/karun-${size}.png)
endforeach()
add_custom_command(OUTPUT ${KARUN_ICON_FILES}
    COMMAND karun-artwork --icon ${KARUN_PACKAGING_DIR}/karun
    DEPENDS karun-artwork
    COMMENT "Drawing the application icon"
    VERBATIM)

# Debian wants the changelog compressed at maximum, without a time stamp.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${KARUN_PACKAGING_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${KARUN_PACKAGING_DIR}/changelog.gz
    COMMAND gzip -9nkf ${KARUN_PACKAGING_DIR}/changelog
    DEPENDS ${KARUN_PACKAGING_DIR}/changelog
    VERBATIM)
# A manual page for every program in bin/, compressed as Debian wants.
set(KARUN_PROGRAMS karun karun-render karun-snapshot)
set(KARUN_MAN_PAGES "")
foreach(program IN LISTS KARUN_PROGRAMS)
    set(page ${KARUN_PACKAGING_DIR}/${program}.1.gz)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${program}.1.in ${KARUN_PACKAGING_DIR}/${program}.1 @ONLY)
    add_custom_command(OUTPUT ${page}
        COMMAND gzip -9nkf ${KARUN_PACKAGING_DIR}/${program}.1
        DEPENDS ${KARUN_PACKAGING_DIR}/${program}.1
        VERBATIM)
    list(APPEND KARUN_MAN_PAGES ${page})
endforeach()
add_custom_target(karun_packaging_files ALL
    DEPENDS ${KARUN_ICON_FILES} ${KARUN_PACKAGING_DIR}/changelog.gz ${KARUN_MAN_PAGES})

install(DIRECTORY ${KARUN_ARTEFACTS}/VST3/KARUN.vst3 DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(DIRECTORY ${KARUN_ARTEFACTS}/LV2/KARUN.lv2 DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS)
install(PROGRAMS $<TARGET_FILE:KARUN_Standalone> DESTINATION bin RENAME karun)
install(PROGRAMS $<TARGET_FILE:karun-render> $<TARGET_FILE:karun-snapshot> DESTINATION bin)
install(FILES ${KARUN_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/karun.desktop DESTINATION share/applications
        RENAME com.drevikaudio.karun.desktop)
foreach(size IN LISTS KARUN_ICON_SIZES)
    install(FILES ${KARUN_PACKAGING_DIR}/karun-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME karun.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${KARUN_PACKAGING_DIR}/changelog.gz
        DESTINATION share/doc/karun)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR DrevikAudio)
set(CPACK_PACKAGE_CONTACT ${KARUN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kick-drum synthesizer (VST3, LV2 and standalone)")
# The summary above is the first line; this is the extended description under it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KARUN fires one kick per MIDI note: three synthesized layers (body, punch\n"
    "and click) through overdrive, dirt, rumble, widener, delay, EQ, compressor\n"
    "and limiter, with 100 factory presets and a photographic editor.\n"
    "This package holds the VST3 and LV2 instruments, the standalone app,\n"
    "karun-render, which renders kicks to WAV files from the command line, and\n"
    "karun-snapshot, which draws the editor into a PNG file without a display.")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KARUN_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/StripPackage.cmake)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

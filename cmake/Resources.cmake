# Pictures and fonts compiled into the plug-in. The pictures in resources/ are drawn by karun-artwork
# (tools/artwork) and committed; regenerate them after changing the artwork code or ui/ArtworkTables.cpp.
#
# Resource names are the file names with the dot replaced by an underscore and characters other than
# letters, digits and underscores dropped: "background_jpg", "led_ring00_png", and for the fonts
# "RobotoCondensedMedium_ttf" and "RobotoCondensedBold_ttf" (BinaryData::getNamedResource).

set(KARUN_FONT_DIR "/usr/share/fonts/truetype/roboto/unhinted" CACHE PATH "Folder holding the RobotoCondensed fonts")
set(KARUN_FONT_FILES
    ${KARUN_FONT_DIR}/RobotoCondensed-Medium.ttf
    ${KARUN_FONT_DIR}/RobotoCondensed-Bold.ttf)
foreach(font IN LISTS KARUN_FONT_FILES)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "Missing font file ${font} (Debian package fonts-roboto-unhinted): run scripts/bootstrap.sh")
    endif()
endforeach()

set(KARUN_PICTURES background.jpg
    glass_main.png glass_eq.png glass_scope1.png glass_scope2.png glass_scope3.png glass_preset.png
    glass_vu1.png glass_vu2.png
    mute1.jpg mute2.jpg mute3.jpg solo1.jpg solo2.jpg solo3.jpg
    odclip.jpg dirtclip.jpg limclip.jpg lever.jpg mode.jpg master.jpg
    led_lamp.png led_clip1.png led_clip2.png led_clip3.png led_odled.png led_dirtled.png led_limled.png
    led_summed.png)
foreach(i RANGE 0 20)
    string(LENGTH "${i}" digits)
    if(digits EQUAL 1)
        set(i "0${i}")
    endif()
    list(APPEND KARUN_PICTURES led_ring${i}.png)
endforeach()
list(TRANSFORM KARUN_PICTURES PREPEND ${CMAKE_SOURCE_DIR}/resources/)
foreach(picture IN LISTS KARUN_PICTURES)
    if(NOT EXISTS ${picture})
        message(FATAL_ERROR "Missing picture ${picture}: run karun-artwork (make artwork)")
    endif()
endforeach()

juce_add_binary_data(karun_resources
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${KARUN_PICTURES} ${KARUN_FONT_FILES})
set_target_properties(karun_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(KARUN PRIVATE karun_resources)

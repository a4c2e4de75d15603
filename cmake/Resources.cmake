# The nineteen embedded resources, in the order of the generated name lists.
set(TAMBRILO_PRESETS
    "All At Eleven.yab" "Bass Grind.yab" "Classic Tubescreamer.yab" "Clicky Kick.yab"
    "Crunchy Vox.yab" "Default.yab" "Drum Rooms Push.yab" "Tambril Push.yab"
    "Overheads Detail.yab" "Snappy Snare.yab")

set(_resources)
foreach(_preset IN LISTS TAMBRILO_PRESETS)
    list(APPEND _resources "${CMAKE_SOURCE_DIR}/resources/presets/${_preset}")
endforeach()

set(_img "${CMAKE_SOURCE_DIR}/resources/images")
list(APPEND _resources
    "${_img}/TRB_GLIMOR_OD_LED.png"
    "${TAMBRILO_FONT_DIR}/JostBlack.ttf"
    "${_img}/ZUR_GLIMOR_CMP_TOGGLE.png"
    "${_img}/ZUR_GLIMOR_OD_KNOB.png"
    "${TAMBRILO_FONT_DIR}/MontserratBold.ttf"
    "${TAMBRILO_FONT_DIR}/MontserratLight.ttf"
    "${TAMBRILO_FONT_DIR}/MontserratMedium.ttf"
    "${_img}/GLIMOR_BG.png"
    "${_img}/GLIMOR_WHITE_KNOB.png")

juce_add_binary_data(TambriloBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${_resources})

set_target_properties(TambriloBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The fonts' licence travels with them in the build output.
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/fonts")
foreach(_f MontserratBold.ttf MontserratMedium.ttf MontserratLight.ttf JostBlack.ttf OFL-Montserrat.txt OFL-Jost.txt)
    configure_file("${TAMBRILO_FONT_DIR}/${_f}" "${CMAKE_BINARY_DIR}/fonts/${_f}" COPYONLY)
endforeach()

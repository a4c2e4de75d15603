# The nineteen embedded resources, in the order of the generated name lists.
set(TAMBRILO_PRESETS
    "All At Eleven.yab" "Bass Grind.yab" "Classic Tubescreamer.yab" "Clicky Kick.yab"
    "Crunchy Vox.yab" "Default.yab" "Drum Rooms Push.yab" "Tambril Push.yab"
    "Overheads Detail.yab" "Snappy Snare.yab")

# The fonts travel with their licence in the build output; these copies are the ones embedded.
# The Montserrat files of the font packages name every weight "Montserrat Thin", so the copies
# get their family names mended on the way.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_fonts "${CMAKE_BINARY_DIR}/fonts")
set(_fix_font_names "${CMAKE_SOURCE_DIR}/tools/fonts/fix-font-names.py")
file(MAKE_DIRECTORY "${_fonts}")
foreach(_f MontserratBold.ttf MontserratMedium.ttf MontserratLight.ttf JostBlack.ttf)
    set(_in "${TAMBRILO_FONT_DIR}/${_f}")
    execute_process(COMMAND "${Python3_EXECUTABLE}" "${_fix_font_names}" "${_in}" "${_fonts}/${_f}.new"
                    RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "Could not prepare ${_in}")
    endif()
    file(COPY_FILE "${_fonts}/${_f}.new" "${_fonts}/${_f}" ONLY_IF_DIFFERENT)
    file(REMOVE "${_fonts}/${_f}.new")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_in}" "${_fix_font_names}")
endforeach()
foreach(_f OFL-Montserrat.txt OFL-Jost.txt)
    configure_file("${TAMBRILO_FONT_DIR}/${_f}" "${_fonts}/${_f}" COPYONLY)
endforeach()

set(_resources)
foreach(_preset IN LISTS TAMBRILO_PRESETS)
    list(APPEND _resources "${CMAKE_SOURCE_DIR}/resources/presets/${_preset}")
endforeach()

set(_img "${CMAKE_SOURCE_DIR}/resources/images")
list(APPEND _resources
    "${_img}/TRB_GLIMOR_OD_LED.png"
    "${_fonts}/JostBlack.ttf"
    "${_img}/ZUR_GLIMOR_CMP_TOGGLE.png"
    "${_img}/ZUR_GLIMOR_OD_KNOB.png"
    "${_fonts}/MontserratBold.ttf"
    "${_fonts}/MontserratLight.ttf"
    "${_fonts}/MontserratMedium.ttf"
    "${_img}/GLIMOR_BG.png"
    "${_img}/GLIMOR_WHITE_KNOB.png")

juce_add_binary_data(TambriloBinaryData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${_resources})

set_target_properties(TambriloBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

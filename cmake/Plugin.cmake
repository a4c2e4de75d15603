if(NOT TAMBRILO_BUILD_PLUGIN)
    return()
endif()

juce_add_plugin(TAMBRILO
    PRODUCT_NAME "TAMBRILO"
    VERSION "${PROJECT_VERSION}"
    COMPANY_NAME "Vornak"
    COMPANY_WEBSITE "${TAMBRILO_WEBSITE_URL}"
    COMPANY_EMAIL "support@vornak.example"
    BUNDLE_ID "com.vornak.tambrilo"
    PLUGIN_MANUFACTURER_CODE VRNK
    PLUGIN_CODE TRB2
    FORMATS VST3
    VST3_CATEGORIES Fx Distortion
    AAX_CATEGORY AAX_ePlugInCategory_Harmonic
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_AUTO_MANIFEST TRUE)

target_link_libraries(TAMBRILO PRIVATE tambrilo_shared)
# The DSP module brings in the audio-format module; the plug-in reads no audio files, so it
# carries none of the codecs that Debian would otherwise have it link.
target_compile_definitions(TAMBRILO PRIVATE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

get_target_property(TAMBRILO_VST3_FILE TAMBRILO_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
set(TAMBRILO_VST3_BUNDLE "${TAMBRILO_VST3_FILE}" CACHE INTERNAL "Built VST3 bundle")
# The same path, resolved, for the scripts (scripts/run-main.sh installs the bundle from there).
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/vst3-bundle-path.txt" CONTENT "${TAMBRILO_VST3_FILE}")

# A host must be able to dlopen the module: refuse a build with unresolved symbols.
target_link_options(TAMBRILO_VST3 PRIVATE -Wl,--no-undefined)

add_custom_command(TARGET TAMBRILO_VST3 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${TAMBRILO_VST3_FILE}/Contents/Resources/licenses"
    COMMAND "${CMAKE_COMMAND}" -E copy "${TAMBRILO_FONT_DIR}/OFL-Montserrat.txt" "${TAMBRILO_FONT_DIR}/OFL-Jost.txt"
            "${TAMBRILO_VST3_FILE}/Contents/Resources/licenses/"
    VERBATIM)

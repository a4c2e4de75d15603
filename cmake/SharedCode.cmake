# Every source of the plug-in, as an interface library that the plug-in target
# compiles. Tests, benchmarks and tools link TambriloCore instead: the same
# sources compiled once into a static library with test-friendly settings.
# The maker's pages that the editor's MANUAL and WEBSITE buttons open (https only). Set here
# and nowhere else; the plug-in's company website is the same address.
set(TAMBRILO_WEBSITE_URL "https://vornak.example.com/tambrilo" CACHE STRING "Product page")
set(TAMBRILO_MANUAL_URL "https://vornak.example.com/tambrilo/manual" CACHE STRING "Online manual")

file(GLOB_RECURSE TAMBRILO_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/processor/*.cpp"
    "${CMAKE_SOURCE_DIR}/ui/*.cpp")

add_library(tambrilo_shared INTERFACE)
target_sources(tambrilo_shared INTERFACE ${TAMBRILO_SOURCES})
target_include_directories(tambrilo_shared INTERFACE "${CMAKE_SOURCE_DIR}")
target_compile_definitions(tambrilo_shared INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    TAMBRILO_VERSION_STRING="${PROJECT_VERSION}"
    TAMBRILO_WEBSITE_URL="${TAMBRILO_WEBSITE_URL}"
    TAMBRILO_MANUAL_URL="${TAMBRILO_MANUAL_URL}")
target_link_libraries(tambrilo_shared INTERFACE
    TambriloBinaryData
    juce::juce_audio_processors
    juce::juce_audio_basics
    juce::juce_dsp
    juce::juce_gui_basics
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags)

add_library(TambriloCore STATIC)
target_link_libraries(TambriloCore PRIVATE
    tambrilo_shared
    juce::juce_audio_formats)
target_compile_definitions(TambriloCore PRIVATE
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_STANDALONE_APPLICATION=1)
# Debian links the image libraries only into targets made by the framework's own functions.
target_link_libraries(TambriloCore PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
# The same for the codecs of Debian's audio-format module, which the DSP module's convolution pulls in.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAMBRILO_AUDIO_CODECS REQUIRED IMPORTED_TARGET flac ogg vorbis vorbisenc vorbisfile)
target_link_libraries(TambriloCore PUBLIC PkgConfig::TAMBRILO_AUDIO_CODECS)
set_target_properties(TambriloCore PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Consumers see the same headers and settings without compiling JUCE again.
target_include_directories(TambriloCore INTERFACE $<TARGET_PROPERTY:TambriloCore,INCLUDE_DIRECTORIES>)
target_compile_definitions(TambriloCore INTERFACE $<TARGET_PROPERTY:TambriloCore,COMPILE_DEFINITIONS>)
target_compile_options(TambriloCore INTERFACE $<TARGET_PROPERTY:TambriloCore,COMPILE_OPTIONS>)

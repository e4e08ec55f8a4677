# JUCE's module code is compiled once, into kellwyn_juce, and shared by every
# plug-in, the tests, the benchmark and the tools. The modules are linked
# privately so that their sources compile here only; their include paths and
# configuration are re-exported to whoever links kellwyn_juce.

set(KELLWYN_JUCE_CONFIG
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_FLAC=1
    JUCE_JACK=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Debian's JUCE ships without the bundled zlib, FLAC, PNG and JPEG sources.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KELLWYN_SYSTEM_CODECS REQUIRED IMPORTED_TARGET zlib flac libpng libjpeg)

set(KELLWYN_JUCE_MODULES
    juce::juce_audio_utils juce::juce_audio_processors juce::juce_audio_formats
    juce::juce_audio_devices juce::juce_dsp juce::juce_gui_extra)

# Shared by kellwyn_juce and the hosting build below.
function(kellwyn_add_juce_library target)
    add_library(${target} STATIC)
    target_link_libraries(${target}
        PRIVATE ${KELLWYN_JUCE_MODULES}
        PUBLIC juce::juce_recommended_config_flags PkgConfig::KELLWYN_SYSTEM_CODECS
               juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_compile_definitions(${target} PUBLIC ${KELLWYN_JUCE_CONFIG} ${ARGN}
        INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    target_include_directories(${target} SYSTEM INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    # JUCE's own code is not ours to fix: keep its warnings out of our build log,
    # and out of the undefined-behaviour checks its FLAC reader's left shifts of
    # negative samples (well defined since C++20).
    target_compile_options(${target} PRIVATE -w $<$<STREQUAL:${KELLWYN_SANITIZER},address>:-fno-sanitize=shift-base>)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
endfunction()

kellwyn_add_juce_library(kellwyn_juce)

# Warnings for the project's own code.
add_library(kellwyn_warnings INTERFACE)
target_compile_options(kellwyn_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
    -Wconversion -Wsign-conversion -Wunreachable-code -Woverloaded-virtual -Werror=return-type
    # GoogleTest's suite macros without a name generator leave a variadic
    # argument empty, which clang's pedantic warnings point out.
    $<$<CXX_COMPILER_ID:Clang>:-Wno-gnu-zero-variadic-macro-arguments>)

# VST2 through Debian's clean-room fst header. JUCE includes the two classic
# header names; the shim maps them onto fst. fst declares the speaker array of
# VstSpeakerArrangement without a size while JUCE's hosting code writes eight
# entries into it, so the shim uses a copy of fst.h with eight speakers.
set(KELLWYN_VST2_SHIM "${CMAKE_BINARY_DIR}/vst2-shim")
find_file(KELLWYN_FST_HEADER pluginterfaces/fst/fst.h REQUIRED)
file(READ "${KELLWYN_FST_HEADER}" fst_text)
string(REPLACE "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" fst_text "${fst_text}")
file(CONFIGURE OUTPUT "${KELLWYN_VST2_SHIM}/fst/fst.h" CONTENT "${fst_text}" @ONLY)
foreach(header aeffect.h aeffectx.h)
    file(CONFIGURE OUTPUT "${KELLWYN_VST2_SHIM}/pluginterfaces/vst2.x/${header}" CONTENT
"#pragma once
#ifndef FST2VST
 #define FST2VST 1
#endif
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif
#include \"../../fst/fst.h\"
")
endforeach()
juce_set_vst2_sdk_path("${KELLWYN_VST2_SHIM}")

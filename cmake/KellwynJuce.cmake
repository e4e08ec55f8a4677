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

# Options for the framework's own code, which is not ours to fix: its warnings
# are kept out of our build log, and its FLAC reader's left shifts of negative
# samples (well defined since C++20) out of the undefined-behaviour checks.
function(kellwyn_framework_code target)
    target_compile_options(${target} PRIVATE -w $<$<STREQUAL:${KELLWYN_SANITIZER},address>:-fno-sanitize=shift-base>)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
        VISIBILITY_INLINES_HIDDEN ON C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
endfunction()

add_library(kellwyn_juce STATIC)
target_link_libraries(kellwyn_juce
    PRIVATE ${KELLWYN_JUCE_MODULES}
    PUBLIC juce::juce_recommended_config_flags PkgConfig::KELLWYN_SYSTEM_CODECS
           juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions(kellwyn_juce PUBLIC ${KELLWYN_JUCE_CONFIG}
    INTERFACE $<TARGET_PROPERTY:kellwyn_juce,COMPILE_DEFINITIONS>)
target_include_directories(kellwyn_juce SYSTEM INTERFACE $<TARGET_PROPERTY:kellwyn_juce,INCLUDE_DIRECTORIES>)
kellwyn_framework_code(kellwyn_juce)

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

# Precompiled headers. The framework's headers are most of what every unit of
# ours compiles, so they are parsed once per build into a header that our
# targets share (kellwyn_precompile below); the tests' has GoogleTest too.
# The plug-in format wrappers and the hosting tools compile the framework's
# headers with other settings and parse them themselves. With gcc, a unit for
# which the shared header does not fit fails to build (-Werror=invalid-pch)
# rather than quietly parsing everything again; clang refuses such a header
# by itself.
# The DSP module is left out: it adds overloads that change what some of our
# calls resolve to, and few units include it.
set(KELLWYN_PRECOMPILED_HEADERS
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_formats/juce_audio_formats.h>)
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/generated/Precompiled.cpp" CONTENT "// Compiles the shared precompiled headers.\n")
foreach(flavour kellwyn_pch kellwyn_test_pch)
    add_library(${flavour} OBJECT EXCLUDE_FROM_ALL "${CMAKE_BINARY_DIR}/generated/Precompiled.cpp")
    target_link_libraries(${flavour} PRIVATE kellwyn_juce kellwyn_warnings)
endforeach()
target_precompile_headers(kellwyn_pch PRIVATE ${KELLWYN_PRECOMPILED_HEADERS})
find_package(GTest REQUIRED)
target_link_libraries(kellwyn_test_pch PRIVATE GTest::gtest)
target_precompile_headers(kellwyn_test_pch PRIVATE ${KELLWYN_PRECOMPILED_HEADERS} <gtest/gtest.h>)

# kellwyn_precompile([TESTS] targets...): the targets use the shared
# precompiled headers (with TESTS, the tests' ones).
function(kellwyn_precompile)
    cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
    set(from kellwyn_pch)
    if(ARG_TESTS)
        set(from kellwyn_test_pch)
    endif()
    foreach(target IN LISTS ARG_UNPARSED_ARGUMENTS)
        target_precompile_headers(${target} REUSE_FROM ${from})
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Werror=invalid-pch>)
        # The header is compiled as library code; a program's units are
        # compiled the same way to use it (-fPIC after the programs' -fPIE).
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_compile_options(${target} PRIVATE -fPIC)
        endif()
    endforeach()
endfunction()

# kellwyn_identity() records a deliverable's identity; kellwyn_add_plugin()
# builds the deliverable from its processor library in every format that can
# be built here, with the rules that install it. Identity values are build
# settings: a build for another platform or format changes them here, not in
# code.

set(KELLWYN_MAKER_NAME "Kellwyn" CACHE STRING "Manufacturer name shown to hosts")
set(KELLWYN_MAKER_CODE "KlWn" CACHE STRING "Four-character manufacturer code")
set(KELLWYN_MAKER_WEBSITE "https://www.kellwyn.com" CACHE STRING "Maker's web address (scheme and host)")
set(KELLWYN_MAKER_CONTACT "contact@kellwyn.com" CACHE STRING "Maker's general contact e-mail")
set(KELLWYN_MAKER_SUPPORT "support@kellwyn.com" CACHE STRING "Maker's support e-mail")
set(KELLWYN_FORMATS VST3 LV2 VST Standalone CACHE STRING "Plug-in formats to build")

# Builds every format of every plug-in.
add_custom_target(kellwyn_plugins)

# Where `cmake --install` and the package put each format: the folders that
# Linux hosts scan, below the install prefix (/usr for the package). Programs,
# the Standalone ones and the tools, go to CMAKE_INSTALL_BINDIR.
include(GNUInstallDirs)
set(KELLWYN_INSTALL_DIR_VST3 lib/vst3)
set(KELLWYN_INSTALL_DIR_LV2 lib/lv2)
set(KELLWYN_INSTALL_DIR_VST lib/vst)
set(KELLWYN_INSTALL_DIR_VST3_PRESETS share/vst3/presets)

# Each plug-in binary exports its format's entry points and nothing else. The
# compiler's hidden visibility leaves the standard library's template code
# exported (its namespace is declared visible); exported, it could bind to
# another plug-in's or the host's copy of the same function, and its unique
# symbols would keep the binary from ever being unloaded.
set(KELLWYN_ENTRY_POINTS_VST3 GetPluginFactory ModuleEntry ModuleExit)
set(KELLWYN_ENTRY_POINTS_LV2 lv2_descriptor lv2ui_descriptor)
set(KELLWYN_ENTRY_POINTS_VST VSTPluginMain main)
foreach(format VST3 LV2 VST)
    list(JOIN KELLWYN_ENTRY_POINTS_${format} "; " names)
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/exports/${format}.map" CONTENT "{ global: ${names}; local: *; };\n")
endforeach()

set(_kellwyn_identity_keys NAME VERSION CODE BUNDLE_ID LV2_URI LV2_CLASS VST2_CATEGORY HELP_PAGE CONTACT
    AU_EXPORT_PREFIX AU_MAIN_TYPE AAX_IDENTIFIER AAX_CATEGORY DESCRIPTION)
set(_kellwyn_identity_lists VST3_CATEGORIES TARGET_FORMATS)

function(kellwyn_identity key)
    cmake_parse_arguments(ID "" "${_kellwyn_identity_keys}" "${_kellwyn_identity_lists}" ${ARGN})
    foreach(required NAME VERSION CODE BUNDLE_ID LV2_URI LV2_CLASS CONTACT)
        if(NOT ID_${required})
            message(FATAL_ERROR "kellwyn_identity(${key}): ${required} is required")
        endif()
    endforeach()
    if(NOT ID_VST2_CATEGORY)
        set(ID_VST2_CATEGORY kPlugCategEffect)   # how VST2 hosts file the plug-in
    endif()
    string(LENGTH "${ID_CODE}" code_length)
    if(NOT code_length EQUAL 4)
        message(FATAL_ERROR "kellwyn_identity(${key}): CODE must have four characters")
    endif()
    foreach(item IN LISTS _kellwyn_identity_keys _kellwyn_identity_lists)
        set_property(GLOBAL PROPERTY KELLWYN_${key}_${item} "${ID_${item}}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KELLWYN_SUITE_KEYS ${key})
endfunction()

function(_kellwyn_get key item out)
    get_property(value GLOBAL PROPERTY KELLWYN_${key}_${item})
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# kellwyn_add_plugin(<Key> PROCESSOR <class> HEADER <header> SOURCES <files...>)
#   <key>_processor  static library: the processor (and editor) code, linked by
#                    the plug-in formats, the tests, the benchmark and the tools.
#   <Key>            JUCE's plug-in target, with <Key>_VST3, _VST, _Standalone.
#   <Key>_LV2        the LV2 bundle: the suite's own LV2 wrapper (kit/lv2) with
#                    the plug-in's generated entry points, and its Turtle files.
function(kellwyn_add_plugin key)
    cmake_parse_arguments(ARG "" "PROCESSOR;HEADER" "SOURCES" ${ARGN})
    get_property(known GLOBAL PROPERTY KELLWYN_SUITE_KEYS)
    if(NOT key IN_LIST known)
        message(FATAL_ERROR "kellwyn_add_plugin(${key}): no kellwyn_identity() for it")
    endif()
    foreach(item IN LISTS _kellwyn_identity_keys _kellwyn_identity_lists)
        _kellwyn_get(${key} ${item} ID_${item})
    endforeach()
    string(TOLOWER "${key}" lower)

    # Identity as C++ constants for the processor and its editor.
    string(REPLACE "." ";" version_parts "${ID_VERSION}")
    list(GET version_parts 0 major)
    list(GET version_parts 1 minor)
    list(GET version_parts 2 patch)
    math(EXPR version_code "(${major} << 16) + (${minor} << 8) + ${patch}" OUTPUT_FORMAT HEXADECIMAL)
    if(ID_CONTACT STREQUAL "support")
        set(contact "${KELLWYN_MAKER_SUPPORT}")
    else()
        set(contact "${KELLWYN_MAKER_CONTACT}")
    endif()
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
    file(CONFIGURE OUTPUT "${generated}/${key}Identity.h" CONTENT
"#pragma once
#include \"kit/Identity.h\"

namespace kellwyn::${lower}
{
inline constexpr PluginIdentity identity {
    \"${ID_NAME}\", \"${ID_VERSION}\", ${version_code}, \"${ID_CODE}\", \"${ID_BUNDLE_ID}\",
    \"${KELLWYN_MAKER_NAME}\", \"${KELLWYN_MAKER_WEBSITE}\", \"${ID_HELP_PAGE}\", \"${contact}\",
    \"${ID_DESCRIPTION}\", \"${ID_LV2_URI}\", \"${ID_LV2_CLASS}\"
};
}
")

    # Headers are included by their path from the project root
    # ("zanthe/PluginProcessor.h"), so the plug-ins' files never shadow each other.
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(header "${folder}/${ARG_HEADER}")

    set(processor_lib ${lower}_processor)
    add_library(${processor_lib} STATIC ${ARG_SOURCES})
    target_include_directories(${processor_lib} PUBLIC "${generated}")
    target_link_libraries(${processor_lib} PUBLIC kellwyn_kit kellwyn_widgets PRIVATE kellwyn_warnings)
    kellwyn_precompile(${processor_lib})

    set_property(GLOBAL APPEND PROPERTY KELLWYN_BUILT_PLUGINS ${key})
    set_property(GLOBAL PROPERTY KELLWYN_${key}_PROCESSOR_CLASS "${ARG_PROCESSOR}")
    set_property(GLOBAL PROPERTY KELLWYN_${key}_PROCESSOR_HEADER "${header}")

    if(NOT KELLWYN_PLUGINS)
        return()
    endif()

    # File and bundle names have no spaces; hosts show the plug-in's name as it is.
    string(REPLACE " " "" product "${ID_NAME}")
    # LV2 is the suite's own wrapper (below), not the framework's.
    set(framework_formats ${KELLWYN_FORMATS})
    list(REMOVE_ITEM framework_formats LV2)
    juce_add_plugin(${key}
        PRODUCT_NAME "${product}"
        PLUGIN_NAME "${ID_NAME}"
        DESCRIPTION "${ID_DESCRIPTION}"
        VERSION "${ID_VERSION}"
        COMPANY_NAME "${KELLWYN_MAKER_NAME}"
        COMPANY_WEBSITE "${KELLWYN_MAKER_WEBSITE}"
        COMPANY_EMAIL "${KELLWYN_MAKER_CONTACT}"
        BUNDLE_ID "${ID_BUNDLE_ID}"
        PLUGIN_MANUFACTURER_CODE "${KELLWYN_MAKER_CODE}"
        PLUGIN_CODE "${ID_CODE}"
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT FALSE
        NEEDS_MIDI_OUTPUT FALSE
        IS_MIDI_EFFECT FALSE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        VST2_CATEGORY ${ID_VST2_CATEGORY}
        VST3_CATEGORIES ${ID_VST3_CATEGORIES}
        AU_MAIN_TYPE "${ID_AU_MAIN_TYPE}"
        AU_EXPORT_PREFIX "${ID_AU_EXPORT_PREFIX}"
        AAX_IDENTIFIER "${ID_AAX_IDENTIFIER}"
        AAX_CATEGORY ${ID_AAX_CATEGORY}
        FORMATS ${framework_formats}
        COPY_PLUGIN_AFTER_BUILD FALSE)

    # The wrappers only need the factory function; everything else is in the
    # processor library.
    file(CONFIGURE OUTPUT "${generated}/${key}Factory.cpp" CONTENT
"#include \"${header}\"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ${ARG_PROCESSOR}();
}
")
    target_sources(${processor_lib} PRIVATE "${generated}/${key}Factory.cpp")
    add_dependencies(kellwyn_plugins ${key}_All)
    target_link_libraries(${key} PRIVATE ${processor_lib} kellwyn_juce)
    if("LV2" IN_LIST KELLWYN_FORMATS)
        _kellwyn_add_lv2(${key} "${product}" "${ID_NAME}" "${header}" ${ARG_PROCESSOR} ${processor_lib} "${generated}")
    endif()
    if(TARGET ${key}_VST)
        set_target_properties(${key}_VST PROPERTIES PREFIX "")
        target_compile_options(${key}_VST PRIVATE -Wno-cpp)   # fst's #warnings
        # The suite's VST2 entry point (kit/vst2/EntryPoint.cpp) adds what the
        # framework's VST2 wrapper lacks and passes the rest to it: the
        # framework's entry point is renamed for it, and the old entry point
        # "main", which the framework defines as a call of its own, is made
        # another name for the suite's. A framework that no longer defines its
        # entry point under this name fails the link.
        target_compile_definitions(${key}_VST PRIVATE VSTPluginMain=kellwyn_framework_VSTPluginMain)
        target_link_options(${key}_VST PRIVATE "LINKER:--defsym=main=VSTPluginMain")
        target_link_libraries(${key}_VST PRIVATE kellwyn_vst2_entry)
    endif()
    if(TARGET ${key}_Standalone)
        # The kit's entry point answers --help and --version, then starts the framework's application.
        target_sources(${key}_Standalone PRIVATE "${PROJECT_SOURCE_DIR}/kit/StandaloneMain.cpp")
        target_compile_definitions(${key}_Standalone PRIVATE
            JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1 KELLWYN_PROGRAM_NAME="${product}")
        target_link_libraries(${key}_Standalone PRIVATE kellwyn_kit kellwyn_warnings)
    endif()
    foreach(format VST3 LV2 VST)
        if(TARGET ${key}_${format})
            set(map "${CMAKE_BINARY_DIR}/exports/${format}.map")
            target_link_options(${key}_${format} PRIVATE "LINKER:--version-script=${map}")
            set_property(TARGET ${key}_${format} APPEND PROPERTY LINK_DEPENDS "${map}")
        endif()
    endforeach()
    _kellwyn_add_presets(${key} "${product}" "${ID_NAME}")
    _kellwyn_install_plugin(${key} ${product})
endfunction()

# The LV2 bundle <Key>_artefacts/<config>/LV2/<Product>.lv2/, as the framework
# laid it out: lib<Product>.so, the suite's LV2 wrapper (kellwyn_lv2, compiled
# once for all plug-ins) with entry points generated here, and the Turtle
# files that kellwyn_lv2_bundle writes from the same wrapper's view of the
# plug-in, written again whenever the tool changes (it links every processor
# and the presets).
function(_kellwyn_add_lv2 key product name header processor_class processor_lib generated)
    string(TOLOWER "${key}" lower)
    file(CONFIGURE OUTPUT "${generated}/${key}Lv2.cpp" CONTENT
"#include \"${header}\"
#include \"${key}Identity.h\"
#include \"kit/lv2/Descriptors.h\"

namespace
{
const kellwyn::lv2::Descriptors descriptors { kellwyn::${lower}::identity, [] () -> std::unique_ptr<kellwyn::ProcessorBase> {
    return std::make_unique<${processor_class}>();
} };
}

extern \"C\" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return descriptors.plugin (index);
}

extern \"C\" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return descriptors.editor (index);
}
")
    set(bundle "${CMAKE_CURRENT_BINARY_DIR}/${key}_artefacts/$<CONFIG>/LV2/${product}.lv2")
    add_library(${key}_LV2 MODULE "${generated}/${key}Lv2.cpp")
    target_link_libraries(${key}_LV2 PRIVATE ${processor_lib} kellwyn_lv2 kellwyn_juce)
    kellwyn_precompile(${key}_LV2)
    set_target_properties(${key}_LV2 PROPERTIES OUTPUT_NAME "${product}" LIBRARY_OUTPUT_DIRECTORY "${bundle}")

    set(binary "${CMAKE_SHARED_MODULE_PREFIX}${product}${CMAKE_SHARED_MODULE_SUFFIX}")
    set(turtle "${bundle}/manifest.ttl" "${bundle}/dsp.ttl" "${bundle}/ui.ttl" "${bundle}/presets.ttl")
    add_custom_command(OUTPUT ${turtle}
        COMMAND kellwyn_lv2_bundle "${name}" "${bundle}" "${binary}"
        DEPENDS kellwyn_lv2_bundle
        COMMENT "Writing the LV2 bundle files of ${name}"
        VERBATIM)
    add_custom_target(${key}_LV2_Turtle DEPENDS ${turtle})
    add_dependencies(${key}_LV2 ${key}_LV2_Turtle)
    add_dependencies(${key}_All ${key}_LV2)
endfunction()

# The plug-in's factory presets as VST3 preset files, written from the
# suite's preset table (presets/) by kellwyn_preset_files into
# build/presets/VST3/<Maker>/<Name>/<Preset>.vstpreset, laid out as the VST3
# preset folders are. (The LV2 bundle carries its own: _kellwyn_add_lv2.)
function(_kellwyn_add_presets key product name)
    set(vst3_folder "${CMAKE_BINARY_DIR}/presets/VST3/${KELLWYN_MAKER_NAME}/${name}")
    set(written "${CMAKE_BINARY_DIR}/presets/${product}.written")
    add_custom_command(OUTPUT "${written}"
        COMMAND kellwyn_preset_files "${name}" "${vst3_folder}" "${KELLWYN_MAKER_CODE}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${written}"
        DEPENDS kellwyn_preset_files
        COMMENT "Writing the factory presets of ${name}"
        VERBATIM)
    add_custom_target(${key}_Presets DEPENDS "${written}")
    add_dependencies(${key}_All ${key}_Presets)

    if(TARGET ${key}_VST3)
        install(DIRECTORY "${vst3_folder}/" DESTINATION "${KELLWYN_INSTALL_DIR_VST3_PRESETS}/${KELLWYN_MAKER_NAME}/${name}"
            FILES_MATCHING PATTERN "*.vstpreset")
    endif()
endfunction()

# Install rules for every built format of one plug-in. Binaries go through
# install(TARGETS) so that `cmake --install --strip` and the package strip them.
function(_kellwyn_install_plugin key product)
    if(TARGET ${key}_VST3)
        # <Name>.vst3/Contents/<arch>-linux/<Name>.so, as the framework lays the bundle out.
        get_target_property(binary_folder ${key}_VST3 LIBRARY_OUTPUT_DIRECTORY)
        get_filename_component(arch_folder "${binary_folder}" NAME)
        install(TARGETS ${key}_VST3
            LIBRARY DESTINATION "${KELLWYN_INSTALL_DIR_VST3}/${product}.vst3/Contents/${arch_folder}")
    endif()
    if(TARGET ${key}_LV2)
        set(bundle "${KELLWYN_INSTALL_DIR_LV2}/${product}.lv2")
        install(TARGETS ${key}_LV2 LIBRARY DESTINATION "${bundle}")
        install(DIRECTORY "$<TARGET_FILE_DIR:${key}_LV2>/" DESTINATION "${bundle}" FILES_MATCHING PATTERN "*.ttl")
    endif()
    if(TARGET ${key}_VST)
        install(TARGETS ${key}_VST LIBRARY DESTINATION "${KELLWYN_INSTALL_DIR_VST}")
    endif()
    if(TARGET ${key}_Standalone)
        install(TARGETS ${key}_Standalone RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
endfunction()

# kellwyn_suite: every built processor behind one list (kit/Registry.h), for
# the tests, the benchmark and the tools. Call once, after the plug-ins.
function(kellwyn_add_suite_registry)
    get_property(built GLOBAL PROPERTY KELLWYN_BUILT_PLUGINS)
    set(includes "")
    set(entries "")
    set(libs "")
    foreach(key IN LISTS built)
        string(TOLOWER "${key}" lower)
        get_property(class GLOBAL PROPERTY KELLWYN_${key}_PROCESSOR_CLASS)
        get_property(header GLOBAL PROPERTY KELLWYN_${key}_PROCESSOR_HEADER)
        string(APPEND includes "#include \"${header}\"\n#include \"${key}Identity.h\"\n")
        string(APPEND entries "        { kellwyn::${lower}::identity, [] () -> std::unique_ptr<kellwyn::ProcessorBase> { return std::make_unique<${class}>(); } },\n")
        list(APPEND libs ${lower}_processor)
    endforeach()
    set(source "${CMAKE_BINARY_DIR}/generated/SuiteRegistry.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT
"#include \"kit/Registry.h\"
${includes}
namespace kellwyn
{
const std::vector<RegisteredPlugin>& suite()
{
    static const std::vector<RegisteredPlugin> plugins {
${entries}    };
    return plugins;
}
}
")
    add_library(kellwyn_suite STATIC "${source}" "${PROJECT_SOURCE_DIR}/kit/Registry.cpp")
    target_link_libraries(kellwyn_suite PUBLIC ${libs} kellwyn_kit)
    kellwyn_precompile(kellwyn_suite)
endfunction()

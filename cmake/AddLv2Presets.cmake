# Adds a plug-in's factory presets to its LV2 bundle, after the framework has
# written the bundle's Turtle files (every link writes them again):
#   presets.ttl   copied into the bundle: each preset's name, description and
#                 state, and the state of the framework's "Default" presets;
#   manifest.ttl  lists the presets, so that hosts find them. The framework's
#                 "Default" presets only select a program, which changes
#                 nothing: they take their state from presets.ttl instead.
# Usage: cmake -D BUNDLE=<.lv2 folder> -D PRESETS=<folder written by kellwyn_preset_files> -P AddLv2Presets.cmake

foreach(required BUNDLE PRESETS)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "AddLv2Presets.cmake needs -D ${required}=...")
    endif()
endforeach()

file(COPY "${PRESETS}/presets.ttl" DESTINATION "${BUNDLE}")

file(READ "${BUNDLE}/manifest.ttl" manifest)
file(READ "${PRESETS}/manifest.ttl" listed)
string(REGEX REPLACE "\tstate:state \\[ <[^>]*:Program> \"[0-9]+\"\\^\\^xsd:int ; \\] \\." "\trdfs:seeAlso <presets.ttl> ." mended "${manifest}")
string(FIND "${mended}" "${listed}" already)
if(already EQUAL -1)
    string(APPEND mended "${listed}")
endif()
if(NOT mended STREQUAL manifest)
    file(WRITE "${BUNDLE}/manifest.ttl" "${mended}")
endif()

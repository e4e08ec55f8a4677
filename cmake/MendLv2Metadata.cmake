# Corrects the Turtle files that the framework writes into an LV2 bundle, so
# that strict hosts and lv2_validate accept them:
#   dsp.ttl       the maker's e-mail is a relative IRI, which hosts resolve to a
#                 file next to the bundle: it becomes a mailto: IRI;
#                 the plug-in is typed only lv2:Plugin: it gets its own class
#                 too, which hosts use to file it;
#                 the plug-in carries doap:maintainer and doap:release, which
#                 belong to a doap:Project: they move to a project resource of
#                 their own, <URI#project>, that the plug-in names as its
#                 lv2:project (lilv finds the maker there);
#   ui.ttl        ui:noUserResize is a feature, not extension data;
#                 opts:interface is extension data, not a feature.
# Runs after every link of the bundle's binary, which rewrites the files; a
# second run changes nothing.
# Usage: cmake -D BUNDLE=<folder of the .lv2 bundle> -D URI=<plug-in URI>
#              -D CLASS=<lv2core class, e.g. CompressorPlugin> -P MendLv2Metadata.cmake

foreach(required BUNDLE URI CLASS)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "MendLv2Metadata.cmake needs -D ${required}=...")
    endif()
endforeach()

set(term "(<[^>]*>|[A-Za-z0-9_-]*:[A-Za-z0-9_-]+)")
set(space "[ \t\n]")

# Removes OBJECT (a prefixed name) from the objects listed after PREDICATE.
function(drop_object text_var predicate object)
    set(text "${${text_var}}")
    string(REGEX MATCH "${predicate}${space}+${term}(${space}*,${space}*${term})*" statement "${text}")
    if(statement STREQUAL "")
        return()
    endif()
    string(REGEX REPLACE "${space}*,${space}*${object}(${space}*[,;.]|$)" "\\1" mended "${statement}")
    string(REGEX REPLACE "^(${predicate}${space}+)${object}${space}*,${space}*" "\\1" mended "${mended}")
    string(REPLACE "${statement}" "${mended}" text "${text}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

function(mend_file name)
    set(file "${BUNDLE}/${name}")
    if(NOT EXISTS "${file}")
        return()
    endif()
    file(READ "${file}" original)
    set(text "${original}")
    cmake_language(CALL mend_${name} text)
    if(NOT text STREQUAL original)
        file(WRITE "${file}" "${text}")
    endif()
endfunction()

# Gives the plug-in its class and moves the maintainer and release data to the
# project resource. The framework writes them as one run of lines; anything
# else means the framework's output has changed, and the build stops rather
# than ship metadata that is half mended.
function(describe_project text_var)
    set(text "${${text_var}}")
    set(project "<${URI}#project>")
    string(FIND "${text}" "lv2:project ${project}" mended)
    if(mended GREATER_EQUAL 0)
        return()
    endif()
    set(plugin_type "\ta lv2:Plugin ;\n")
    string(FIND "${text}" "${plugin_type}" typed)
    string(REGEX MATCH "\tdoap:maintainer \\[[^]]*\\] ;\n\tdoap:release \\[[^]]*\\] ;\n" project_data "${text}")
    string(FIND "${text}" "\n<${URI}>\n" plugin_start)
    set(named "")
    if(plugin_start GREATER_EQUAL 0)
        string(SUBSTRING "${text}" ${plugin_start} -1 plugin_description)
        string(REGEX MATCH "\tdoap:name (\"[^\"]*\") ;" named "${plugin_description}")
    endif()
    if(typed EQUAL -1 OR project_data STREQUAL "" OR named STREQUAL "")
        message(FATAL_ERROR "${BUNDLE}/dsp.ttl: the plug-in's type, name, maintainer or release is not where the framework used to write them")
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "${project_data}" "" text "${text}")
    string(REPLACE "${plugin_type}" "\ta lv2:Plugin , lv2:${CLASS} ;\n\tlv2:project ${project} ;\n" text "${text}")
    string(REGEX REPLACE " ;\n$" " .\n" project_data "${project_data}")
    string(APPEND text "\n${project}\n\ta doap:Project ;\n\tdoap:name ${name} ;\n${project_data}")
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

macro(mend_dsp.ttl text_var)
    string(REGEX REPLACE "foaf:mbox <([^:>]+@[^:>]+)>" "foaf:mbox <mailto:\\1>" ${text_var} "${${text_var}}")
    describe_project(${text_var})
endmacro()

macro(mend_ui.ttl text_var)
    drop_object(${text_var} "lv2:extensionData" "ui:noUserResize")
    drop_object(${text_var} "lv2:optionalFeature" "opts:interface")
endmacro()

foreach(name dsp.ttl ui.ttl)
    mend_file(${name})
endforeach()

# What users get besides the plug-ins: a manual page for each program, made
# from a template in packaging/ and the program's own --help
# (MakeManualPage.cmake), and for each Standalone program a desktop entry with
# icons that kellwyn_icons draws from the plug-in's editor. The default build
# makes them; they install below share/ as the components "manual" and
# "desktop", which the package holds and scripts/setup installs for the user.

set(KELLWYN_ICON_SIZES 16 22 24 32 48 64 128 256)
set(manual_folder "${CMAKE_BINARY_DIR}/manual")
set(desktop_folder "${CMAKE_BINARY_DIR}/desktop")
set(packaging "${PROJECT_SOURCE_DIR}/packaging")

# Every page carries the date of the changelog's latest entry and the suite's release.
file(STRINGS "${packaging}/changelog" signature REGEX "^ -- " LIMIT_COUNT 1)
if(NOT signature MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/changelog: no date on the last line of its latest entry: '${signature}'")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
if(month LESS 10)
    set(month "0${month}")
endif()
set(page_date "${year}-${month}-${day}")
set(page_source "${KELLWYN_MAKER_NAME} ${PROJECT_VERSION}")

set(pages "")
# _kellwyn_manual_page(<program target> <page name> <template> [NAME=value...])
function(_kellwyn_manual_page target name template)
    set(page "${manual_folder}/${name}.1")
    set(definitions "")
    foreach(assignment IN ITEMS "DATE=${page_date}" "SOURCE=${page_source}" ${ARGN})
        list(APPEND definitions -D "${assignment}")
    endforeach()
    set(script "${PROJECT_SOURCE_DIR}/cmake/MakeManualPage.cmake")
    add_custom_command(OUTPUT "${page}"
        COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${target}>" -D "TEMPLATE=${template}" -D "OUTPUT=${page}"
                ${definitions} -P "${script}"
        DEPENDS ${target} "${template}" "${script}" "${packaging}/changelog"
        COMMENT "Manual page ${name}(1) from ${name} --help"
        VERBATIM)
    set(pages ${pages} "${page}" PARENT_SCOPE)
endfunction()

# The Standalone programs, each with its page, desktop entry and icons.
get_property(built GLOBAL PROPERTY KELLWYN_BUILT_PLUGINS)
set(programs "")
set(entries "")
set(icons "")
foreach(key IN LISTS built)
    if(NOT TARGET ${key}_Standalone)
        continue()
    endif()
    foreach(item NAME DESCRIPTION BUNDLE_ID VST3_CATEGORIES)
        get_property(${item} GLOBAL PROPERTY KELLWYN_${key}_${item})
    endforeach()
    get_target_property(program ${key} JUCE_PRODUCT_NAME)
    list(APPEND programs ${program})
    set(standalone_${program} ${key}_Standalone)

    set(SUMMARY "${DESCRIPTION}")
    set(PROGRAM "${program}")
    set(ICON "${BUNDLE_ID}")
    list(REMOVE_ITEM VST3_CATEGORIES Fx)   # the categories hosts file it under are its keywords
    set(KEYWORDS "")
    foreach(category IN LISTS VST3_CATEGORIES)
        string(APPEND KEYWORDS "${category};")
    endforeach()
    set(entry "${desktop_folder}/${BUNDLE_ID}.desktop")
    configure_file("${packaging}/standalone.desktop.in" "${entry}" @ONLY)
    list(APPEND entries "${entry}")
    foreach(size IN LISTS KELLWYN_ICON_SIZES)
        set(icon "${desktop_folder}/icons/${size}x${size}/apps/${BUNDLE_ID}.png")
        list(APPEND icons "${icon}")
        install(FILES "${icon}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" COMPONENT desktop)
    endforeach()
    set(summary_${program} "${DESCRIPTION}")
    set(name_${program} "${NAME}")
endforeach()

# Pages: the renderer's names the Standalone programs, and theirs the renderer.
set(see_also "")
foreach(program IN LISTS programs)
    list(APPEND see_also "\\fB${program}\\fR(1)")
endforeach()
list(JOIN see_also ", " see_also)
if(TARGET kellwyn_render)
    _kellwyn_manual_page(kellwyn_render kellwyn-render "${packaging}/kellwyn-render.1.in" "SEE_ALSO=${see_also}")
    set(render_page "\\fBkellwyn-render\\fR(1)")
endif()
foreach(program IN LISTS programs)
    string(TOUPPER "${program}" title)
    _kellwyn_manual_page(${standalone_${program}} ${program} "${packaging}/standalone.1.in"
        "COMMAND=${program}" "TITLE=${title}" "NAME=${name_${program}}" "SUMMARY=${summary_${program}}"
        "SEE_ALSO=${render_page}")
endforeach()
add_custom_target(kellwyn_manual_pages ALL DEPENDS ${pages})
install(FILES ${pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT manual)

if(entries)
    add_custom_command(OUTPUT ${icons}
        COMMAND kellwyn_icons "${desktop_folder}/icons" ${KELLWYN_ICON_SIZES}
        DEPENDS kellwyn_icons
        COMMENT "Desktop icons drawn from the editors"
        VERBATIM)
    add_custom_target(kellwyn_desktop_files ALL DEPENDS ${icons})
    install(FILES ${entries} DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT desktop)
endif()

if(KELLWYN_TESTS OR KELLWYN_HOST_TESTS)
    list(JOIN KELLWYN_ICON_SIZES " " sizes)
    add_test(NAME user_files COMMAND "${PROJECT_SOURCE_DIR}/tests/package/UserFilesCheck.sh" "${CMAKE_BINARY_DIR}" "${sizes}")
endif()

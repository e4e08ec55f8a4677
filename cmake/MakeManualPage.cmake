# Makes a program's manual page from a template and the program's own --help,
# so that the page lists exactly the options the program takes (cmake -P):
#   cmake -D PROGRAM=<program> -D TEMPLATE=<page.in> -D OUTPUT=<page> [-D NAME=value...] -P MakeManualPage.cmake
# --help is read as "usage:" lines (the synopsis, one line per form),
# paragraphs (the description), and items indented by two spaces,
#   "  -o, --output OUT   what it does"
# continued on lines indented further (the options); paragraphs after the
# items follow them. The template, in roff, takes @SYNOPSIS@, @DESCRIPTION@,
# @OPTIONS@ and any variable given with -D. An option that the template names
# and --help does not list stops the build: the page cannot drift from the
# program.

cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${PROGRAM}" --help RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${errors}")
endif()

# The text goes through CMake lists one line an element: its own semicolons
# and brackets (which would join elements) wait behind stand-ins.
string(ASCII 1 semicolon_mark)
string(ASCII 2 open_mark)
string(ASCII 3 close_mark)
string(REPLACE ";" "${semicolon_mark}" help "${help}")
string(REPLACE "[" "${open_mark}" help "${help}")
string(REPLACE "]" "${close_mark}" help "${help}")
string(REGEX REPLACE "\n+$" "" help "${help}")
string(REPLACE "\n" ";" lines "${help}")

# Text as roff sets it: a backslash printed as one, and a hyphen that starts
# an option or a negative number a minus sign (so that what is printed can be
# typed).
function(roff_text text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "(^|[ (|,/=\"'${open_mark}])-" "\\1\\\\-" text "${text}")
    string(REPLACE "\\--" "\\-\\-" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A line of text, kept as text where it would start with a control character.
function(roff_line text out)
    roff_text("${text}" text)
    if(text MATCHES "^[.']")
        set(text "\\&${text}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Words of a synopsis or an option's term: options in bold, what the user
# fills in in italics, brackets, bars and commas as they are.
function(roff_words words first_bold out)
    string(REPLACE " " ";" words "${words}")
    set(result "")
    set(bold ${first_bold})
    foreach(word IN LISTS words)
        string(REGEX MATCH "^([${open_mark}|]*)(.*[^,.${close_mark}]|)((,|\\.\\.\\.|${close_mark})*)$" word "${word}")
        set(before "${CMAKE_MATCH_1}")
        set(core "${CMAKE_MATCH_2}")
        set(after "${CMAKE_MATCH_3}")
        roff_text("${before}" before)
        roff_text("${core}" core)
        roff_text("${after}" after)
        if(core STREQUAL "")
            string(APPEND result " ${before}${after}")
        elseif(bold OR core MATCHES "^\\\\-")
            string(APPEND result " ${before}\\fB${core}\\fR${after}")
        else()
            string(APPEND result " ${before}\\fI${core}\\fR${after}")
        endif()
        set(bold FALSE)
    endforeach()
    string(STRIP "${result}" result)
    set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(SYNOPSIS "")
set(DESCRIPTION "")
set(OPTIONS "")
set(listed "")          # the options --help lists, as typed
set(part usage)         # usage, description or options: where the lines go
set(paragraph FALSE)    # within a paragraph of text
foreach(line IN LISTS lines)
    set(form "")
    if(line MATCHES "^usage: (.*)$")
        set(form "${CMAKE_MATCH_1}")
    elseif(part STREQUAL "usage" AND line MATCHES "^       ([^ ].*)$")
        set(form "${CMAKE_MATCH_1}")
    endif()

    if(NOT form STREQUAL "")
        roff_words("${form}" TRUE form)
        string(APPEND SYNOPSIS "${form}\n.br\n")
    elseif(line MATCHES "^ *$")
        set(paragraph FALSE)
    elseif(line MATCHES "^  ([^ ].*)$")
        set(item "${CMAKE_MATCH_1}")
        set(term "${item}")
        set(text "")
        if(item MATCHES "^([^ ]+( [^ ]+)*)  +(.*)$")
            set(term "${CMAKE_MATCH_1}")
            set(text "${CMAKE_MATCH_3}")
        endif()
        string(REGEX MATCHALL "(^|[ ,])-[-A-Za-z0-9]+" options_named "${term}")
        foreach(option IN LISTS options_named)
            string(REGEX REPLACE "^[ ,]" "" option "${option}")
            list(APPEND listed "${option}")
        endforeach()
        roff_words("${term}" FALSE term)
        roff_line("${text}" text)
        string(APPEND OPTIONS ".TP\n${term}\n${text}\n")
        set(part options)
        set(paragraph FALSE)
    elseif(line MATCHES "^   +([^ ].*)$" AND part STREQUAL "options" AND NOT paragraph)
        roff_line("${CMAKE_MATCH_1}" text)
        string(APPEND OPTIONS "${text}\n")
    else()
        if(part STREQUAL "usage")
            set(part description)
        endif()
        string(STRIP "${line}" line)
        roff_line("${line}" text)
        if(part STREQUAL "description")
            set(target DESCRIPTION)
        else()
            set(target OPTIONS)
        endif()
        if(NOT paragraph AND NOT ${target} STREQUAL "")
            string(APPEND ${target} ".PP\n")
        endif()
        string(APPEND ${target} "${text}\n")
        set(paragraph TRUE)
    endif()
endforeach()
if(SYNOPSIS STREQUAL "" OR OPTIONS STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help gives no usage line or no options:\n${help}")
endif()

foreach(part SYNOPSIS DESCRIPTION OPTIONS)
    string(REGEX REPLACE "\n$" "" ${part} "${${part}}")
    string(REPLACE "${semicolon_mark}" ";" ${part} "${${part}}")
    string(REPLACE "${open_mark}" "[" ${part} "${${part}}")
    string(REPLACE "${close_mark}" "]" ${part} "${${part}}")
endforeach()

# The options the template names, written "\-o" and "\-\-output" as a page
# writes them (its backslashes turned into slashes, which lists keep as they are).
file(READ "${TEMPLATE}" template)
string(REPLACE "\\" "/" template_text "${template}")
string(REGEX MATCHALL "/-(/-[a-z0-9]([-a-z0-9]|/-)*|[A-Za-z]([^-A-Za-z0-9]|$))" named "${template_text}")
foreach(option IN LISTS named)
    string(REGEX REPLACE "[^-A-Za-z0-9]$" "" option "${option}")
    string(REPLACE "/-" "-" option "${option}")
    if(NOT option IN_LIST listed)
        message(FATAL_ERROR "${TEMPLATE} names ${option}, which ${PROGRAM} --help does not list")
    endif()
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)

# The Debian package of the whole suite. After a full build,
#   cmake --build build --target kellwyn_package      (scripts/package)
# installs the install rules' files (stripped) below a staging folder and
# packs them with Debian's own tools into build/<name>_<version>_<arch>.deb.
# Every plug-in and program with install rules is in it, with the license and
# the README; its version is the suite's, from project().

set(KELLWYN_PACKAGE_NAME kellwyn-plugins)
set(doc_folder "share/doc/${KELLWYN_PACKAGE_NAME}")

# The changelog's latest entry is the release being built: a new version
# needs its entry before anything is built.
set(changelog "${PROJECT_SOURCE_DIR}/packaging/changelog")
file(STRINGS "${changelog}" latest_entry LIMIT_COUNT 1)
if(NOT latest_entry MATCHES "^${KELLWYN_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog has no entry for version ${PROJECT_VERSION} on top: '${latest_entry}'")
endif()

# Debian keeps a package's notices as /usr/share/doc/<package>/copyright, in
# its machine-readable form: the suite's license and those of the code
# compiled in with it.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" license_text)
string(STRIP "${license_text}" license_text)
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")   # a blank line is " ." in the file
string(REPLACE "\n" "\n " LICENSE " ${license_text}")
set(MAINTAINER "${KELLWYN_MAKER_NAME} <${KELLWYN_MAKER_SUPPORT}>")
set(WEBSITE "${KELLWYN_MAKER_WEBSITE}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/copyright.in" "${CMAKE_BINARY_DIR}/package/copyright" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/package/copyright" "${changelog}" "${PROJECT_SOURCE_DIR}/README.md"
    DESTINATION "${doc_folder}")

# Description: a synopsis, a paragraph, and one line per built plug-in.
set(description "${KELLWYN_MAKER_NAME} audio plug-ins for mixing (VST3, LV2, VST2, Standalone)
Audio effects for mixing engineers, as VST3 and LV2 plug-ins, VST2
binaries and Standalone programs.
.")
get_property(built GLOBAL PROPERTY KELLWYN_BUILT_PLUGINS)
foreach(key IN LISTS built)
    get_property(name GLOBAL PROPERTY KELLWYN_${key}_NAME)
    get_property(summary GLOBAL PROPERTY KELLWYN_${key}_DESCRIPTION)
    string(APPEND description "\n${name}: ${summary}")
endforeach()

# Depends: the libraries the binaries link, which dpkg-shlibdeps finds, and
# those the framework opens at run time: the X11 libraries for every window.
# The editors draw with the DejaVu faces. Recommends: what the framework uses
# when present (the screen-saver extension, JACK) and the DejaVu italic faces.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/package/Settings.cmake" @ONLY CONTENT [==[
set(PACKAGE_NAME [=[@KELLWYN_PACKAGE_NAME@]=])
set(PACKAGE_VERSION [=[@PROJECT_VERSION@]=])
set(PACKAGE_MAINTAINER [=[@MAINTAINER@]=])
set(PACKAGE_HOMEPAGE [=[@KELLWYN_MAKER_WEBSITE@]=])
set(PACKAGE_DESCRIPTION [=[@description@]=])
set(PACKAGE_DEPENDS [=[libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, fonts-dejavu-core]=])
set(PACKAGE_RECOMMENDS [=[fonts-dejavu-extra, libxss1, libjack-jackd2-0 | libjack0]=])
set(BUILD_FOLDER [=[@CMAKE_BINARY_DIR@]=])
set(BUILD_TYPE [=[@CMAKE_BUILD_TYPE@]=])
set(BUILD_SANITIZER [=[@KELLWYN_SANITIZER@]=])
]==])

add_custom_target(kellwyn_package
    COMMAND "${CMAKE_COMMAND}" -D "SETTINGS=${CMAKE_BINARY_DIR}/package/Settings.cmake"
            -P "${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    USES_TERMINAL
    VERBATIM)

# Makes the suite's Debian package from a built tree (cmake -P; the target
# kellwyn_package runs it with -D SETTINGS=<build>/package/Settings.cmake).
# The package has no maintainer scripts and no configuration files, so
# removing it leaves nothing behind.

include("${SETTINGS}")
# Users get the optimised build, never a debugging or sanitizer one.
if(NOT BUILD_TYPE STREQUAL "Release" OR NOT BUILD_SANITIZER STREQUAL "")
    message(FATAL_ERROR "The package is made from a Release build without a sanitizer; "
        "${BUILD_FOLDER} is a '${BUILD_TYPE}' build with sanitizer '${BUILD_SANITIZER}'")
endif()
set(work "${BUILD_FOLDER}/package")
set(root "${work}/debian/${PACKAGE_NAME}")

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${work}" RESULT_VARIABLE result OUTPUT_VARIABLE output)
    if(NOT result EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "${command} failed (${result})")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

# The files, stripped, as they are installed below /usr.
file(REMOVE_RECURSE "${work}/debian")
run("${CMAKE_COMMAND}" -E env "DESTDIR=${root}" "${CMAKE_COMMAND}" --install "${BUILD_FOLDER}" --prefix /usr --strip)
run(find "${root}" -type d -exec chmod 755 {} +)

# Manual pages and the changelog compressed as Debian keeps them (without a
# time stamp, so that the same tree gives the same package).
file(GLOB_RECURSE compressed LIST_DIRECTORIES false "${root}/usr/share/man/*" "${root}/usr/share/doc/*/changelog")
list(FILTER compressed EXCLUDE REGEX "\\.gz$")
if(compressed)
    run(gzip -9n ${compressed})
endif()

# Depends: the declared libraries and those that dpkg-shlibdeps finds linked.
# The binaries also lose the compiler's version notes, which nothing reads.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${root}/*")
set(binaries "")
foreach(file IN LISTS files)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        run(strip --remove-section=.comment --remove-section=.note "${file}")
        list(APPEND binaries "-e${file}")
    endif()
endforeach()
file(MAKE_DIRECTORY "${root}/DEBIAN")   # marks the package's root for dpkg-shlibdeps
file(TOUCH "${work}/debian/control")   # dpkg-shlibdeps wants one; it reads nothing from it here
run(dpkg-shlibdeps -O ${binaries})
string(REGEX REPLACE "^shlibs:Depends=([^\n]*).*" "\\1" linked "${output}")

# Control file and checksums.
run(dpkg --print-architecture)
string(STRIP "${output}" architecture)
run(du -sk --apparent-size "${root}")
string(REGEX MATCH "^[0-9]+" installed_size "${output}")
string(REPLACE "\n" "\n " description "${PACKAGE_DESCRIPTION}")
file(WRITE "${root}/DEBIAN/control" "Package: ${PACKAGE_NAME}
Version: ${PACKAGE_VERSION}
Architecture: ${architecture}
Maintainer: ${PACKAGE_MAINTAINER}
Installed-Size: ${installed_size}
Depends: ${PACKAGE_DEPENDS}, ${linked}
Recommends: ${PACKAGE_RECOMMENDS}
Section: sound
Priority: optional
Homepage: ${PACKAGE_HOMEPAGE}
Description: ${description}
")
set(sums "")
foreach(file IN LISTS files)
    file(MD5 "${file}" sum)
    file(RELATIVE_PATH path "${root}" "${file}")
    string(APPEND sums "${sum}  ${path}\n")
endforeach()
file(WRITE "${root}/DEBIAN/md5sums" "${sums}")

set(deb "${BUILD_FOLDER}/${PACKAGE_NAME}_${PACKAGE_VERSION}_${architecture}.deb")
file(REMOVE "${deb}")
run(dpkg-deb --root-owner-group -Zxz --build "${root}" "${deb}")
message(STATUS "Package: ${deb}")

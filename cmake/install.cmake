# Installation and the Debian package.
#
# `cmake --install` puts the files where Debian's chess engine packages put
# theirs, under CMAKE_INSTALL_PREFIX (/usr/local by default, /usr in the
# package):
#
#   games/trevlin                            the program
#   share/man/man6/trevlin.6.gz              the manual page
#   share/games/plugins/xboard/trevlin.eng   the plugin file: xboard scans this
#                                            folder and lists the engine
#   share/games/plugins/logos/trevlin.png    the logo xboard shows beside it
#   share/doc/trevlin/copyright, changelog.gz
#
# `cpack -G DEB` in the build folder (`./build.sh package`) makes
# trevlin_<version>_<arch>.deb of the same files under /usr.

set(TREVLIN_MAINTAINER "Trevlin developers <trevlin@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# The manual page and the changelog are installed compressed, as Debian does
# it; -n keeps the file's name and date out, so the same text gives the same
# bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(TREVLIN_GZIPPED)
foreach(source doc/trevlin.6 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(target ${CMAKE_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${target}
                     COMMAND ${GZIP_PROGRAM} -9 -n -c ${CMAKE_SOURCE_DIR}/${source} > ${target}
                     DEPENDS ${CMAKE_SOURCE_DIR}/${source}
                     COMMENT "Compressing ${source}")
  list(APPEND TREVLIN_GZIPPED ${target})
endforeach()
add_custom_target(trevlin_gzipped ALL DEPENDS ${TREVLIN_GZIPPED})

install(TARGETS trevlin RUNTIME DESTINATION games)
install(FILES ${CMAKE_BINARY_DIR}/trevlin.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/trevlin.eng
        DESTINATION share/games/plugins/xboard)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/trevlin.png
        DESTINATION share/games/plugins/logos)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION share/doc/trevlin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trevlin)
set(CPACK_PACKAGE_VENDOR "the Trevlin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for XBoard and other chess interfaces")
set(CPACK_PACKAGE_DESCRIPTION
    "Trevlin plays orthodox chess behind a graphical chess interface that speaks
the XBoard/WinBoard protocol, such as xboard, which lists it in its engine
menu by itself, or against a person typing moves at a terminal. It comes with
developer tools: move-generation counts (perft), an EPD test-suite runner,
self-play and statistics drawn from PGN game files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TREVLIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time libraries come from dpkg-shlibdeps (package dpkg-dev), which
# reads them off the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard")
# Owner root and the usual modes for every file and folder in the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# `cpack -G DEB` in the build folder: the game as a Debian package, zentrova,
# installed under /usr. Only the "game" component goes in (launcher, program,
# pictures and fonts, desktop entry, icons, manual page, copyright and
# changelog); the toolkit is for developers and stays out. The launcher goes to
# usr/games (cmake/debian/games_folder.cmake, run before the package is made).
# Depends is worked out by dpkg-shlibdeps (dpkg-dev, which needs `file`) from
# the libraries the program links, and names beside them the packages of the
# libraries the toolkit opens itself when first used, which dpkg-shlibdeps cannot
# see (platform/media_libraries_private.h), at the versions their symbols need.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zentrova)
set(CPACK_PACKAGE_VENDOR "03-Zentrova")
set(CPACK_PACKAGE_CONTACT "03-Zentrova developers <zentrova@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small arcade shooter: hold off a formation of aliens")
set(CPACK_PACKAGE_DESCRIPTION
    "A formation of 12 x 7 aliens sweeps across the field and steps down at
each edge; you move a cannon along the bottom, fire upwards and hide behind
four shields. Three levels, three lives. Arrow keys move, Space fires, Escape
quits, F11 switches full screen.")
# The package's long description (a component package takes its component's;
# CPack puts the summary above it).
set(CPACK_DEBIAN_GAME_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME zentrova)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS
    "libsdl1.2debian (>= 1.2.15), libsdl-image1.2 (>= 1.2.10), libsndfile1 (>= 1.0.20), libvorbisfile3 (>= 1.1.2), libsoxr0 (>= 0.1.0), libpulse0 (>= 0.99.1)")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/games_folder.cmake)

include(CPack)

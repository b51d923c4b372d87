# What `cmake --install` puts under the prefix, in two components.
#
# game:    bin/zentrova, a launcher script (zentrova_launcher.sh.in) that runs
#          the program libexec/zentrova/zentrova in a per-user folder whose
#          Images links to share/zentrova/Images (the 18 pictures and 4 fonts);
#          the desktop entry share/applications/zentrova.desktop and the icon
#          share/icons/hicolor/NxN/apps/zentrova.png, painted by make_images;
#          the manual page share/man/man6/zentrova.6.gz, and under
#          share/doc/zentrova the copyright (every font's licence and origin)
#          and changelog.gz (cmake/debian/).
# toolkit: lib/libzentrova-toolkit.a, its public headers under
#          include/zentrova-toolkit/ (included as "util/text_tools.h", or all
#          at once as "zentrova_toolkit.h"), bin/atlas_builder, the
#          CMake package ZentrovaToolkit with the imported target
#          ZentrovaToolkit::toolkit, and the pkg-config module zentrova-toolkit.
#          Both carry the system libraries of TOOLKIT_SYSTEM_MODULES.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# ---- Game ----

set(GAME_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zentrova)
set(GAME_IMAGES_DIR ${CMAKE_INSTALL_DATADIR}/zentrova/Images)
set(GAME_ICON_SIZES 48 128 256)

install(TARGETS zentrova RUNTIME DESTINATION ${GAME_PROGRAM_DIR} COMPONENT game)

if(NOT IMAGE_OUTPUTS OR NOT FONT_OUTPUTS)
  message(FATAL_ERROR "cmake/images.cmake no longer names the pictures and fonts it makes "
                      "(IMAGE_OUTPUTS, FONT_OUTPUTS); the install needs them.")
endif()
install(FILES ${IMAGE_OUTPUTS} ${FONT_OUTPUTS} DESTINATION ${GAME_IMAGES_DIR} COMPONENT game)

# The launcher reaches the program and the pictures by paths relative to itself.
file(RELATIVE_PATH LAUNCHER_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/zentrova/zentrova)
file(RELATIVE_PATH LAUNCHER_TO_IMAGES ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/zentrova/Images)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zentrova_launcher.sh.in
               ${CMAKE_BINARY_DIR}/install-files/zentrova @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install-files/zentrova
        DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/zentrova.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)

set(GAME_ICONS)
foreach(size ${GAME_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/zentrova.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND $<TARGET_FILE:make_images> --icon ${size} ${icon}
    DEPENDS make_images
    COMMENT "Painting the ${size}x${size} desktop icon"
    VERBATIM)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT game)
  list(APPEND GAME_ICONS ${icon})
endforeach()
add_custom_target(icons ALL DEPENDS ${GAME_ICONS})

# The manual page, the copyright and the changelog, compressed as Debian keeps them.
set(GAME_DOC_SOURCES ${CMAKE_CURRENT_LIST_DIR}/debian)
set(GAME_DOCS_DIR ${CMAKE_BINARY_DIR}/install-files/docs)
configure_file(${GAME_DOC_SOURCES}/changelog.in ${GAME_DOCS_DIR}/changelog @ONLY)
configure_file(${GAME_DOC_SOURCES}/zentrova.6 ${GAME_DOCS_DIR}/zentrova.6 @ONLY)
set(GAME_COMPRESSED_DOCS)
foreach(doc changelog zentrova.6)
  add_custom_command(
    OUTPUT ${GAME_DOCS_DIR}/${doc}.gz
    COMMAND gzip -9nf -k ${GAME_DOCS_DIR}/${doc}
    DEPENDS ${GAME_DOCS_DIR}/${doc}
    COMMENT "Compressing ${doc}"
    VERBATIM)
  list(APPEND GAME_COMPRESSED_DOCS ${GAME_DOCS_DIR}/${doc}.gz)
endforeach()
add_custom_target(game_docs ALL DEPENDS ${GAME_COMPRESSED_DOCS})
install(FILES ${GAME_DOCS_DIR}/zentrova.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT game)
install(FILES ${GAME_DOC_SOURCES}/copyright ${GAME_DOCS_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zentrova COMPONENT game)

# ---- Toolkit ----

set(TOOLKIT_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/zentrova-toolkit)
set(TOOLKIT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZentrovaToolkit)
list(JOIN TOOLKIT_SYSTEM_MODULES " " PC_REQUIRES)

set_target_properties(toolkit PROPERTIES OUTPUT_NAME zentrova-toolkit EXPORT_NAME toolkit)
target_include_directories(toolkit INTERFACE $<INSTALL_INTERFACE:${TOOLKIT_INCLUDE_DIR}>)
install(TARGETS toolkit EXPORT ZentrovaToolkitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT toolkit)

# The headers of every folder the library is built from, keeping the folders.
set(TOOLKIT_FOLDERS)
foreach(src ${TOOLKIT_SOURCES})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${src})
  get_filename_component(folder ${relative} DIRECTORY)
  list(APPEND TOOLKIT_FOLDERS ${folder})
endforeach()
list(REMOVE_DUPLICATES TOOLKIT_FOLDERS)
# Headers private to the toolkit's own sources stay out: the X11 one (it brings
# Xlib's macros), the sound library's internals and the seams for tests.
foreach(folder ${TOOLKIT_FOLDERS})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder} DESTINATION ${TOOLKIT_INCLUDE_DIR}
          COMPONENT toolkit FILES_MATCHING PATTERN "*.h"
          PATTERN "*_private.h" EXCLUDE PATTERN "*_testing.h" EXCLUDE)
endforeach()
# The umbrella header, beside the folders: #include "zentrova_toolkit.h".
install(FILES ${CMAKE_SOURCE_DIR}/zentrova_toolkit.h DESTINATION ${TOOLKIT_INCLUDE_DIR}
        COMPONENT toolkit)
# The atlas builder makes the sprite sheets the toolkit's sheet text draws.
install(TARGETS atlas_builder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT toolkit)

install(EXPORT ZentrovaToolkitTargets NAMESPACE ZentrovaToolkit::
        DESTINATION ${TOOLKIT_CMAKE_DIR} COMPONENT toolkit)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZentrovaToolkitConfig.cmake.in
  ${CMAKE_BINARY_DIR}/install-files/ZentrovaToolkitConfig.cmake
  INSTALL_DESTINATION ${TOOLKIT_CMAKE_DIR})
write_basic_package_version_file(
  ${CMAKE_BINARY_DIR}/install-files/ZentrovaToolkitConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install-files/ZentrovaToolkitConfig.cmake
              ${CMAKE_BINARY_DIR}/install-files/ZentrovaToolkitConfigVersion.cmake
        DESTINATION ${TOOLKIT_CMAKE_DIR} COMPONENT toolkit)

# pkg-config: paths relative to the .pc file, so the tree can move as well.
file(RELATIVE_PATH PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PC_TO_PREFIX "${PC_TO_PREFIX}")
file(RELATIVE_PATH PC_INCLUDE_DIR ${CMAKE_INSTALL_PREFIX}
     ${CMAKE_INSTALL_FULL_INCLUDEDIR}/zentrova-toolkit)
file(RELATIVE_PATH PC_LIB_DIR ${CMAKE_INSTALL_PREFIX} ${CMAKE_INSTALL_FULL_LIBDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/zentrova-toolkit.pc.in
               ${CMAKE_BINARY_DIR}/install-files/zentrova-toolkit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install-files/zentrova-toolkit.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT toolkit)

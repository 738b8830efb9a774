# `cmake --build BUILD --target package` makes a Debian package of what
# `cmake --install` installs, under /usr: the program, the desktop entry, the
# icons, the metainfo, the man page, and the copyright and changelog that
# Debian packages carry. Its dependencies are the shared libraries the
# program links (found by dpkg-shlibdeps) and a font the dialogs are drawn in.
include(GNUInstallDirs)

set(TINTARA_PACKAGE_MAINTAINER "Tintara maintainers <tintara@users.noreply.github.com>"
  CACHE STRING "The Maintainer field of the Debian package")

# The changelog as Debian keeps it: compressed, reproducibly.
find_program(GZIP_PROGRAM gzip)
set(TINTARA_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/package/changelog.gz)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${TINTARA_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${TINTARA_CHANGELOG_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(tintara_changelog ALL DEPENDS ${TINTARA_CHANGELOG_GZ})
  install(FILES ${TINTARA_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tintara)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tintara)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tintara)
set(CPACK_PACKAGE_VERSION 1.0)
set(CPACK_PACKAGE_VENDOR "The Tintara developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive colour-model explorer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tintara shows ten colour models (RGB, CMY, CMYK, HSI, HLS, YUV, YCbCr,
YIQ, RTP and HRT) on tabs. For the chosen model one channel runs along a
vertical strip and the other two span a square plane: click or drag to pick
a colour, watch the swatch follow and read its channel values.

A second window renders a lit, shaded sphere in the picked colour. With
the --headless option the program runs a script off-screen and writes
screenshots.")
set(CPACK_PACKAGE_CONTACT "${TINTARA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TINTARA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/tintara/tintara")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2 | fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
# The man page compressed, as Debian keeps man pages.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageManPages.cmake)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# The Debian package: `cpack -G DEB` in build/ (./scripts/package runs it)
# makes rookvale-editor_<version>_<arch>.deb of what `cmake --install` puts
# in place under /usr. Its dependencies come from the libraries the programs
# link (dpkg-shlibdeps); version, summary and homepage from project().
include(GNUInstallDirs)

set(ROOKVALE_PACKAGE_NAME rookvale-editor)
set(ROOKVALE_MAINTAINER "Rookvale Character Editor developers <editor@rookvale.example>")
# SPDX form, as the AppStream metadata and the copyright file give it.
set(ROOKVALE_LICENSE LicenseRef-proprietary)
# The long description, paragraphs a blank line apart, lines of at most 79
# characters: the package's and, joined, the AppStream metadata's.
file(READ "${PROJECT_SOURCE_DIR}/desktop/description.txt" ROOKVALE_DESCRIPTION)
string(STRIP "${ROOKVALE_DESCRIPTION}" ROOKVALE_DESCRIPTION)

# Debian's documents of the package: the copyright file and the changelog,
# whose one entry is this version, dated with its release.
execute_process(COMMAND date -u -R -d "${ROOKVALE_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE ROOKVALE_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ROOKVALE_PACKAGE_DOCS "${PROJECT_BINARY_DIR}/package-docs")
configure_file("${PROJECT_SOURCE_DIR}/desktop/changelog.in" "${ROOKVALE_PACKAGE_DOCS}/changelog" @ONLY)
add_custom_command(
  OUTPUT "${ROOKVALE_PACKAGE_DOCS}/changelog.gz"
  COMMAND gzip -9nkf "${ROOKVALE_PACKAGE_DOCS}/changelog"
  DEPENDS "${ROOKVALE_PACKAGE_DOCS}/changelog"
  VERBATIM)
add_custom_target(rookvale-changelog ALL DEPENDS "${ROOKVALE_PACKAGE_DOCS}/changelog.gz")
install(FILES "${PROJECT_SOURCE_DIR}/desktop/copyright" "${ROOKVALE_PACKAGE_DOCS}/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${ROOKVALE_PACKAGE_NAME}")

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME "${ROOKVALE_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROOKVALE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${ROOKVALE_DESCRIPTION}")
# Not "games": that section is for games, installed in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

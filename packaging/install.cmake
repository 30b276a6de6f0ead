# What is installed, and the Debian package CPack makes of it.
include(GNUInstallDirs)

install(TARGETS almanac RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page goes in compressed, without a time stamp in the gzip header,
# so that the same sources give the same package.
find_program(ALMANAC_GZIP gzip REQUIRED)
set(manual_page ${PROJECT_BINARY_DIR}/almanac.1.gz)
add_custom_command(OUTPUT ${manual_page}
    COMMAND ${ALMANAC_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/man/almanac.1 > ${manual_page}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/almanac.1
    VERBATIM)
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND ${ALMANAC_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${manual_page} ${changelog})
install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME almanac)

# The changelog's newest entry names the version being built.
file(STRINGS packaging/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^almanac \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME almanac)
set(CPACK_PACKAGE_VENDOR "the almanac authors")
set(CPACK_PACKAGE_CONTACT "The almanac authors <almanac@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full and new moons, equinoxes and solstices of any year")
set(CPACK_PACKAGE_DESCRIPTION
"Asked for a year, almanac lists every day of that year with a full moon, a
new moon, an equinox or a solstice, the equinoxes and solstices with their
time of day in Jerusalem local mean solar time. Any 32-bit year can be asked
for: the Julian calendar up to 4 October 1582, the Gregorian calendar from 15
October 1582, and years before Christ as negative numbers. Each event comes
from a mean cycle anchored at one reference event, so a date may be off by
one day. It runs in a terminal or reads its years from a script.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A static program depends on nothing; a dynamic one on what it links.
if(NOT ALMANAC_STATIC)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

# What is installed, and the Debian package CPack makes of it.
include(GNUInstallDirs)

# An install creates its folders 0755 whatever the umask; so does the
# package (packaging/package_folders.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Where a plain install writes. Before anything is written, the directories
# it is about to create are noted, for the uninstall target to remove again.
set(program_destination ${CMAKE_INSTALL_BINDIR})
set(manual_destination ${CMAKE_INSTALL_MANDIR}/man1)
set(docs_destination ${CMAKE_INSTALL_DOCDIR})
set(install_directories ${program_destination} ${manual_destination} ${docs_destination})
install(CODE "set(destinations \"${install_directories}\")
    set(record \"${PROJECT_BINARY_DIR}/install_directories.txt\")
    include(\"${PROJECT_SOURCE_DIR}/packaging/note_directories.cmake\")")

install(TARGETS almanac RUNTIME DESTINATION ${program_destination})
# A stripped install (the package's) drops the compiler's notes too.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program_destination}/almanac\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()")

# The manual page goes in compressed, without a time stamp in the gzip header,
# so that the same sources give the same package.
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
install(FILES ${manual_page} DESTINATION ${manual_destination})
install(FILES packaging/copyright ${changelog} DESTINATION ${docs_destination})
# The lintian override is the package's alone: a plain install leaves it out.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME almanac COMPONENT lintian EXCLUDE_FROM_ALL)

# cmake --build <build> --target uninstall: removes what the last install
# wrote, and the directories it created once they are empty.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -D build=${PROJECT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/packaging/uninstall.cmake
    VERBATIM)

# The changelog's newest entry names the version being built.
file(STRINGS packaging/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^almanac \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}")
endif()

# The same commit gives the same package: the archives' times are those of
# the last commit, or of the newest changelog entry outside git, unless the
# caller sets SOURCE_DATE_EPOCH.
set(source_date_epoch "$ENV{SOURCE_DATE_EPOCH}")
if(source_date_epoch STREQUAL "" AND ALMANAC_GIT_CHECKOUT)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(source_date_epoch STREQUAL "")
    file(STRINGS packaging/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" entry_date "${signature}")
    execute_process(COMMAND date -u -d "${entry_date}" +%s
        OUTPUT_VARIABLE source_date_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
file(WRITE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake
"if(\"\$ENV{SOURCE_DATE_EPOCH}\" STREQUAL \"\")
    set(ENV{SOURCE_DATE_EPOCH} ${source_date_epoch})
endif()
")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)

set(CPACK_GENERATOR DEB)
# Everything a plain install writes, and the lintian override.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};almanac;ALL;/;${PROJECT_BINARY_DIR};almanac;lintian;/")
set(CPACK_PACKAGE_NAME almanac)
set(CPACK_PACKAGE_VENDOR "the almanac authors")
set(CPACK_PACKAGE_CONTACT "The almanac authors <almanac@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full and new moons, equinoxes and solstices of any year")
# The long description, which the Debian source package reads too.
file(READ packaging/description CPACK_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/package_folders.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/package_modes.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A static program depends on nothing; a dynamic one on what it links.
if(NOT ALMANAC_LINKS_STATICALLY)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

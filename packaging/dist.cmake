# cmake --workflow --preset dist: almanac-<version>.tar.gz of the last
# commit's tracked files, with the commit's times, modes 0644 and 0755 and
# no gzip time stamp, so that one commit always gives the same tarball;
# and its SHA-256 sum beside it, in the form sha256sum -c reads. What
# .gitattributes marks export-ignore (CI, lint and the Debian packaging)
# stays out: the tarball holds what a user builds, tests and installs.
set(dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
if(ALMANAC_GIT_CHECKOUT)
    add_custom_target(dist
        COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} -c tar.umask=0022
                archive --format=tar --prefix=${dist_name}/ HEAD
                | ${ALMANAC_GZIP} -9 -n > ${PROJECT_BINARY_DIR}/${dist_name}.tar.gz
        COMMAND ${CMAKE_COMMAND} -E sha256sum ${dist_name}.tar.gz > ${dist_name}.tar.gz.sha256
        # Mode 0644, as the Debian package's, whatever the umask.
        COMMAND chmod 0644 ${dist_name}.tar.gz ${dist_name}.tar.gz.sha256
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        COMMENT "Writing ${PROJECT_BINARY_DIR}/${dist_name}.tar.gz and its SHA-256 sum"
        VERBATIM)
else()
    add_custom_target(dist
        COMMAND ${CMAKE_COMMAND} -E echo "the release tarball is made from a git clone"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

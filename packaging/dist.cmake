# cmake --workflow --preset dist: almanac-<version>.tar.gz of the last
# commit's tracked files, with the commit's times and no gzip time stamp,
# so that one commit always gives the same tarball.
set(dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
if(ALMANAC_GIT_CHECKOUT)
    add_custom_target(dist
        COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} archive --format=tar --prefix=${dist_name}/ HEAD
                | ${ALMANAC_GZIP} -9 -n > ${PROJECT_BINARY_DIR}/${dist_name}.tar.gz
        COMMENT "Writing ${PROJECT_BINARY_DIR}/${dist_name}.tar.gz"
        VERBATIM)
else()
    add_custom_target(dist
        COMMAND ${CMAKE_COMMAND} -E echo "the release tarball is made from a git clone"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

# cmake --workflow --preset windows-zip: almanac-<version>-windows-<cpu>.zip,
# with almanac.exe, its README and manual for Windows (packaging/windows)
# and the licence, as plain text, in a folder of that name; and its SHA-256
# sum beside it, in the form sha256sum -c reads. One commit always gives the
# same zip: the image has no time stamp (--no-insert-timestamp), and every
# member has the last commit's time (SOURCE_DATE_EPOCH, when set, instead;
# outside a git clone, as from the release tarball, it must be), mode 0644
# or 0755, a fixed place in the order and no extra fields (zip -X).
set(windows_zip_name ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
find_program(ALMANAC_ZIP zip)
if(ALMANAC_ZIP)
    add_custom_target(windows_zip
        COMMAND ${CMAKE_COMMAND}
            -D NAME=${windows_zip_name}
            -D VERSION=${PROJECT_VERSION}
            -D PROGRAM=$<TARGET_FILE:almanac>
            -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -D GIT=$<$<BOOL:${ALMANAC_GIT_CHECKOUT}>:${GIT_EXECUTABLE}>
            -D ZIP=${ALMANAC_ZIP}
            -P ${PROJECT_SOURCE_DIR}/packaging/windows_zip_make.cmake
        DEPENDS almanac
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        COMMENT "Writing ${PROJECT_BINARY_DIR}/${windows_zip_name}.zip and its SHA-256 sum"
        VERBATIM)
else()
    add_custom_target(windows_zip
        COMMAND ${CMAKE_COMMAND} -E echo "the Windows zip needs zip"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

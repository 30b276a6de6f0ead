# Makes the page's zip (cmake/web.cmake) in the current folder:
#   cmake -D NAME=... -D PAGE_DIR=... -D SOURCE_DIR=... -D GIT=... -D ZIP=... -P web_zip_make.cmake
# One commit always gives the same zip: every member has the last
# commit's time (SOURCE_DATE_EPOCH, when set, instead), mode 0644 (the
# folder 0755), a fixed place in the order and no extra fields (zip -X).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

set(stage ${CMAKE_CURRENT_BINARY_DIR}/web-zip)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${NAME})
set(files index.html page.js almanac.js xterm.js xterm.css LICENSE LICENSE.xterm)
set(members ${NAME}/)
foreach(name ${files})
    file(COPY_FILE ${PAGE_DIR}/${name} ${stage}/${NAME}/${name})
    list(APPEND members ${NAME}/${name})
endforeach()
file(CHMOD_RECURSE ${stage}/${NAME} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${stage}/${NAME} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# zip keeps local times: in UTC, the same time whatever the machine's zone.
set(ENV{TZ} UTC)
execute_process(COMMAND touch -h -d @${epoch} ${members} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${NAME}.zip)
execute_process(COMMAND ${ZIP} -X -q -9 ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.zip ${members}
    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E sha256sum ${NAME}.zip
    OUTPUT_FILE ${NAME}.zip.sha256 COMMAND_ERROR_IS_FATAL ANY)

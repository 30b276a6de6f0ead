# Makes the Windows zip (packaging/windows_zip.cmake) in the current folder:
#   cmake -D NAME=... -D VERSION=... -D PROGRAM=... -D SOURCE_DIR=... -D GIT=...
#         -D ZIP=... -P windows_zip_make.cmake
#   (GIT empty outside a git clone: then SOURCE_DATE_EPOCH gives the time)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
elseif(GIT STREQUAL "")
    message(FATAL_ERROR "outside a git clone, set SOURCE_DATE_EPOCH: the zip's members take that time")
else()
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

set(stage ${CMAKE_CURRENT_BINARY_DIR}/windows-zip)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${NAME})
set(folder ${stage}/${NAME})

# Stripped by its link already (strip would stamp a time in it).
file(COPY_FILE ${PROGRAM} ${folder}/almanac.exe)
# The text files in ASCII with Windows line ends, which Notepad and type
# show as they are at any code page; @NAME@ and @VERSION@ in them are the
# zip's name and the version.
function(text_file source target)
    file(READ ${source} text)
    string(CONFIGURE "${text}" text @ONLY)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${folder}/${target} "${text}")
endfunction()
text_file(${SOURCE_DIR}/packaging/windows/README.txt README.txt)
text_file(${SOURCE_DIR}/packaging/windows/almanac.txt almanac.txt)
text_file(${SOURCE_DIR}/LICENSE LICENSE.txt)

set(members ${NAME}/ ${NAME}/almanac.exe ${NAME}/README.txt ${NAME}/LICENSE.txt ${NAME}/almanac.txt)
file(CHMOD_RECURSE ${folder} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${folder}/almanac.exe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# zip keeps local times: in UTC, the same time whatever the machine's zone.
set(ENV{TZ} UTC)
execute_process(COMMAND touch -h -d @${epoch} ${members} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${NAME}.zip)
execute_process(COMMAND ${ZIP} -X -q -9 ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.zip ${members}
    WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E sha256sum ${NAME}.zip
    OUTPUT_FILE ${NAME}.zip.sha256 COMMAND_ERROR_IS_FATAL ANY)
# Mode 0644, as the Debian package's, whatever the umask.
file(CHMOD ${NAME}.zip ${NAME}.zip.sha256 PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

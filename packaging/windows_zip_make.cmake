# Makes the Windows zip (packaging/windows_zip.cmake) in the current folder:
#   cmake -D NAME=... -D VERSION=... -D PROGRAM=... -D SOURCE_DIR=... -D GIT=...
#         -D ZIP=... -P windows_zip_make.cmake
#   (GIT empty outside a git clone: then SOURCE_DATE_EPOCH gives the time)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.cmake)
zip_epoch(epoch "${GIT}" ${SOURCE_DIR})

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
make_zip(${stage} ${NAME} ${epoch} ${ZIP} "${members}")

# Makes the page's zip (cmake/web.cmake) in the current folder:
#   cmake -D NAME=... -D PAGE_DIR=... -D SOURCE_DIR=... -D GIT=... -D ZIP=... -P web_zip_make.cmake
# Every member mode 0644, the folder 0755; reproducible_zip.cmake makes the
# zip and its sum.
include(${CMAKE_CURRENT_LIST_DIR}/reproducible_zip.cmake)
zip_epoch(epoch "${GIT}" ${SOURCE_DIR})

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
make_zip(${stage} ${NAME} ${epoch} ${ZIP} "${members}")

# cmake -D build=<build tree> -P uninstall.cmake: removes each file of the
# build's install manifest, then each directory the install created (as
# note_directories.cmake recorded) that is left empty, the deepest first.
set(manifest "${build}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
    message(FATAL_ERROR "nothing to uninstall: ${manifest} is missing")
endif()
file(STRINGS "${manifest}" files)
foreach(file IN LISTS files)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    endif()
endforeach()

set(record "${build}/install_directories.txt")
if(EXISTS "${record}")
    file(STRINGS "${record}" directories)
    list(SORT directories ORDER DESCENDING)  # a directory after those inside it
    foreach(directory IN LISTS directories)
        file(GLOB entries LIST_DIRECTORIES true "${directory}/*" "${directory}/.*")
        if(IS_DIRECTORY "${directory}" AND entries STREQUAL "")
            message(STATUS "Removing: ${directory}/")
            file(REMOVE_RECURSE "${directory}")
        endif()
    endforeach()
endif()

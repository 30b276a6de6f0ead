# Run at the start of an install: writes to ${record} each directory, from
# the prefix down to each of ${destinations}, that does not exist yet.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(missing)
foreach(destination IN LISTS destinations)
    set(directory "${root}/${destination}")
    while(NOT directory STREQUAL "" AND NOT EXISTS "${directory}")
        list(APPEND missing "${directory}")
        cmake_path(GET directory PARENT_PATH directory)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES missing)
list(JOIN missing "\n" lines)
file(WRITE "${record}" "${lines}\n")

# Run by CPack on each package it has made: the archive's members, and the
# .deb itself, in mode 0644 whatever the umask it was made under. CPack's ar
# writer takes each member's mode from the file it wrote for it, which the
# umask masks; dpkg ignores those modes, but they are bytes of the package,
# which must be the same for one commit. An ar member's header is 60 bytes
# of text: its mode is the 8 at offset 40, in octal, padded with blanks; its
# size the 10 at offset 48; the member follows, padded to an even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE "${package}" package_size)
    set(header_at 8)  # after the magic "!<arch>\n"
    while(header_at LESS package_size)
        file(READ "${package}" header OFFSET ${header_at} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        if(NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no ar member header at byte ${header_at}")
        endif()
        math(EXPR mode_at "${header_at} + 40")
        execute_process(
            COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
                    sh "${package}" ${mode_at}
            COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR header_at "${header_at} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
    file(CHMOD "${package}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()

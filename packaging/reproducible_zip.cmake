# What the release zips share (windows_zip_make.cmake, web_zip_make.cmake):
# one commit always gives the same zip, each member at one time, in a fixed
# order, without extra fields (zip -X), the zip and its sum mode 0644.

# The members' time: SOURCE_DATE_EPOCH where set, else the last commit's
# (GIT empty outside a git clone, where SOURCE_DATE_EPOCH must be set).
function(zip_epoch out git source_dir)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch $ENV{SOURCE_DATE_EPOCH})
    elseif(git STREQUAL "")
        message(FATAL_ERROR "outside a git clone, set SOURCE_DATE_EPOCH: the zip's members take that time")
    else()
        execute_process(COMMAND ${git} -C ${source_dir} log -1 --format=%ct
            OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endif()
    set(${out} ${epoch} PARENT_SCOPE)
endfunction()

# Zips the members, paths within stage, into NAME.zip in the current
# folder at the epoch's time, and writes NAME.zip.sha256 beside it.
function(make_zip stage name epoch zip members)
    # zip keeps local times: in UTC, the same time whatever the machine's zone.
    set(ENV{TZ} UTC)
    execute_process(COMMAND touch -h -d @${epoch} ${members} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${name}.zip)
    execute_process(COMMAND ${zip} -X -q -9 ${CMAKE_CURRENT_BINARY_DIR}/${name}.zip ${members}
        WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${CMAKE_COMMAND} -E sha256sum ${name}.zip
        OUTPUT_FILE ${name}.zip.sha256 COMMAND_ERROR_IS_FATAL ANY)
    # Mode 0644, as the Debian package's, whatever the umask.
    file(CHMOD ${name}.zip ${name}.zip.sha256 PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

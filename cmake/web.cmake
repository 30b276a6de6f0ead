# The page (cmake --preset web): build/web/page/, a folder of static files
# that any web server serves and a browser opens from the file system too:
# index.html and its script, the program (almanac.js, its WebAssembly
# inside), the terminal (xterm.js and its style, from npm, at the version
# web/package-lock.json pins) and the licences. The terminal comes from
# `npm ci` in the build tree, so the source tree stays as it is.
set(ALMANAC_PAGE_DIR ${PROJECT_BINARY_DIR}/page)
set(npm_dir ${PROJECT_BINARY_DIR}/npm)
set(xterm_dir ${npm_dir}/node_modules/@xterm/xterm)
find_program(ALMANAC_NPM npm REQUIRED)
add_custom_command(
    OUTPUT ${xterm_dir}/lib/xterm.js ${xterm_dir}/css/xterm.css ${xterm_dir}/LICENSE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${npm_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/package.json
        ${PROJECT_SOURCE_DIR}/web/package-lock.json ${npm_dir}
    COMMAND ${ALMANAC_NPM} ci --omit=dev --ignore-scripts --no-audit --no-fund --no-update-notifier --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${xterm_dir}/lib/xterm.js ${xterm_dir}/css/xterm.css ${xterm_dir}/LICENSE
    DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json
    WORKING_DIRECTORY ${npm_dir}
    COMMENT "The terminal, xterm.js, from npm as web/package-lock.json pins it"
    VERBATIM)
add_custom_target(web_page ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ALMANAC_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/page.js
        $<TARGET_FILE:almanac> ${xterm_dir}/lib/xterm.js ${xterm_dir}/css/xterm.css
        ${PROJECT_SOURCE_DIR}/LICENSE ${ALMANAC_PAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${xterm_dir}/LICENSE ${ALMANAC_PAGE_DIR}/LICENSE.xterm
    DEPENDS almanac ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/page.js
        ${xterm_dir}/lib/xterm.js ${xterm_dir}/css/xterm.css ${xterm_dir}/LICENSE
    COMMENT "The page, in ${ALMANAC_PAGE_DIR}"
    VERBATIM)

# cmake --workflow --preset web-zip: almanac-<version>-web.zip, the page's
# folder under that name, and its SHA-256 sum beside it, in the form
# sha256sum -c reads; one commit always gives the same zip.
set(web_zip_name ${PROJECT_NAME}-${PROJECT_VERSION}-web)
find_program(ALMANAC_ZIP zip)
if(ALMANAC_GIT_CHECKOUT AND ALMANAC_ZIP)
    add_custom_target(web_zip
        COMMAND ${CMAKE_COMMAND}
            -D NAME=${web_zip_name}
            -D PAGE_DIR=${ALMANAC_PAGE_DIR}
            -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
            -D GIT=${GIT_EXECUTABLE}
            -D ZIP=${ALMANAC_ZIP}
            -P ${PROJECT_SOURCE_DIR}/packaging/web_zip_make.cmake
        DEPENDS web_page
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        COMMENT "Writing ${PROJECT_BINARY_DIR}/${web_zip_name}.zip and its SHA-256 sum"
        VERBATIM)
else()
    add_custom_target(web_zip
        COMMAND ${CMAKE_COMMAND} -E echo "the page's zip is made from a git clone, with zip"
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()

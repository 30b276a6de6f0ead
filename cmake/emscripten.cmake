# Debian's Emscripten (package emscripten): its own toolchain file, and
# its tools run with Debian's JavaScript modules found (acorn), wherever
# Node.js itself comes from. The tests run under Node.js.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(EXISTS /usr/share/nodejs/acorn)
    set(CMAKE_C_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
    set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
    set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
endif()
find_program(ALMANAC_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ALMANAC_NODE})

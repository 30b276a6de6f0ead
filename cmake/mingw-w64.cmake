# Windows with Debian's mingw-w64 cross compilers (g++-mingw-w64-x86-64,
# g++-mingw-w64-i686); included by the toolchain file of each, which sets
# CMAKE_SYSTEM_PROCESSOR and ALMANAC_MINGW_TRIPLE. The unit tests run under
# wine.
# The compilers of the POSIX thread model: GoogleTest needs std::mutex,
# which the win32 model of GCC 12 lacks; the static link takes in what the
# program uses of winpthread, so no DLL of it is needed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ALMANAC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ALMANAC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ALMANAC_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ALMANAC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# GoogleTest built for the target lies outside the root (CMAKE_PREFIX_PATH).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
find_program(ALMANAC_WINE wine)
if(ALMANAC_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ALMANAC_WINE})
endif()

# 32-bit Windows (i686), computing with SSE2 as the i386 build does:
# cmake --preset windows-i686.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ALMANAC_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Cross build of the 32-bit Windows console program with Debian's
# g++-mingw-w64-i686:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
#   cmake --build build-win32 -j8        # -> build-win32/trevlin.exe
set(TREVLIN_MINGW_TRIPLET i686-w64-mingw32)
set(TREVLIN_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

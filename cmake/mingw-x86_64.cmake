# Cross build of the same sources as a 64-bit Windows console program with
# Debian's g++-mingw-w64-x86-64 (runs under a 64-bit-only Wine):
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
#   cmake --build build-win64 -j8        # -> build-win64/trevlin.exe
set(TREVLIN_MINGW_TRIPLET x86_64-w64-mingw32)
set(TREVLIN_MINGW_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

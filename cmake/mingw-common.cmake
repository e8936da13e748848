# Shared part of the MinGW-w64 cross toolchains.  The including file sets
# TREVLIN_MINGW_TRIPLET (i686-w64-mingw32 or x86_64-w64-mingw32) first.
#
# The compilers are the "-posix" flavour (winpthreads threading model) and
# every program is linked with -static, so the .exe needs no runtime DLL of
# the compiler beside it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TREVLIN_MINGW_PROCESSOR})

set(CMAKE_C_COMPILER ${TREVLIN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVLIN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TREVLIN_MINGW_TRIPLET}-windres)

# The main thread's stack on Windows is 1 MiB unless the program asks for
# more, against 8 MiB on Linux; the search recurses up to its full depth
# with a board and a move list on every frame, so reserve 16 MiB.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--stack,16777216")

# Look for libraries and headers of the target only, programs of the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TREVLIN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GoogleTest is a host library: the cross build makes the program only.
set(TREVLIN_TESTS OFF CACHE BOOL "Build the test suite")

# Boost's headers through a folder that holds only a link to them.
get_property(_trevlin_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _trevlin_in_try_compile)
  include(${CMAKE_CURRENT_LIST_DIR}/boost-link.cmake)
  trevlin_boost_link_folder(mingw-boost-include)
endif()

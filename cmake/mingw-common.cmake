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

# Boost is used header-only, and its headers do not depend on the target, so
# the host's copy serves.  The folder that holds it (on Debian /usr/include)
# also holds the host's C library headers, which must never reach the MinGW
# compiler; so the build directory gets a folder of its own that holds only a
# link named "boost" to the Boost headers, and that folder is the one put on
# the include path.
get_property(_trevlin_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _trevlin_in_try_compile)
  set(TREVLIN_BOOST_HEADERS "" CACHE PATH
      "Folder that holds boost/version.hpp (found by a check when empty)")
  if(NOT TREVLIN_BOOST_HEADERS)
    set(_trevlin_boost_candidates)
    if(DEFINED ENV{BOOST_ROOT})
      list(APPEND _trevlin_boost_candidates "$ENV{BOOST_ROOT}/include" "$ENV{BOOST_ROOT}")
    endif()
    list(APPEND _trevlin_boost_candidates /usr/include /usr/local/include)
    foreach(_dir IN LISTS _trevlin_boost_candidates)
      if(EXISTS "${_dir}/boost/version.hpp")
        set(TREVLIN_BOOST_HEADERS "${_dir}" CACHE PATH
            "Folder that holds boost/version.hpp (found by a check when empty)" FORCE)
        break()
      endif()
    endforeach()
  endif()
  if(NOT EXISTS "${TREVLIN_BOOST_HEADERS}/boost/version.hpp")
    message(FATAL_ERROR "Boost headers not found: install libboost-dev or set "
                        "-DTREVLIN_BOOST_HEADERS=<folder holding boost/version.hpp>")
  endif()
  set(_trevlin_boost_only "${CMAKE_BINARY_DIR}/mingw-boost-include")
  file(MAKE_DIRECTORY "${_trevlin_boost_only}")
  file(REMOVE "${_trevlin_boost_only}/boost")
  file(CREATE_LINK "${TREVLIN_BOOST_HEADERS}/boost" "${_trevlin_boost_only}/boost" SYMBOLIC)
  set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "")
  set(Boost_NO_SYSTEM_PATHS ON CACHE BOOL "")
  set(Boost_INCLUDE_DIR "${_trevlin_boost_only}" CACHE PATH "Boost headers (link folder)" FORCE)
endif()

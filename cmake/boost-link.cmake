# Boost is used header-only, and its headers do not depend on the target, so
# the host's copy serves a cross build too.  The folder that holds it (on
# Debian /usr/include) also holds the host's C library headers, which must
# never reach a cross compiler (MinGW-w64's, emscripten's); so the build
# directory gets a folder of its own that holds only a link named "boost" to
# the Boost headers, and that folder is the one put on the include path.
#
#   trevlin_boost_link_folder(<name>)   the folder is ${CMAKE_BINARY_DIR}/<name>
function(trevlin_boost_link_folder name)
  set(TREVLIN_BOOST_HEADERS "" CACHE PATH
      "Folder that holds boost/version.hpp (found by a check when empty)")
  if(NOT TREVLIN_BOOST_HEADERS)
    set(candidates)
    if(DEFINED ENV{BOOST_ROOT})
      list(APPEND candidates "$ENV{BOOST_ROOT}/include" "$ENV{BOOST_ROOT}")
    endif()
    list(APPEND candidates /usr/include /usr/local/include)
    foreach(dir IN LISTS candidates)
      if(EXISTS "${dir}/boost/version.hpp")
        set(TREVLIN_BOOST_HEADERS "${dir}" CACHE PATH
            "Folder that holds boost/version.hpp (found by a check when empty)" FORCE)
        break()
      endif()
    endforeach()
  endif()
  if(NOT EXISTS "${TREVLIN_BOOST_HEADERS}/boost/version.hpp")
    message(FATAL_ERROR "Boost headers not found: install libboost-dev or set "
                        "-DTREVLIN_BOOST_HEADERS=<folder holding boost/version.hpp>")
  endif()
  set(only "${CMAKE_BINARY_DIR}/${name}")
  file(MAKE_DIRECTORY "${only}")
  file(REMOVE "${only}/boost")
  file(CREATE_LINK "${TREVLIN_BOOST_HEADERS}/boost" "${only}/boost" SYMBOLIC)
  set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "")
  set(Boost_NO_SYSTEM_PATHS ON CACHE BOOL "")
  set(Boost_INCLUDE_DIR "${only}" CACHE PATH "Boost headers (link folder)" FORCE)
endfunction()

# The WebAssembly engine, built with emscripten (em++) through its CMake
# toolchain file (emcmake):
#
#   emcmake cmake -S . -B build-web/threads -DTREVLIN_WEB_THREADS=ON
#   cmake --build build-web/threads --target trevlin
#
# makes trevlin-threads.js, .wasm and .worker.js there (with
# -DTREVLIN_WEB_THREADS=OFF: trevlin-single.js and .wasm, one thread, for
# pages without shared memory).  `./build.sh web` builds both and puts them
# together with the scripts of web/ into build-web/ and the npm package.
#
# Each is a factory, TrevlinEngine(module) -> Promise, that web/trevlin.js
# (the Web Worker) and web/cli.js (Node.js) call.  The engine's main()
# runs on a thread of its own (PROXY_TO_PTHREAD), so that the thread of the
# script stays free to pass the lines that arrive to src/platform_web.cpp.

option(TREVLIN_WEB_THREADS "Web build with threads (needs shared memory: SharedArrayBuffer)" ON)

# The memory grows as the tables need, up to this ceiling; the platform
# layer gives the tables (Hash) at most half of it, since a resize holds the
# old table and the new one at once.
set(TREVLIN_WEB_MEMORY_MB 2048)
# The search recurses up to its full depth with a board and a move list on
# every frame: every thread gets the stack a Linux thread gets.
set(TREVLIN_WEB_STACK_MB 8)

set(TREVLIN_TESTS OFF CACHE BOOL "Build the test suite" FORCE)
include(${CMAKE_SOURCE_DIR}/cmake/boost-link.cmake)
trevlin_boost_link_folder(web-boost-include)

# The same optimisation for every file, set here rather than by the build
# type: -O3, and link-time optimisation over all of them.
#
# C++ exceptions are emscripten's JavaScript-based ones (-fexceptions): the
# search stops by throwing from its interrupt check, and errors in commands
# are thrown strings.  They cost nothing measurable: a build without any
# catching (where a throw aborts) runs the bench no faster.  WebAssembly's
# own exceptions (-fwasm-exceptions) do not work here: with this
# emscripten's libraries (3.1.6, with clang 14) a typed catch fails on
# threads (catch (...) works), since the compiler keeps the landing pad's
# context in a plain global where the unwinder reads a thread-local one;
# and Asyncify, which the one-thread build needs, does not take them.
#
# SIMD128 (-msimd128) carries the network's vector path (src/nnue/simd.cpp);
# every browser and Node.js version the page supports runs it.
set(TREVLIN_WEB_FLAGS -O3 -flto -fexceptions -msimd128)
if(TREVLIN_WEB_THREADS)
  list(APPEND TREVLIN_WEB_FLAGS -pthread)
  set(TREVLIN_WEB_NAME trevlin-threads)
else()
  set(TREVLIN_WEB_NAME trevlin-single)
endif()
add_compile_options(${TREVLIN_WEB_FLAGS})
# A long, a size_t and a pointer are 32 bits here and 64 natively: a 64-bit
# value (a bitboard, a key) that goes into one of them without a cast loses
# its upper half in this build only, where no test of the native program
# can see it.  Such a conversion stops the build.
add_compile_options(-Werror=shorten-64-to-32)
add_compile_definitions(TREVLIN_WEB_MEMORY_MB=${TREVLIN_WEB_MEMORY_MB})

math(EXPR _trevlin_memory "${TREVLIN_WEB_MEMORY_MB} * 1024 * 1024")
math(EXPR _trevlin_stack "${TREVLIN_WEB_STACK_MB} * 1024 * 1024")
set(TREVLIN_WEB_LINK_FLAGS
    ${TREVLIN_WEB_FLAGS}
    -sENVIRONMENT=web,worker,node
    -sMODULARIZE=1 -sEXPORT_NAME=TrevlinEngine
    -sEXIT_RUNTIME=1
    # The static tables take about 24 MB.
    -sINITIAL_MEMORY=64MB -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=${_trevlin_memory}
    -sTOTAL_STACK=${_trevlin_stack}
    -sEXPORTED_FUNCTIONS=_main,_trevlin_setup,_trevlin_input,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=stringToUTF8,lengthBytesUTF8
    --pre-js ${CMAKE_SOURCE_DIR}/web/pre.js)
if(TREVLIN_WEB_THREADS)
  list(APPEND TREVLIN_WEB_LINK_FLAGS
       -sPROXY_TO_PTHREAD=1 -sDEFAULT_PTHREAD_STACK_SIZE=${_trevlin_stack}
       # main() and the input reader from the start; a search's helpers get
       # their workers when they first start, and keep them.
       -sPTHREAD_POOL_SIZE=2
       # Growing shared memory slows the JavaScript side, which only
       # passes lines here.
       -Wno-pthreads-mem-growth)
else()
  # One thread: the input comes in while the program sleeps; Asyncify saves
  # the stack there, the whole depth of a search.
  list(APPEND TREVLIN_WEB_LINK_FLAGS -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=4194304)
endif()

# The npm package's description, with the project's version (npm's has
# three numbers).
set(TREVLIN_REPOSITORY "git+https://example.org/trevlin.git" CACHE STRING
    "Where the package says its source is (package.json's repository)")
set(TREVLIN_NPM_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(PROJECT_VERSION_PATCH STREQUAL "")
  string(APPEND TREVLIN_NPM_VERSION ".0")
else()
  string(APPEND TREVLIN_NPM_VERSION ".${PROJECT_VERSION_PATCH}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/web/package.json.in ${CMAKE_BINARY_DIR}/package.json @ONLY)

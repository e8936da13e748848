#!/bin/bash
# Builds Trevlin and runs it or its tests.
#
#   ./build.sh         release build in build/, then start the engine
#   ./build.sh build   release build only
#   ./build.sh test    release build and AddressSanitizer + UndefinedBehavior-
#                      Sanitizer build (build-sanitize/), the test suite in both
#   ./build.sh tsan    ThreadSanitizer build (build-tsan/): the search and
#                      thread tests with four search threads, and the
#                      protocol scenarios beside the input reader thread
#   ./build.sh windows the 32-bit Windows console program, cross-built with
#                      MinGW-w64 (build-win32/trevlin.exe)
#   ./build.sh package the Debian package trevlin_<version>_<arch>.deb, made
#                      by CPack from the release build in build/
#
# Missing Debian packages are installed with apt-get when run as root;
# otherwise the script names them and stops.
set -euo pipefail

cd "$(dirname "$0")"
PACKAGES=(g++ cmake make libboost-dev libgtest-dev python3)
JOBS=${TREVLIN_JOBS:-$(nproc 2>/dev/null || echo 4)}  # TREVLIN_JOBS: fewer on a shared machine

ensure_packages() {  # ensure_packages [extra packages...]
  local wanted=("${PACKAGES[@]}" "$@")
  if ! command -v dpkg-query >/dev/null 2>&1; then
    # Not a Debian system: let CMake report what it cannot find.
    return 0
  fi
  local missing=()
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Trevlin needs these packages, which are not installed: ${missing[*]}" >&2
    echo "Install them as root with: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

build() {  # build <dir> <cmake options...>
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

mode=${1:-run}
case "$mode" in
  run)
    ensure_packages
    build build -DCMAKE_BUILD_TYPE=Release
    exec ./build/trevlin
    ;;
  build)
    ensure_packages
    build build -DCMAKE_BUILD_TYPE=Release
    ;;
  test)
    ensure_packages
    build build -DCMAKE_BUILD_TYPE=Release
    (cd build && ctest --output-on-failure -j "$JOBS")
    build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTREVLIN_SANITIZE=ON
    (cd build-sanitize && ctest --output-on-failure -j "$JOBS")
    ;;
  tsan)
    ensure_packages
    build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVLIN_TSAN=ON
    # Any race report fails the run at once.  A refused allocation (the
    # scenarios ask for tables too large to have) comes back as a null
    # pointer, as it does in the release build.
    export TSAN_OPTIONS="halt_on_error=1 exitcode=66 allocator_may_return_null=1 ${TSAN_OPTIONS:-}"
    TREVLIN_TEST_THREADS=4 build-tsan/tests/unit_tests \
      --gtest_filter='Search_Test.*:Threads_Test.*:Transposition_Table.*:Modern_Search_Test.*'
    python3 tests/e2e/test_threads.py build-tsan/trevlin tests/data
    # The input reader thread beside the search: the protocol and UCI
    # scenarios, the end of input in every state among them.
    python3 tests/e2e/test_protocol.py build-tsan/trevlin tests/data
    python3 tests/e2e/test_uci.py build-tsan/trevlin tests/data
    python3 tests/e2e/test_multipv.py build-tsan/trevlin tests/data
    ;;
  windows)
    ensure_packages g++-mingw-w64-i686
    build build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
    echo "built build-win32/trevlin.exe"
    ;;
  package)
    # dpkg-shlibdeps (dpkg-dev) and file find the package's dependencies.
    ensure_packages dpkg-dev file
    build build -DCMAKE_BUILD_TYPE=Release
    rm -f build/trevlin_*.deb
    (cd build && cpack -G DEB >/dev/null)
    deb=$(cd build && ls trevlin_*.deb)
    mv "build/$deb" .
    echo "built $deb"
    ;;
  *)
    echo "usage: $0 [run|build|test|tsan|windows|package]" >&2
    exit 2
    ;;
esac

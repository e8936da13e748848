#!/bin/bash
# Builds Trevlin and runs it or its tests.
#
#   ./build.sh         release build in build/, then start the engine
#   ./build.sh build   release build only
#   ./build.sh test    release build and AddressSanitizer + UndefinedBehavior-
#                      Sanitizer build (build-sanitize/), the test suite in both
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
JOBS=$(nproc 2>/dev/null || echo 4)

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
    echo "usage: $0 [run|build|test|windows|package]" >&2
    exit 2
    ;;
esac

#!/bin/bash
# Builds Trevlin and runs it or its tests.
#
#   ./build.sh         release build in build/, then start the engine
#   ./build.sh build   release build only
#   ./build.sh test    release build and AddressSanitizer + UndefinedBehavior-
#                      Sanitizer build (build-sanitize/), the test suite in both;
#                      then the web build's tests if `./build.sh web` has made it
#   ./build.sh tsan    ThreadSanitizer build (build-tsan/): the search and
#                      thread tests with four search threads, the
#                      protocol scenarios beside the input reader thread,
#                      and the annotator's jobs
#   ./build.sh windows the 32-bit Windows console program, cross-built with
#                      MinGW-w64 (build-win32/trevlin.exe)
#   ./build.sh package the Debian package trevlin_<version>_<arch>.deb, made
#                      by CPack from the release build in build/
#   ./build.sh web     the WebAssembly engine with emscripten (build-web/):
#                      the Web Worker trevlin.js, the engine built with
#                      threads and without, the Node.js program cli.js and
#                      the npm package build-web/trevlin-<version>.tgz,
#                      and the page (index.html, bundled from page/ with the
#                      npm packages of page/package-lock.json)
#   ./build.sh serve [PORT]
#                      serves build-web/ on 127.0.0.1 (port 8080), cross-
#                      origin isolated so that the engine may use threads
#
# `./build.sh test` also runs the page's tests in headless chromium when the
# web build, chromium and page/'s npm packages are there, and says why it
# skips them otherwise (TREVLIN_BROWSER_TESTS=required: a skip fails).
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

# The web build: both builds of the engine (cmake/web.cmake), then the
# scripts of web/ beside them and the npm package of it all.
build_web() {
  # emscripten's optimizer runs under node and needs Debian's acorn, which a
  # node that is not Debian's own finds only on this path.
  if [ -d /usr/share/nodejs ]; then
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  fi
  local flavour
  for flavour in threads single; do
    local threads=ON
    [ "$flavour" = single ] && threads=OFF
    local said
    if ! said=$(emcmake cmake -S . -B "build-web/$flavour" -DTREVLIN_WEB_THREADS=$threads 2>&1); then
      echo "$said" >&2
      exit 1
    fi
    cmake --build "build-web/$flavour" --target trevlin -j "$JOBS"
    cp "build-web/$flavour"/trevlin-"$flavour".* build-web/
  done
  cp build-web/threads/package.json build-web/
  cp web/trevlin.js web/cli.js web/index.mjs web/index.d.ts build-web/
  cp web/README.md LICENSE build-web/
  chmod +x build-web/cli.js
  rm -f build-web/trevlin-*.tgz
  local tarball
  tarball=$(cd build-web && npm pack --silent)
  echo "built build-web/ (worker build-web/trevlin.js) and build-web/$tarball"
}

# The page: page/'s packages as its lock file names them, bundled into
# build-web/ beside the engine's worker.
build_page() {
  if [ ! -d page/node_modules ] || [ page/package-lock.json -nt page/node_modules/.package-lock.json ]; then
    (cd page && npm ci --no-audit --no-fund --loglevel=error)
  fi
  node page/build.mjs build-web
}

chromium_path() {
  if [ -n "${CHROMIUM:-}" ]; then echo "$CHROMIUM"; return; fi
  command -v chromium || command -v chromium-browser || true
}

# The page's tests (page/tests/): its rules in Node, and its scenarios in
# headless chromium on the web build, which skip, saying why, when the
# build or the browser is missing.
page_tests() {
  local why=""
  if ! command -v node >/dev/null 2>&1; then
    why="no node on the PATH"
  elif [ ! -d page/node_modules/playwright-core ]; then
    why="page/'s npm packages are not installed (./build.sh web, or npm ci in page/)"
  fi
  if [ -n "$why" ]; then
    echo "page tests skipped: $why" >&2
    [ "${TREVLIN_BROWSER_TESTS:-}" != required ] || exit 1
    return 0
  fi
  CHROMIUM=$(chromium_path) TREVLIN_WEB_DIR="$PWD/build-web" \
    node --test --test-concurrency=1 page/tests/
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
    # The web build is not made here (it needs emscripten): tested if there.
    if compgen -G "build-web/trevlin-*.tgz" >/dev/null && command -v node >/dev/null 2>&1; then
      TREVLIN_NODE_MODULES=${TREVLIN_NODE_MODULES:-$PWD/page/node_modules} \
        node --test tests/web/test_package.mjs tests/web/test_browser.mjs
    else
      echo "web tests skipped: no web build in build-web/ (./build.sh web makes it)"
    fi
    page_tests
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
    # The annotator's jobs, each with helper threads of its own.
    build-tsan/trevlin annotate tests/data/games_sample.pgn --last 8 --nodes 3000 --jobs 4 \
      --threads 2 >/dev/null
    ;;
  windows)
    ensure_packages g++-mingw-w64-i686
    build build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
    echo "built build-win32/trevlin.exe"
    ;;
  web)
    # Debian's nodejs brings npm on some systems and needs Debian's npm
    # package on others.
    web_packages=(emscripten node-acorn nodejs)
    command -v npm >/dev/null 2>&1 || web_packages+=(npm)
    ensure_packages "${web_packages[@]}"
    build_web
    build_page
    echo "built the page build-web/index.html (./build.sh serve to open it)"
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
  serve)
    if [ ! -f build-web/index.html ]; then
      echo "no page in build-web/: run ./build.sh web first" >&2
      exit 1
    fi
    exec python3 page/serve.py build-web "${2:-8080}"
    ;;
  *)
    echo "usage: $0 [run|build|test|tsan|windows|package|web|serve [PORT]]" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# The Windows smoke test: cross-builds the 32-bit console program (the one
# that is shipped) and the same sources as a 64-bit program, checks that the
# 32-bit .exe needs no compiler runtime DLL, and runs two checks under Wine on
# every build that this Wine can run (a 64-bit-only Wine runs the 64-bit
# build; with wine32 installed the 32-bit build runs too):
#   smoke_driver.py    the engine behind a real Windows pipe (pipe_relay.exe),
#                      as under a graphical interface, and then behind an
#                      ordinary (Unix) pipe, as under a Linux interface;
#   console_driver.py  the engine in Wine's console, inside a tmux pane.
#
# usage: [TREVLIN_WINE32=required] tests/windows/smoke.sh [BUILD_ROOT]
#   TREVLIN_WINE32=required: fail, rather than skip, when the 32-bit build
#   cannot run (no wine32); a kernel that runs no 32-bit programs still skips it.
#   BUILD_ROOT (default: the source tree) receives build-win32/ and build-win64/.
# Needs: g++-mingw-w64-i686, g++-mingw-w64-x86-64, wine, wine64, tmux, cmake,
# python3.
# Exits non-zero on failure.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_root=${1:-$source_dir}
jobs=${TREVLIN_JOBS:-$(nproc 2>/dev/null || echo 2)}  # TREVLIN_JOBS: fewer on a shared machine

fail() {
  echo "windows smoke: $*" >&2
  exit 1
}

for tool in cmake python3 tmux i686-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-posix wine wineserver; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool not found (install g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 tmux)"
done

build() {  # build DIR TOOLCHAIN
  mkdir -p "$1"
  # The toolchain's flags enter the cache at the first configure only.
  rm -f "$1/CMakeCache.txt"
  cmake -S "$source_dir" -B "$1" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/$2" \
        -DCMAKE_BUILD_TYPE=Release >"$1/configure.log" 2>&1 \
    || { cat "$1/configure.log"; fail "configure of $1 failed"; }
  cmake --build "$1" -j"$jobs" >"$1/build.log" 2>&1 \
    || { cat "$1/build.log"; fail "build of $1 failed"; }
  if grep -q 'warning:' "$1/build.log"; then
    grep -A3 'warning:' "$1/build.log"
    echo "windows smoke: $(basename "$1") builds with warnings"
  fi
}

win32=$build_root/build-win32
win64=$build_root/build-win64
build "$win32" mingw-i686.cmake
build "$win64" mingw-x86_64.cmake

# The shipped program: a 32-bit console executable that imports system DLLs
# only (no libstdc++, libgcc or winpthread DLL beside it).
header=$(i686-w64-mingw32-objdump -f "$win32/trevlin.exe")
grep -q 'file format pei-i386' <<<"$header" || fail "build-win32/trevlin.exe is not a 32-bit PE file"
private=$(i686-w64-mingw32-objdump -p "$win32/trevlin.exe")
grep -q 'Subsystem.*(Windows CUI)' <<<"$private" || fail "build-win32/trevlin.exe is not a console program"
# The search recurses deeper than the 1 MiB default stack of Windows allows.
grep -qE 'SizeOfStackReserve[[:space:]]+0*1000000$' <<<"$private" \
  || fail "build-win32/trevlin.exe does not reserve a 16 MiB stack"
dlls=$(sed -n 's/.*DLL Name: //p' <<<"$private" | tr 'A-Z' 'a-z' | sort -u)
echo "windows smoke: build-win32/trevlin.exe imports: $(echo $dlls)"
for dll in $dlls; do
  case $dll in
    kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ws2_32.dll|api-ms-win-*) ;;
    *) fail "build-win32/trevlin.exe needs $dll: it must be linked statically" ;;
  esac
done

# A fresh Wine prefix for this run, removed at the end.
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer dialogs
unset DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Debian's wine command takes the 32-bit loader whenever wine32 is installed,
# but some kernels run no 32-bit programs at all (exec gives "Exec format
# error", status 126): there every Wine command goes to the 64-bit loader,
# and the 32-bit build is skipped as one this machine cannot run.
kernel_runs_32bit=1
if [ -x /usr/lib/wine/wine ] && [ -x /usr/lib/wine/wine64 ]; then
  status=0
  /usr/lib/wine/wine --version >/dev/null 2>&1 || status=$?
  if [ "$status" = 126 ]; then
    kernel_runs_32bit=0
    mkdir -p "$scratch/bin"
    for name in wine wine-stable; do
      printf '#!/bin/sh\nWINELOADER=/usr/lib/wine/wine64 exec /usr/lib/wine/wine64 "$@"\n' \
        >"$scratch/bin/$name"
      chmod +x "$scratch/bin/$name"
    done
    export PATH=$scratch/bin:$PATH
    echo "windows smoke: this kernel runs no 32-bit programs: Wine's 64-bit loader only"
  fi
fi

# Making a prefix now and then fails on a loaded machine ("could not load
# kernel32.dll"): start again from nothing, a few times.
booted=0
for attempt in 1 2 3; do
  if wine wineboot -i >"$scratch/wineboot.log" 2>&1; then
    wineserver -w >/dev/null 2>&1 || true
    if [ -e "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
      booted=1
      break
    fi
  fi
  echo "windows smoke: making the Wine prefix failed (attempt $attempt):"
  cat "$scratch/wineboot.log"
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
done
[ "$booted" = 1 ] || fail "no usable Wine prefix"

passed=0
run_check() {  # run_check LABEL COMMAND...: runs one driver, adds up its count
  local label=$1 log=$scratch/check.log status=0
  shift
  "$@" 2>&1 | tee "$log" || status=$?
  local count
  count=$(sed -n 's/^windows-[a-z]*: \([0-9]*\) passed, 0 failed$/\1/p' "$log" | tail -1)
  [ "$status" = 0 ] && [ -n "$count" ] || fail "$label failed"
  passed=$((passed + count))
}
for dir in "$win64" "$win32"; do
  name=$(basename "$dir")
  # A build this Wine cannot run prints nothing and still exits 0, so ask the
  # relay for its usage line instead of trusting the exit code.
  usage=$(wine "$dir/pipe_relay.exe" 2>&1 || true)
  if ! grep -q 'usage: pipe_relay' <<<"$usage"; then
    # wine64 is required; 32-bit programs need wine32 besides.
    [ "$dir" = "$win32" ] || fail "Wine cannot run $name programs: $usage"
    if [ "$kernel_runs_32bit" = 0 ]; then
      echo "windows smoke: this kernel cannot run 32-bit programs: $name skipped"
      continue
    fi
    # CI installs wine32 and must not pass on a silent skip.
    [ "${TREVLIN_WINE32:-}" != required ] || fail "Wine cannot run $name programs (wine32:i386 missing?)"
    echo "windows smoke: this Wine cannot run $name programs (no wine32): skipped"
    continue
  fi
  echo "windows smoke: running $name/trevlin.exe under Wine"
  engine=$(winepath -w "$dir/trevlin.exe" 2>/dev/null) || engine=$dir/trevlin.exe
  run_check "$name pipe test" python3 -B "$here/smoke_driver.py" wine "$dir/pipe_relay.exe" "$engine"
  # The same checks with the ordinary pipe of this driver as the engine's
  # input, as Linux interfaces run Windows engines under Wine.
  run_check "$name ordinary pipe test" python3 -B "$here/smoke_driver.py" wine "$engine"
  run_check "$name console test" python3 -B "$here/console_driver.py" wine "$engine"
done
echo "windows: $passed passed, 0 failed"

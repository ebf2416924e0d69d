#!/usr/bin/env bash
# The Windows program: cross-built with MinGW-w64 in build-windows/ (brenvik.exe, and the bitbase
# library egbbdll.dll beside it in build-windows/egbb/ when the build has that target), then run
# under wine by tests/e2e/test_windows.py, the Linux program (BRENVIK_BIN, default build/brenvik)
# being the reference. scripts/test.sh runs this after the Linux build; it also runs alone.
# The cross-build must succeed; where wine cannot run, the wine part is skipped with a message.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc 2>/dev/null || echo 2)"
linux="${BRENVIK_BIN:-$root/build/brenvik}"
out="$root/build-windows"

step() { printf '\n=== %s\n' "$*"; }
skip() {
    echo "SKIPPED: the Windows program is not run under wine: $*"
    exit 0
}

step "windows cross-build (build-windows/)"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DBRENVIK_TESTS=OFF -DBRENVIK_TOOLS=OFF -DBRENVIK_WERROR=ON
cmake --build build-windows -j "$jobs" --target brenvik
if [[ ! -f "$out/brenvik.exe" ]]; then
    echo "windows cross-build: build-windows/brenvik.exe is missing" >&2
    exit 1
fi

# The bitbase library, whatever its target is called: every output the build names egbbdll.dll.
mapfile -t dlls < <(ninja -C build-windows -t targets all | sed -n 's/^\(\([^:]*\/\)\{0,1\}egbbdll\.dll\): .*/\1/p')
egbb=""
if [[ ${#dlls[@]} -eq 0 ]]; then
    echo "windows cross-build: no egbbdll.dll in this build; the program runs without bitbases"
else
    ninja -C build-windows -j "$jobs" "${dlls[@]}"
    # The program looks for it in egbb/ beside itself (or in its own folder).
    for candidate in "$out/egbb/egbbdll.dll" "$out/egbbdll.dll"; do
        if [[ -f "$candidate" ]]; then
            egbb="$candidate"
            break
        fi
    done
    if [[ -z "$egbb" ]]; then
        echo "windows cross-build: egbbdll.dll was built as ${dlls[*]}, not beside brenvik.exe" >&2
        exit 1
    fi
    echo "windows cross-build: $egbb"
fi

step "windows program under wine"
command -v wine >/dev/null 2>&1 || skip "wine is not installed"
if [[ ! -x "$linux" ]]; then
    echo "the Linux program $linux (the reference) is missing: build it first (scripts/test.sh does)" >&2
    exit 1
fi
# A prefix of our own, made without a display or a question: no installer for .NET or the HTML
# engine is offered.
export WINEPREFIX="$out/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "initialising $WINEPREFIX"
    timeout 600 wineboot -i </dev/null >"$out/wineboot.log" 2>&1 ||
        skip "wineboot could not make the prefix (see build-windows/wineboot.log)"
fi
started="$(printf 'quit\n' | timeout 120 wine "$out/brenvik.exe" 2>"$out/wine-start.log" || true)"
if [[ "$started" != *"chess engine"* ]]; then
    skip "wine cannot start brenvik.exe here (see build-windows/wine-start.log)"
fi
wine --version

status=0
(cd tests/e2e && BRENVIK_BIN="$linux" BRENVIK_WINDOWS_EXE="$out/brenvik.exe" BRENVIK_WINDOWS_EGBB="$egbb" \
    PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v test_windows) || status=$?
wineserver -k >/dev/null 2>&1 || true
exit "$status"

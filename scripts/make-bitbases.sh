#!/usr/bin/env bash
# Builds the bitbase generator (bitbases/, its own CMake project, in build/bitbases) and makes the
# bitbase files of every endgame up to MEN men (default 4) in DIR (default build/egbb, beside the
# bitbase library). Files already made are kept; an interrupted run restarts the file it was on.
# With --men 5 it prints the estimated time and disk space first; with --packed the files are
# written packed (compressed in blocks, bitbases/FORMAT.md).
#   scripts/make-bitbases.sh [--men 3|4|5] [-j THREADS] [--packed] [DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
men=4
threads="$(nproc 2>/dev/null || echo 2)"
dir="$root/build/egbb"
packed=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --men) men="$2"; shift 2 ;;
    -j) threads="$2"; shift 2 ;;
    --packed) packed=(--packed); shift ;;
    -*) echo "usage: make-bitbases.sh [--men 3|4|5] [-j THREADS] [--packed] [DIR]" >&2; exit 2 ;;
    *) dir="$1"; shift ;;
  esac
done

build="$root/build/bitbases"
generator=(cmake -S "$root/bitbases" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBITBASES_TESTS=OFF)
if command -v ninja >/dev/null; then generator+=(-G Ninja); fi
[[ -f "$build/CMakeCache.txt" ]] || "${generator[@]}" >/dev/null
cmake --build "$build" --target bbgen -j "$threads" >/dev/null
mkdir -p "$dir"
log=()
if [[ "$men" == 5 ]]; then
  "$build/gen/bbgen" --estimate -j "$threads" -o "$dir" --men 5
  log=(--log)  # a line a file (time, size, peak memory), also into a log
fi
"$build/gen/bbgen" -j "$threads" -o "$dir" --men "$men" ${packed[@]+"${packed[@]}"} ${log[@]+"${log[@]}"}

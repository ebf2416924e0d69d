#!/usr/bin/env bash
# Builds the bitbase generator (bitbases/, its own CMake project, in build/bitbases) and makes the
# bitbase files of every endgame up to MEN men (default 4) in DIR (default build/egbb, beside the
# bitbase library). Files already made are kept; an interrupted run restarts the file it was on.
# With --men 5 it prints the estimated time and disk space first, then a line for each file made;
# with --packed the files are written packed (compressed in blocks, bitbases/FORMAT.md). The
# win/draw/loss files (.bvw) are made from them at the end, the 5-men ones THREADS / 3 at once.
# With --verify it then checks every position of every file made (distance to mate and
# fifty-move) with bbverify (the engine's tools build, in build/), endgame by endgame on THREADS
# workers; an endgame found sound is noted in DIR/verified.txt with its files' times and not
# checked again while they stay. --verify-only checks without making (beside a run that makes).
#   scripts/make-bitbases.sh [--men 3|4|5] [-j THREADS] [--packed] [--verify|--verify-only] [DIR]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
men=4
threads="$(nproc 2>/dev/null || echo 2)"
dir="$root/build/egbb"
packed=()
make=1
verify=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --men) men="$2"; shift 2 ;;
    -j) threads="$2"; shift 2 ;;
    --packed) packed=(--packed); shift ;;
    --verify) verify=1; shift ;;
    --verify-only) verify=1; make=0; shift ;;
    -*) echo "usage: make-bitbases.sh [--men 3|4|5] [-j THREADS] [--packed] [--verify|--verify-only] [DIR]" >&2; exit 2 ;;
    *) dir="$1"; shift ;;
  esac
done

build="$root/build/bitbases"
generator=(cmake -S "$root/bitbases" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBITBASES_TESTS=OFF)
if command -v ninja >/dev/null; then generator+=(-G Ninja); fi
mkdir -p "$dir"
if [[ "$make" == 1 ]]; then
  [[ -f "$build/CMakeCache.txt" ]] || "${generator[@]}" >/dev/null
  cmake --build "$build" --target bbgen -j "$threads" >/dev/null
  log=()
  if [[ "$men" == 5 ]]; then
    "$build/gen/bbgen" --estimate -j "$threads" -o "$dir" --men 5
    log=(--log)  # a line a file (time, size, peak memory), also into a log
  fi
  "$build/gen/bbgen" -j "$threads" -o "$dir" --men "$men" ${packed[@]+"${packed[@]}"} ${log[@]+"${log[@]}"}
  # The win/draw/loss files the search probes, from the distance files: those of 3 and 4 men
  # first. A 5-men one reads only those (for its captures), and making one is mostly one thread's
  # work, so the 5-men ones are made several at once.
  "$build/gen/bbgen" -j "$threads" -o "$dir" --men $((men < 4 ? men : 4)) --wdl ${log[@]+"${log[@]}"}
  if [[ "$men" == 5 ]]; then
    for file in "$dir"/k????.bvk; do
      name="$(basename "$file" .bvk)"
      if [[ -f "$file" && ! -f "$dir/$name.bvw" ]]; then echo "$name"; fi
    done | xargs -r -P "$((threads / 3 > 1 ? threads / 3 : 1))" -n 1 \
      "$build/gen/bbgen" -j 2 -o "$dir" --wdl ${packed[@]+"${packed[@]}"} ${log[@]+"${log[@]}"}
  fi
fi
[[ "$verify" == 1 ]] || exit 0

# bbverify of the engine's tools build, or the one BBVERIFY names.
bbverify="${BBVERIFY:-}"
if [[ -z "$bbverify" ]]; then
  engine="$root/build"
  configure=(cmake -S "$root" -B "$engine" -DCMAKE_BUILD_TYPE=Release -DBRENVIK_TOOLS=ON)
  if command -v ninja >/dev/null && [[ ! -f "$engine/CMakeCache.txt" ]]; then configure+=(-G Ninja); fi
  grep -q '^BRENVIK_TOOLS:BOOL=ON' "$engine/CMakeCache.txt" 2>/dev/null || "${configure[@]}" >/dev/null
  cmake --build "$engine" --target bbverify -j "$threads" >/dev/null
  bbverify="$engine/tools/bbverify/bbverify"
fi
record="$dir/verified.txt"
touch "$record"
checked=0 sound=0 failed=()
for file in "$dir"/*.bvk; do
  [[ -f "$file" ]] || continue
  name="$(basename "$file" .bvk)"
  (( ${#name} - 2 <= men )) || continue
  # An endgame whose mates are longer than fifty moves (the header's word at byte 52) is checked
  # once its fifty-move file is there too.
  longest="$(od -An -t u4 -j 52 -N 4 "$file" | tr -d ' ')"
  if (( longest > 50 )) && [[ ! -f "$dir/$name.bvz" ]]; then continue; fi
  stamp="$name $(stat -c %Y "$file")"
  if [[ -f "$dir/$name.bvz" ]]; then stamp+=" $(stat -c %Y "$dir/$name.bvz")"; fi
  if grep -qxF "$stamp" "$record"; then ((sound += 1)); continue; fi
  ((checked += 1))
  rc=0
  "$bbverify" --workers "$threads" "$dir" "$name" | grep -v '^all positions agree$' || rc=$?
  if [[ "$rc" == 0 ]]; then
    echo "$stamp" >> "$record"
    ((sound += 1))
  else
    failed+=("$name")
  fi
done
echo "verified: $sound endgames sound ($checked checked now), ${#failed[@]} not: ${failed[*]-}"
[[ ${#failed[@]} == 0 ]]

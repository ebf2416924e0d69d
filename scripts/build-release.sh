#!/usr/bin/env bash
# Builds the Release engine the way it is shipped: profile-guided and link-time optimised.
#   scripts/build-release.sh [--plain] [--target T]... BUILD_DIR [-- extra cmake options]
# Step 1 builds an instrumented engine in BUILD_DIR and runs the search benchmark at fixed depth
# (deterministic, a few seconds); step 2 rebuilds BUILD_DIR from the counts it left. Should step 1
# fail, a plain Release build is made instead and the script says so. --plain skips the profile.
# The profile is kept while the sources stay the same, so a second run only builds what changed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${BRENVIK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# The profile workload: searchbench at the bench and test position depths, the work of a game.
# The counts teach the compiler the search's branches, so nothing else runs beside it (perft's
# habits are not the search's).
profile_depths=(10 7)

plain=0
targets=()
build=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --plain) plain=1; shift ;;
        --target) targets+=(--target "$2"); shift 2 ;;
        --) shift; break ;;
        -*) echo "build-release.sh: unknown option $1" >&2; exit 2 ;;
        *) build="$1"; shift ;;
    esac
done
if [[ -z "$build" ]]; then
    echo "usage: build-release.sh [--plain] [--target T]... BUILD_DIR [-- cmake options]" >&2
    exit 2
fi
mkdir -p "$build"
build="$(cd "$build" && pwd)"
extra=("$@")
profile_dir="$build/pgo-profile"
stamp="$build/pgo-profile.stamp"

# Ninja where it is installed (scripts/run.sh installs it); otherwise CMake's default, and a
# folder keeps the generator it was first configured with.
generator=()
if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi

configure() {
    cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBRENVIK_LTO=ON \
        -DBRENVIK_PGO_DIR="$profile_dir" "${extra[@]}" "$@" >/dev/null
}

# What the profile was taken from: every source and build file of the engine and the workload.
source_digest() {
    (cd "$root" && find CMakeLists.txt cmake board eval search book frontend tools/searchbench \
        -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.txt' -o -name '*.cmake' \) 2>/dev/null |
        LC_ALL=C sort | xargs sha1sum | sha1sum | cut -d' ' -f1)
}

plain_build() {
    configure -DBRENVIK_PGO=OFF
    cmake --build "$build" -j "$jobs" "${targets[@]}"
}

if [[ $plain -eq 1 ]]; then
    rm -f "$stamp"
    plain_build
    exit 0
fi

digest="$(source_digest)"
if [[ ! -f "$stamp" || "$(cat "$stamp")" != "$digest" ]] ||
        ! grep -q '^BRENVIK_PGO:STRING=USE$' "$build/CMakeCache.txt" 2>/dev/null; then
    rm -f "$stamp"
    rm -rf "$profile_dir"
    echo "build-release.sh: profiling run (instrumented build, searchbench ${profile_depths[*]})"
    if ! { configure -DBRENVIK_PGO=GENERATE -DBRENVIK_TOOLS=ON &&
            cmake --build "$build" -j "$jobs" --target searchbench &&
            "$build/tools/searchbench/searchbench" "${profile_depths[@]}" 2>/dev/null &&
            [[ -n "$(find "$profile_dir" -name '*.gcda' 2>/dev/null | head -1)" ]]; }; then
        echo "build-release.sh: the profiling step failed; building a plain Release program instead" >&2
        rm -rf "$profile_dir"
        plain_build
        exit 0
    fi
    echo "$digest" >"$stamp"
fi
configure -DBRENVIK_PGO=USE
cmake --build "$build" -j "$jobs" "${targets[@]}"

#!/usr/bin/env bash
# Builds the engine (Release) and the bitbase library beside it, makes the 3- and 4-men bitbase
# files there (the first time), then starts the engine at its console prompt.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Only what building and running need; the tests' packages are scripts/test.sh's.
bash "$root/scripts/install-deps.sh" packages-run.txt
# Profile-guided and link-time optimised; a plain Release build if the profiling run fails. The
# tests are not configured: their packages are not installed here.
bash "$root/scripts/build-release.sh" --target brenvik --target egbb "$root/build" -- -DBRENVIK_TESTS=OFF
# The bitbase files of every 3- and 4-men endgame beside the library (made once, then kept).
bash "$root/scripts/make-bitbases.sh" --men 4 "$root/build/egbb"
# Run from the build folder, so the egbb/ folder beside the program is found.
cd "$root/build"
exec ./brenvik "$@"

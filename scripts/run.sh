#!/usr/bin/env bash
# Builds the engine (Release) and starts it at its console prompt.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target brenvik
# Run from the build folder, so the egbb/ folder beside the program is found.
cd "$root/build"
exec ./brenvik "$@"

#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. Release build in build/, profile-guided as scripts/run.sh builds it, and the whole CTest
#      suite (unit and end-to-end tests);
#   2. AddressSanitizer + UndefinedBehaviorSanitizer build with assertions in build-asan/ running
#      the unit tests (a build without the profile: its node counts must match the same recorded
#      tables);
#   3. ThreadSanitizer build in build-tsan/ running the search-thread unit tests, the
#      four-thread sessions of both protocols (tests/e2e/test_threads.py) and the bitbase
#      library probed from eight threads: no race may be reported;
#   4. Windows cross-build in build-windows/ (brenvik.exe must come out, egbbdll.dll beside it when
#      the build has it), then the Windows program's end-to-end tests under wine
#      (scripts/test-windows.sh; skipped with a message where wine cannot run).
# Any failing step fails the script.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc 2>/dev/null || echo 2)"

step() { printf '\n=== %s\n' "$*"; }

step "dependencies"
bash scripts/install-deps.sh packages-run.txt packages.txt

step "release build (build/, profile-guided)"
BRENVIK_JOBS="$jobs" bash scripts/build-release.sh build -- -DBRENVIK_TESTS=ON -DBRENVIK_TOOLS=ON -DBRENVIK_WERROR=ON

# The game tests use cutechess-cli: built here once (not by two tests at the same time) when the
# shared build script is beside the repository; without it those tests skip.
cutechess_script="$root/../shared/tools/cutechess/build.sh"
if [[ -z "${CUTECHESS:-}" && -f "$cutechess_script" ]]; then
    step "cutechess-cli for the game tests"
    if built="$(bash "$cutechess_script" </dev/null | tail -n 1)" && [[ -x "$built" ]]; then
        export CUTECHESS="$built"
    else
        echo "cutechess-cli could not be built; the game tests will skip"
    fi
fi

step "tests (release)"
ctest --test-dir build --output-on-failure -j "$jobs"

step "sanitizer build (build-asan/)"
# Without NDEBUG, so that the board's consistency asserts run under the unit tests.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" -DBRENVIK_TESTS=ON -DBRENVIK_TOOLS=ON -DBRENVIK_WERROR=ON
# Everything, so the unit tests that load helper libraries of tools/ find them built.
cmake --build build-asan -j "$jobs"

step "unit tests (sanitizers)"
# The tables live for the whole run by design, so leak reports would only be noise.
# Run from the tests folder, as CTest does.
(cd build-asan/tests &&
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ./brenvik_unit_tests)

step "thread sanitizer build (build-tsan/)"
# The engine and the unit tests only; -O1 keeps the instrumented searches quick enough.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVIK_TSAN=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DBRENVIK_TESTS=ON -DBRENVIK_TOOLS=OFF -DBRENVIK_WERROR=ON
cmake --build build-tsan -j "$jobs" --target brenvik brenvik_unit_tests egbb_library_tests

step "search threads under the thread sanitizer"
# A reported race ends the program with status 66, which fails the test that ran it.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66"
(cd build-tsan/tests && ./brenvik_unit_tests --gtest_filter='SearchThreads.*:SearchHash.*')
(cd tests/e2e && BRENVIK_BIN="$root/build-tsan/brenvik" BRENVIK_BUILD="$root/build-tsan" PYTHONDONTWRITEBYTECODE=1 \
    python3 -m unittest -v test_threads)
(cd build-tsan/bitbases/library &&
    ./egbb_library_tests --gtest_filter='LibraryTest.ThreadsProbingAtOnceGetTheFileBytes:LibraryTest.LargeFilesAreCheckedInTheBackground')
unset TSAN_OPTIONS

# Step 4: the cross-build (and the bitbase library beside it) and its run under wine.
bash scripts/test-windows.sh

step "all steps passed"

#!/usr/bin/env bash
# Writes the golden tables of the unit tests anew from what the code computes now, after a change
# that is meant to move nodes or scores: tests/unit/golden_thinks.inc (fixed-depth thinks),
# golden_evals.inc (evaluations along random walks) and the signature in golden_signature.inc
# (the node total of `brenvik bench`). The tests print them when BRENVIK_GOLDEN_PRINT is set.
#   scripts/regenerate-golden.sh [BUILD_DIR]     (default build/, configured with the tests)
# Then read `git diff tests/unit`: every row that moved is part of the change to explain.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
unit="$root/tests/unit"
cmake --build "$build" -j 4 --target brenvik_unit_tests
tests="$build/tests/brenvik_unit_tests"

print() { BRENVIK_GOLDEN_PRINT=1 "$tests" --gtest_filter="Golden.$1"; }
print FixedDepthThinksKeepTheirNodesAndMoves | grep '^    {' >"$unit/golden_thinks.inc.new"
print EvaluationsAlongRandomWalksKeepTheirNumbers | grep '^{' >"$unit/golden_evals.inc.new"
signature="$(print CommandLineBenchPrintsTheSignature | grep -x '[0-9][0-9]*')"
{ grep '^//' "$unit/golden_signature.inc"; echo "$signature"; } >"$unit/golden_signature.inc.new"
for table in golden_thinks golden_evals golden_signature; do
    mv "$unit/$table.inc.new" "$unit/$table.inc"
done
echo "signature $signature; the tables rewritten in tests/unit (see git diff tests/unit)"

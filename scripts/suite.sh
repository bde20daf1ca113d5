#!/usr/bin/env bash
# Runs one build folder's test suite: scripts/suite.sh DIR [ctest options...]
# On a failure the failed tests' assertions are repeated at the end, where a
# log cut to its head and tail still shows them (ctest prints each failed
# test's output where it finishes, among hundreds of passing lines).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
dir=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A test that hangs fails after 20 minutes, far beyond any test's time even
# under the sanitizers on a loaded machine, rather than holding the run to
# CI's limit with nothing said.
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 1200 "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "== what failed in $dir"
  awk '/: Failure$/ { n = 7 }
       /\*\*\*(Failed|Exception|Timeout)|ERROR: AddressSanitizer|runtime error:/ { print; next }
       n > 0 { print; n-- }' "$log" | tail -n 100
fi
exit "$status"

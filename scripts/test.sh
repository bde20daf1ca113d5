#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh          the full run that CI does: the test suite, the
#                            README's examples as written, a short soak, the
#                            suite again on Debian 13 (in a root of its own),
#                            both releases' packages installed, run and
#                            removed with apt in their release's root, the suite again under
#                            AddressSanitizer and UndefinedBehaviorSanitizer,
#                            a bounded fuzz run, the host table's two-thread
#                            row under ThreadSanitizer, and the Windows build tested
#                            under Wine
#   scripts/test.sh --quick  the test suite only
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
[ "${1:-}" = "--quick" ] && quick=true

bash scripts/install-deps.sh
jobs=$(nproc)

echo "== build and test"
bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== the README's examples, as written"
bash scripts/readme-examples.sh build

$quick && exit 0

echo "== short soak (the long one: build/skeinfly-soak with no arguments)"
build/skeinfly-soak --frames 1500 --cycles 45 --instances 4

echo "== the suite on Debian 13"
bash scripts/test-debian13.sh

echo "== the packages of both releases, installed with apt in their release's root"
bash scripts/check-install.sh linux

bash scripts/sanitize.sh

bash scripts/tsan.sh

bash scripts/test-windows.sh

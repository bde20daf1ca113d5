#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh          the full run that CI does: the test suite, the
#                            README's examples as written, a short soak, the
#                            Debian 12 packages installed, run and removed
#                            with apt in a Debian 12 root, the suite again under
#                            AddressSanitizer and UndefinedBehaviorSanitizer,
#                            a bounded fuzz run, the host table's two-thread
#                            row under ThreadSanitizer, the portable tarball
#                            in Debian 13 roots, the suite again on Debian 13
#                            in a Debian 13 root with a clang 19 build beside
#                            it, the Debian 13 packages installed, run and
#                            removed there, and the Windows build tested
#                            under Wine.
#   scripts/test.sh --quick  the test suite only
set -euo pipefail
cd "$(dirname "$0")/.."

quick=false
[ "${1:-}" = "--quick" ] && quick=true

# Each stage's start, with the time taken so far: what CI's time goes on.
stage() { printf '== [%dm%02ds] %s\n' $((SECONDS / 60)) $((SECONDS % 60)) "$*"; }

bash scripts/install-deps.sh

stage "build and test"
bash scripts/build.sh build
bash scripts/suite.sh build

stage "the README's examples, as written"
bash scripts/readme-examples.sh build

$quick && exit 0

stage "short soak (the long one: build/skeinfly-soak with no arguments)"
build/skeinfly-soak --frames 1500 --cycles 45 --instances 4

stage "the Debian 12 packages, installed with apt in a Debian 12 root"
bash scripts/check-install.sh linux 12

stage "sanitizers"
bash scripts/sanitize.sh

stage "the portable tarball on Debian 13: a bare root, and OBS 30 from the per-user folder"
bash scripts/test-portable.sh

stage "ThreadSanitizer"
bash scripts/tsan.sh

stage "Debian 13: the suite (gcc 14, OBS 30) and a clang 19 build, in a Debian 13 root"
bash scripts/test-debian13.sh

stage "the Debian 13 packages, installed with apt in a Debian 13 root"
bash scripts/check-install.sh linux 13

stage "Windows"
bash scripts/test-windows.sh
stage "done"

#!/usr/bin/env bash
# The host table's two-thread row under ThreadSanitizer (clang): two
# instances on two threads, each with its own context, at once. Only the
# module and the table are built.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== ThreadSanitizer build and the two-thread row"
CC=clang CXX=clang++ SKEINFLY_TARGETS="host_behaviour_test Skeinfly_FFGL21" bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DSKEINFLY_SANITIZE=thread -DSKEINFLY_BENCH=OFF
# Mesa's llvmpipe synchronises its threads with futexes ThreadSanitizer does
# not see; the suppressions name Mesa's own libraries only.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/hosts/tsan-mesa.supp"
build-tsan/tests/hosts/host_behaviour_test --gtest_filter='HostBehaviour.TwoInstancesOnTwoThreadsAtOnceFlyAsAlone'

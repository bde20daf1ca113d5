#!/usr/bin/env bash
# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang),
# then a bounded run of the plugMain fuzzer from the same build.
#   FUZZ_SECONDS=60 scripts/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== sanitizer build and test (ASan + UBSan)"
# -O1 with line tables: readable reports at a fraction of full debug info's build time.
CC=clang CXX=clang++ bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DSKEINFLY_SANITIZE=address,undefined -DSKEINFLY_FUZZ=ON -DSKEINFLY_BENCH=OFF
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa and the driver keep allocations for the life of the process; leak
# checking of our own objects is the soak's job (no growth over many cycles).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
# The kinds of GL object a plug-in may leak differ by a row of the
# checker's table, and the main suite tries each: here one stands for all,
# since each checker run under the sanitizers costs a minute.
bash scripts/suite.sh build-asan -E '^Fixtures/PlantedFaults[.].*/Leak(VertexArray|Framebuffer|Renderbuffer|Program|Shader|Sampler|Query)$'

echo "== fuzzing plugMain for ${FUZZ_SECONDS:-60} s"
corpus=$(mktemp -d)
cp tests/fuzz/corpus/* "$corpus"/
build-asan/tests/fuzz/plugmain_fuzzer "$corpus" tests/fuzz/corpus \
  -max_total_time="${FUZZ_SECONDS:-60}" -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 \
  -artifact_prefix=build-asan/fuzz- 2>&1 | tail -n 25
rm -rf "$corpus"

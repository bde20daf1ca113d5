#!/usr/bin/env bash
# Runs the Linux test suite (ctest on build/) N times while other processes
# keep every core busy, as on a shared machine, and lists every test that
# failed in any run, with how often, and any process a run left behind.
#   scripts/stress-tests.sh N [BUILD_DIR [CTEST_ARGUMENTS...]]
# (CTEST_ARGUMENTS such as -R live_tool_tests stress a part of the suite.)
# A test on that list passes or fails by luck: mend its cause. CI runs the
# suite once (scripts/test.sh) and never retries a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

# Whatever a run leaves orphaned comes to this shell rather than to init,
# where it can be seen: the shell is made a subreaper before it starts.
if [ -z "${SKEINFLY_STRESS_REAPER:-}" ]; then
  export SKEINFLY_STRESS_REAPER=1
  exec python3 -c '
import ctypes, os, sys
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
os.execvp("bash", ["bash"] + sys.argv[1:])
' "$0" "$@"
fi

runs=${1:?usage: scripts/stress-tests.sh N [BUILD_DIR [CTEST_ARGUMENTS...]]}
dir=${2:-build}
shift $(($# < 2 ? $# : 2))
selection=("$@")
[ -f "$dir/CTestTestfile.cmake" ] || { echo "stress-tests: $dir holds no built suite (scripts/build.sh $dir)" >&2; exit 2; }

out=$(mktemp -d "${TMPDIR:-/tmp}/skeinfly-stress.XXXXXX")
busy=()
declare -A failures=()
leftovers=()
done_runs=0
ctest_pid=
stop_busy() {
  if [ -n "$ctest_pid" ]; then
    kill "$ctest_pid" 2>/dev/null || true
    wait "$ctest_pid" 2>/dev/null || true
  fi
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
# The report of the runs that ended, also when the script is stopped early.
report() {
  stop_busy
  echo
  echo "== stress-tests: $done_runs of $runs runs ended"
  if [ "${#failures[@]}" -eq 0 ]; then
    echo "no test failed"
  else
    echo "tests that failed (in how many of the $done_runs runs):"
    for name in "${!failures[@]}"; do printf '%4d  %s\n' "${failures[$name]}" "$name"; done | sort -rn
  fi
  if [ "${#leftovers[@]}" -eq 0 ]; then
    echo "no process left behind"
  else
    echo "processes left behind:"
    printf '  %s\n' "${leftovers[@]}"
  fi
}
trap 'stop_busy' EXIT
trap 'report; exit 130' INT
trap 'report; exit 143' TERM

cores=$(nproc)
for _ in $(seq "$cores"); do
  bash -c 'while :; do :; done' &
  busy+=($!)
done
echo "stress-tests: $runs runs of the suite in $dir with $cores busy loops beside it (logs: $out)"

for run in $(seq "$runs"); do
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  start=$SECONDS
  status=0
  # In the background, so that a signal to stop is taken at once.
  ctest --test-dir "$dir" --output-on-failure -j"$cores" "${selection[@]}" >"$out/run-$run.log" 2>&1 &
  ctest_pid=$!
  wait "$ctest_pid" || status=$?
  ctest_pid=
  summary=$(grep -E "tests passed|tests failed" "$out/run-$run.log" | tail -1 || true)
  echo "run $run: exit $status in $((SECONDS - start)) s: ${summary:-no summary}"
  if [ -f "$dir/Testing/Temporary/LastTestsFailed.log" ]; then
    while IFS=: read -r _ name; do
      [ -n "$name" ] || continue
      failures[$name]=$((${failures[$name]:-0} + 1))
      echo "  failed: $name"
    done <"$dir/Testing/Temporary/LastTestsFailed.log"
  fi
  # Our children now are the busy loops and whatever the run left behind.
  for pid in $(pgrep -P $$ || true); do
    case " ${busy[*]} " in *" $pid "*) continue ;; esac
    line=$(ps -o pid=,etimes=,args= -p "$pid" 2>/dev/null || true)
    [ -n "$line" ] || continue
    leftovers+=("run $run: $line")
    echo "  left running: $line"
    kill "$pid" 2>/dev/null || true
  done
  done_runs=$run
done
report
[ "${#failures[@]}" -eq 0 ] && [ "${#leftovers[@]}" -eq 0 ]

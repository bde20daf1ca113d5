#!/usr/bin/env bash
# Builds the Release tree and runs every benchmark, then prints one markdown
# table of medians with the machine it ran on.
#   scripts/bench.sh [repetitions]   (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-7}
dir=build-release
# The portable module and the one linked against the system's libraries, for
# ModuleLoadBench (scripts/build.sh does the same).
deps=${SKEINFLY_PORTABLE_DEPS-$(bash scripts/linux-static-deps.sh | tail -n 1)}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKEINFLY_PORTABLE_DEPS="$deps" >"$dir.configure.log" 2>&1 ||
  { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)" --target ParticleBench ParticleHullBench CaptureBench FrameBench GLCallBench \
  RestoreTextBench PipelinedHostBench ModuleLoadBench >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for bench in ParticleBench ParticleHullBench CaptureBench FrameBench GLCallBench RestoreTextBench; do
  "$dir/bench/$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out/$bench.json" --benchmark_out_format=json >/dev/null 2>"$out/$bench.err" ||
    { cat "$out/$bench.err"; exit 1; }
done
# A host that never waits: one run (its heavy rows take seconds a frame).
"$dir/bench/PipelinedHostBench" --benchmark_format=json --benchmark_out="$out/pipelined.json" \
  --benchmark_out_format=json >/dev/null 2>"$out/pipelined.err" || { cat "$out/pipelined.err"; exit 1; }
# A fresh process per load: one run of its iterations.
"$dir/bench/ModuleLoadBench" --benchmark_format=json --benchmark_out="$out/moduleload.json" \
  --benchmark_out_format=json >/dev/null 2>"$out/moduleload.err" || { cat "$out/moduleload.err"; exit 1; }

python3 - "$out" "$repetitions" <<'PY'
import json, os, sys, glob
out, repetitions = sys.argv[1], sys.argv[2]
cpu = "unknown CPU"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
cores = os.cpu_count()
renderer = "unknown"
rows = {}
context = {}
for path in sorted(glob.glob(os.path.join(out, "*Bench.json"))):
    data = json.load(open(path))
    context = data["context"]
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        rows[b["run_name"]] = b
        if b.get("label"):
            renderer = b["label"]

def fmt(v, unit):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[unit]
    us = v * scale
    return f"{us / 1000:.3f} ms" if us >= 1000 else f"{us:.1f} µs"

print(f"Machine: {cpu}, {cores} cores; GL renderer: {renderer} (headless EGL); "
      f"medians of {repetitions} repetitions; Release build (portable x86-64, SSE2).")
print()
print("| Benchmark | CPU time | Wall time | Per item |")
print("|---|---|---|---|")
ref = {}
for name, b in rows.items():
    if "glCalls" in b:
        continue  # counted frames: their own table below
    unit = b.get("time_unit", "ns")
    per = ""
    if "ns_per_particle" in b:
        # The counter is a rate inverted: seconds per particle.
        ns = b["ns_per_particle"] * 1e9
        per = f"{ns:.1f} ns/particle"
        ref[name] = ns
    print(f"| {name} | {fmt(b['cpu_time'], unit)} | {fmt(b['real_time'], unit)} | {per} |")
print()
shading = [(n, b) for n, b in rows.items() if "lit_per_shaded" in b]
if shading:
    print("| Particle shading | Fragments shaded / particle | Pixels lit / particle | Lit / shaded "
          "| Bound for 4 x 4 blocks | Pixels rasterised / particle | Lit / rasterised | Vertices / particle |")
    print("|---|---|---|---|---|---|---|---|")
    for name, b in shading:
        print(f"| {name} | {b['shaded_per_particle']:.0f} | {b['lit_per_particle']:.0f} | {b['lit_per_shaded']:.3f} "
              f"| {b['lit_per_shaded_bound']:.3f} | {b['rasterised_per_particle']:.0f} "
              f"| {b['lit_per_rasterised']:.3f} | {b['triangles_per_particle'] + 2:.1f} |")
calls = [(n, b) for n, b in rows.items() if "glCalls" in b]
if calls:
    print("| GL calls per frame | All | Uniform writes | Queries | Uniform look-ups | Draws |")
    print("|---|---|---|---|---|---|")
    for name, b in calls:
        print(f"| {name} | {b['glCalls']:.0f} | {b['uniformWrites']:.0f} | {b['queries']:.0f} "
              f"| {b['uniformLookups']:.0f} | {b['draws']:.0f} |")
    print()
print()
pipelined = json.load(open(os.path.join(out, "pipelined.json")))["benchmarks"]
print("| Pipelined host, 1920 x 1080 | Host CPU / frame | Host wall in code 17 | Wall / frame | Waiting calls / frame |")
print("|---|---|---|---|---|")
for b in pipelined:
    name = b["run_name"].replace("BM_PipelinedHost/", "")
    print(f"| {name} | {b['cpu_time']:.3f} ms | {b['code17_ms']:.1f} ms | {b['real_time']:.1f} ms | {b['waits']:g} |")
print()
loads = json.load(open(os.path.join(out, "moduleload.json")))["benchmarks"]
print("| Module load, fresh process | dlopen (wall) | Set-up, host CPU | First frame, host CPU |")
print("|---|---|---|---|")
for b in loads:
    name = b["run_name"].split("/")[1]
    print(f"| {name} | {b['real_time']:.2f} ms | {b['instantiate_cpu_ms']:.2f} ms | {b['first_frame_cpu_ms']:.2f} ms |")
print()
for shapes in ("shapes:0", "shapes:1"):
    r = ref.get(f"BM_ParticleStepReference/{shapes}")
    f = ref.get(f"BM_ParticleStep/{shapes}")
    if r and f:
        print(f"Particle step, {shapes}: reference {r:.1f} ns/particle, fast {f:.1f} ns/particle, ratio {r / f:.1f}")
PY

#!/usr/bin/env bash
# Runs the README's skeinfly-render examples as they are written, one by one,
# from a scratch folder that holds what they name (photo.jpg, clip.mp4,
# other_effect.so, a_mixer.so, a_source.so, a.png, b.png, song.wav, out/), with the build's programs first on the PATH as the
# quick start says. Each must exit 0 and write what it names. The live
# host's examples need a screen and a camera: the live tests cover them.
#   scripts/readme-examples.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$build:$PATH"

# Every command of a ```sh block that starts with skeinfly-render, with its
# continuation lines joined, one a line.
examples=$(awk '
  /^ *```sh/ { inblock = 1; next }
  /^ *```/ { inblock = 0; next }
  inblock {
    line = $0
    sub(/^ +/, "", line)
    if (joining) { command = command " " line } else if (line ~ /^skeinfly-render /) { command = line } else next
    if (command ~ /\\$/) { sub(/\\$/, "", command); joining = 1; next }
    joining = 0
    sub(/ +#.*$/, "", command)
    print command
  }' README.md)
[ -n "$examples" ] || { echo "readme-examples: no skeinfly-render example in README.md" >&2; exit 1; }

# What the examples name: a small photo, a short moving clip, other modules
# (the pass-through test module, and the checker's correct mixer and source
# fixtures), two pictures to mix and a song, in the folder they run from.
cd "$work"
mkdir out
skeinfly-render --demo --size 320x180 --quiet --preroll 0 --set "Num particles=0" --set "Content Alpha=1" \
  --output photo.jpg >/dev/null
skeinfly-render --demo --size 320x180 --frames 24 --quiet --set "Num particles=0" \
  --ramp "Content Alpha=0.2:1" --output clip.mp4 >/dev/null
cp "$build/tests/render/passthrough/PassThrough_FFGL21.so" other_effect.so
cp "$build/tests/check/fixtures/CheckFixture_Mixer.so" a_mixer.so
cp "$build/tests/check/fixtures/CheckFixture_Source.so" a_source.so
skeinfly-render --demo --size 320x180 --quiet --preroll 0 --output a.png >/dev/null
skeinfly-render --demo --size 320x180 --quiet --preroll 0 --set "Num particles=0" --output b.png >/dev/null
# Three seconds of a click track at 120 bpm over a low tone, as song.wav.
python3 - <<'PY'
import math, struct, wave
rate = 22050
with wave.open("song.wav", "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    samples = []
    for n in range(3 * rate):
        t = n / rate
        click = math.exp(-(t % 0.5) * 60.0) * math.sin(2 * math.pi * 1500 * t)
        samples.append(int(12000 * (0.6 * click + 0.3 * math.sin(2 * math.pi * 110 * t))))
    out.writeframes(struct.pack("<%dh" % len(samples), *samples))
PY

count=0
while IFS= read -r example; do
  count=$((count + 1))
  echo "== $example"
  # The README's own words, through the shell as a user's terminal reads them.
  bash -c "$example" >"example-$count.log" 2>&1 || { cat "example-$count.log"; echo "readme-examples: failed: $example" >&2; exit 1; }
done <<<"$examples"
for written in out/photo.mp4 out/frame_0000.png out/sheet.png out/demo.png out/x.png out/photo.png out/clip.mp4 \
  out/mix.png out/source.mp4; do
  grep -q -- "${written#out/}" <<<"$examples" || continue
  [ -s "$written" ] || { echo "readme-examples: no $written" >&2; exit 1; }
done
cd "$root"
echo "README examples: $count run as written, all passed"

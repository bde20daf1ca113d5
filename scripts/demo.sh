#!/usr/bin/env bash
# Installs what is missing, builds, and renders the built-in demo picture
# through the plug-in: out/demo.mp4, out/demo.png and out/demo-sheet.png.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh build
mkdir -p out
# Alpha blending keeps the three colours apart where the swarm is dense; a
# little more strictness and wobble than the defaults keep it on the outlines.
build/skeinfly-render --demo --size 1280x720 --frames 180 --fps 30 \
  --set "Num particles=0.5" --set "Blend=Alpha" --set "Content Alpha=0.45" \
  --set "Strictness=0.3" --set "Wobble=0.35" --set "Flyover=0.12" --set "Speed=0.2" \
  --set "Color 1=0.52" --set "Color 1_saturation=1" --set "Color 1_brighthness=1" \
  --set "Color 2=0.85" --set "Color 2_saturation=0.9" --set "Color 2_brighthness=1" \
  --set "Color 3=0.12" --set "Color 3_saturation=1" --set "Color 3_brighthness=1" \
  --output out/demo.mp4 --output out/demo.png --contact-sheet out/demo-sheet.png "$@"

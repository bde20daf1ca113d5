#!/usr/bin/env bash
# Installs what is missing, builds, and renders the built-in demo picture
# through the plug-in: out/demo.mp4, out/demo.png and out/demo-sheet.png.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh build
mkdir -p out
# The demo's look (looks/demo.json): alpha blending keeps the three colours
# apart where the swarm is dense; a little more strictness and wobble than
# the defaults keep it on the outlines.
build/skeinfly-render --demo --size 1280x720 --frames 180 --fps 30 --preset demo \
  --output out/demo.mp4 --output out/demo.png --contact-sheet out/demo-sheet.png "$@"

#!/usr/bin/env bash
# Renders the README's pictures from the shipped examples into docs/: with POV-Ray a plant
# grown from examples/plant.ls and a neuron grown from examples/motoneuron.prm, the same two
# as the program draws them itself (-o NAME.png), and with headless Chromium the report of
# a validation of 200 motoneurons.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh >/dev/null
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs

# grow NAME WIDTH HEIGHT BACKGROUND ARBORIST-ARGUMENTS...: grows into a folder of its own and
# renders docs/NAME.png, anti-aliased (every pixel sampled 3 x 3 times, so that stems thinner
# than a pixel stay whole), on a background of the given grey level.
grow() {
  local name=$1 width=$2 height=$3 background=$4
  shift 4
  mkdir -p "$work/$name"
  (cd "$work/$name" &&
    "$root/build/src/arborist" -q "$@" >/dev/null &&
    povray -D +L"$root/examples" "$root/examples/pov_objects.pov" +W"$width" +H"$height" +A0.0 +AM2 +R3 +FN \
      Declare=Arborist_Background="$background" +O"$root/docs/$name.png" 2>/dev/null)
  echo "docs/$name.png"
}

grow plant 480 640 1 -v -r 5 "$root/examples/plant"
# Thin dendrites show best on a dark background.
grow neuron 640 480 0.05 -M -v "$root/examples/motoneuron.prm"

# The program's own pictures of the same runs.
preview() {
  local name=$1 size=$2
  shift 2
  (cd "$work" && "$root/build/src/arborist" -q -W "$size" -o "$root/docs/$name.png" "$@" >/dev/null)
  echo "docs/$name.png"
}

preview plant_preview 480x640 -r 5 "$root/examples/plant"
preview neuron_preview 640x480 -M "$root/examples/motoneuron.prm"

# The report of a validation: 200 motoneurons against their parameter file, the top of the
# page as headless Chromium shows it.
mkdir -p "$work/report"
(cd "$work/report" &&
  for seed in $(seq 1 200); do
    "$root/build/src/arborist" -q -M -T -s "$seed" "$root/examples/motoneuron.prm" >/dev/null
    mv output.swc "cell_$seed.swc"
  done)
build/src/arborist-measure --against examples/motoneuron.prm -M --report "$work/report/report.html" \
  "$work/report"/cell_*.swc >/dev/null
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --hide-scrollbars --user-data-dir="$work/chromium" \
  --window-size=1280,1480 --screenshot="$root/docs/validation_report.png" "file://$work/report/report.html" \
  >/dev/null 2>&1
echo "docs/validation_report.png"

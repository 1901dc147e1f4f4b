#!/usr/bin/env bash
# The demo: installs and builds only what it needs, grows the shipped plant into demo/ and
# renders it with POV-Ray, anti-aliased, to demo/plant.png.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh demo
mkdir -p demo

echo
echo "demo: growing examples/plant.ls five generations deep as POV-Ray objects"
build/src/arborist -v -r 5 -o demo/output.pov examples/plant

echo "demo: rendering it with POV-Ray through examples/pov_objects.pov"
# The scene includes output.pov from the folder POV-Ray runs in, and arborist.inc from +L.
if ! (cd demo && povray -D +L../examples ../examples/pov_objects.pov +W480 +H640 +A0.0 +AM2 +R3 \
        +Oplant.png 2>povray.log); then
  tail -n 20 demo/povray.log
  echo "demo: POV-Ray failed; its whole report is in demo/povray.log" >&2
  exit 1
fi

cat <<'NEXT'

demo: the picture is demo/plant.png; open it with any image viewer.

What to try next, from the project folder:
  build/src/arborist --help
      every option, and where the output goes
  build/src/arborist -v -r 6 -o demo/output.pov examples/plant
  (cd demo && povray -D +L../examples ../examples/pov_objects.pov +W480 +H640 +A0.0 +AM2 +R3 +Oplant.png)
      one generation more, and its picture
  build/src/arborist -M -T -s 7 -o demo/motoneuron.swc examples/motoneuron.prm
      a motoneuron grown from seed 7, as a morphology (SWC) for NEURON
  The README's "A first session" shows more: a neuron's picture, a bush with leaves, NEURON.
NEXT

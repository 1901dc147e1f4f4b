"""NEURON cross-checks the total length and surface that arborist-measure gives for the
neuron of each example parameter file.

How the soma is treated the same way: NEURON's Import3d makes the one-point soma a
section whose membrane area is that of the soma's sphere, which arborist-measure gives as
the soma's own surface (the row of type 1). It leaves out of its sections the piece from
the soma's centre to each tree's first point; arborist-measure counts the part of that
piece outside the soma's sphere as the tree's first compartment, a cylinder of the
compartment's radius. So the neurites' length and surface (the row of type 3) less those
first compartments must match NEURON's other sections. Both checks allow 1 per cent."""
import csv
import io
import math
import os
import unittest

import neuron_reader
from reader_support import ReaderRefused, ScratchTest, example, grow, run_reader

MEASURE = os.environ.get("ARBORIST_MEASURE", "")
AGREEMENT = 0.01


def measured_rows(folder):
    status, output = run_reader([MEASURE, "--per-type", "output.swc"], cwd=folder)
    if status != 0:
        raise AssertionError(f"arborist-measure failed (exit {status}):\n{output}")
    return {row["type"]: row for row in csv.DictReader(io.StringIO(output))}


def first_compartments(path):
    """Length and surface of each tree's first compartment outside the soma's sphere: the
    trees of the growth models start at the soma's centre."""
    samples = {}
    with open(path) as file:
        for line in file:
            index, kind, x, y, z, radius, parent = line.split()[:7]
            samples[int(index)] = (int(kind), float(x), float(y), float(z), float(radius), int(parent))
    somata = {index for index, sample in samples.items() if sample[0] == 1}
    length = surface = 0.0
    for sample in samples.values():
        if sample[0] != 1 and sample[5] in somata:
            centre = samples[sample[5]]
            outside = max(0.0, math.dist(sample[1:4], centre[1:4]) - centre[4])
            length += outside
            surface += 2 * math.pi * sample[4] * outside
    return length, surface


def check_agreement(what, ours, neurons):
    if abs(ours - neurons) > AGREEMENT * abs(neurons):
        raise ReaderRefused(f"{what}: arborist-measure gives {ours:.4f}, NEURON {neurons:.4f} "
                            f"({abs(ours - neurons) / abs(neurons):.2%} apart)")


class NeuronAgreesOnLengthAndSurface(ScratchTest):
    def check_model(self, option, parameters):
        if not os.path.isfile(MEASURE):
            self.fail("ARBORIST_MEASURE must name the arborist-measure binary")
        grow(self.scratch, option, "-T", example(parameters))
        rows = measured_rows(self.scratch)
        neuron = neuron_reader.measure_swc(self.scratch)
        first_length, first_surface = first_compartments(os.path.join(self.scratch, "output.swc"))
        check_agreement("soma surface", float(rows["1"]["total_surface"]), neuron.soma_area)
        check_agreement("neurite length", float(rows["3"]["total_length"]) - first_length,
                        neuron.neurite_length)
        check_agreement("neurite surface", float(rows["3"]["total_surface"]) - first_surface,
                        neuron.neurite_area)
        check_agreement("total surface", float(rows["all"]["total_surface"]) - first_surface,
                        neuron.neurite_area + neuron.soma_area)

    def test_burke_marks_motoneuron(self):
        self.check_model("-M", "motoneuron.prm")

    def test_hillman_granule_cell(self):
        self.check_model("-H", "granule_cell.prm")

    def test_tamori_ca1_basal_dendrites(self):
        self.check_model("-Y", "ca1_basal.prm")


if __name__ == "__main__":
    unittest.main(verbosity=2)

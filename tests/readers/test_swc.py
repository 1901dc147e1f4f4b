"""NEURON imports "output.swc" of each growth model (-M, -H, -Y with -T) and must find
one section tree, rooted in the soma, with a point for every compartment that the
model's L-string draws and one first section for every tree. A cell of a population, whose
file opens with "#" lines, imports as the same sections as the single run of its seed."""
import os
import re
import shutil
import subprocess
import unittest

import neuron_reader
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow


def expected_neuron(production):
    """Trees and compartments that the L-string asks for: after the soma's outline (colour
    2, which writes nothing) every tree starts with its own colour c(t + 1), and from the
    first of them on every F or Z writes one compartment."""
    colours = [(found.start(), int(found.group(1))) for found in re.finditer(r"c\((\d+)\)", production)]
    tree_starts = [start for start, colour in colours if colour != 2]
    if not tree_starts:
        raise AssertionError("the L-string grows no tree")
    drawn = production[tree_starts[0]:]
    return len(tree_starts), drawn.count("F") + drawn.count("Z")


def check_neuron(folder, production):
    """NEURON imports folder/output.swc as the neuron that the L-string grows."""
    trees, compartments = expected_neuron(production)
    morphology = neuron_reader.import_swc(folder)
    roots = morphology.roots()
    if len(roots) != 1 or not roots[0].is_soma():
        raise ReaderRefused(f"NEURON made {len(roots)} section trees: {[root.name for root in roots]}")
    expect_equal("NEURON's trees", len(morphology.trees()), trees)
    expect_equal("NEURON's compartment points", morphology.compartment_points(), compartments)


class NeuronImportsTheMorphology(ScratchTest):
    def check_model(self, option, parameters):
        run = grow(self.scratch, "-l", option, "-T", example(parameters))
        check_neuron(self.scratch, run.production())

    def test_burke_marks_motoneuron(self):
        self.check_model("-M", "motoneuron.prm")

    def test_hillman_granule_cell(self):
        self.check_model("-H", "granule_cell.prm")

    def test_tamori_ca1_basal_dendrites(self):
        self.check_model("-Y", "ca1_basal.prm")

    def test_hillman_small_cell_of_the_readme(self):
        self.check_model("-H", "small_cell.prm")

    def test_population_cell_with_its_provenance_lines(self):
        arguments = ["-M", "-T", example("motoneuron.prm")]
        subprocess.run([os.environ["ARBORIST_POPULATION"], "-q", "-n", "2", "--out", self.folder("cells"),
                        "--", *arguments], check=True)
        os.makedirs(self.folder("cell"))
        shutil.copy(os.path.join(self.folder("cells"), "cell_00002.swc"), self.folder("cell/output.swc"))
        grow(self.folder("single"), "-s", "2", *arguments)
        cell = neuron_reader.import_swc(self.folder("cell"))
        single = neuron_reader.import_swc(self.folder("single"))
        expect_equal("NEURON's sections of the cell",
                     [(s.name, s.points, s.parent) for s in cell.sections],
                     [(s.name, s.points, s.parent) for s in single.sections])


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""The NEURON simulator imports an SWC file with its own reader (run by nrniv on
neuron_import.hoc) and tells which sections it made, with their 3-D points and parents;
or (on neuron_measure.hoc) what their lengths and membrane areas add up to."""
import os
import re

from reader_support import ReaderRefused, run_reader

IMPORT_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "neuron_import.hoc")


class Section:
    def __init__(self, name, points, parent):
        self.name = name
        self.points = points
        self.parent = parent  # None for a root

    def is_soma(self):
        return self.name.startswith("soma")


class Morphology:
    def __init__(self, sections):
        self.sections = sections

    def roots(self):
        return [section for section in self.sections if section.parent is None]

    def trees(self):
        """The sections that start at the soma: one for every tree."""
        somata = {section.name for section in self.sections if section.is_soma()}
        return [section for section in self.sections if section.parent in somata]

    def compartment_points(self):
        """The points of all sections but the soma, each counted once. A section that
        continues another starts with that one's last point again; a tree's first section
        starts at its first point (NEURON leaves out the piece from the soma's centre)."""
        somata = {section.name for section in self.sections if section.is_soma()}
        return sum(section.points - (0 if section.parent in somata else 1)
                   for section in self.sections if not section.is_soma())


def import_swc(folder):
    """Imports folder/output.swc; fails with NEURON's words if it reports an error."""
    # -nopython: the importer would otherwise look for NEURON's Python module and print its
    # failure to find it, which says nothing about the file.
    status, output = run_reader(["nrniv", "-nogui", "-nopython", IMPORT_SCRIPT], cwd=folder)
    trouble = [line.strip() for line in output.splitlines() if "error" in line.lower()]
    found = re.findall(r"^section (\S+) (\d+) (\S+)$", output, re.MULTILINE)
    if status != 0 or trouble or not found:
        raise ReaderRefused(f"NEURON cannot import {folder}/output.swc (exit {status}):\n" +
                            "\n".join(trouble or output.splitlines()[-10:]))
    return Morphology([Section(name, int(points), None if parent == "none" else parent)
                       for name, points, parent in found])


MEASURE_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "neuron_measure.hoc")


class Sizes:
    """What NEURON's sections of an imported cell add up to: length in micrometres and
    membrane area in square micrometres, of the soma and of everything else."""

    def __init__(self, neurite_length, neurite_area, soma_area):
        self.neurite_length = neurite_length
        self.neurite_area = neurite_area
        self.soma_area = soma_area


def measure_swc(folder):
    """Imports folder/output.swc and sums L and area() over the sections."""
    status, output = run_reader(["nrniv", "-nogui", "-nopython", MEASURE_SCRIPT], cwd=folder)
    neurites = re.search(r"^neurites (\S+) (\S+)$", output, re.MULTILINE)
    soma = re.search(r"^soma (\S+) (\S+)$", output, re.MULTILINE)
    if status != 0 or not neurites or not soma:
        raise ReaderRefused(f"NEURON cannot measure {folder}/output.swc (exit {status}):\n" +
                            "\n".join(output.splitlines()[-10:]))
    return Sizes(float(neurites.group(1)), float(neurites.group(2)), float(soma.group(2)))

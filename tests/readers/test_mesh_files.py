"""assimp imports the OBJ (with its materials), PLY and STL files of a plant, a neuron and
the bush with its leaf polygons, with every triangle that the run's VOL output holds."""
import re
import unittest

import assimp_reader
import vol_file
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow

RUNS = {
    "plant": ["-r", "5", example("plant")],
    "neuron": ["-M", example("motoneuron.prm")],
    "bush": [example("bush")],
}


def check_triangles(path, triangles):
    imported = assimp_reader.import_raw(path)
    expect_equal(f"assimp's kind of faces in {path}", imported.primitive_types, "triangles")
    expect_equal(f"assimp's triangles in {path}", imported.faces, triangles)
    return imported


def check_obj_materials(imported, names):
    """assimp lists the materials of the .mtl file by name (and a default one of its own)."""
    found = set(re.findall(r"'(col_\d+)'", imported.output))
    if found != set(names):
        raise ReaderRefused(f"assimp finds the materials {sorted(found)}, the run used {sorted(names)}")


class AssimpReadsTheMeshFiles(ScratchTest):
    def test_every_run_in_every_format(self):
        for name, arguments in RUNS.items():
            run = grow(self.folder(name), "-o", "structure.vol", *arguments)
            triangles = vol_file.triangles(run.file("structure.vol"))
            for form in ("obj", "ply", "stl"):
                with self.subTest(run=name, form=form):
                    grown = grow(self.folder(name), "-o", f"structure.{form}", *arguments)
                    imported = check_triangles(grown.file(f"structure.{form}"), triangles)
                    if form == "obj":
                        with open(grown.file("structure.mtl"), encoding="ascii") as library:
                            check_obj_materials(imported, re.findall(r"newmtl (\S+)", library.read()))


if __name__ == "__main__":
    unittest.main(verbosity=2)

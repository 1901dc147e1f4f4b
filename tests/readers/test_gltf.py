"""The Khronos glTF validator passes the glTF files (.glb and .gltf) of a plant, a neuron
and the bush with its leaf polygons without an error or a warning, and assimp imports them
with every triangle that the run's VOL output holds."""
import unittest

import assimp_reader
import gltf_validator_reader
import vol_file
from reader_support import ScratchTest, example, expect_equal, grow

RUNS = {
    "plant": ["-r", "5", example("plant")],
    "neuron": ["-M", example("motoneuron.prm")],
    "bush": [example("bush")],
}


def check_gltf(path, triangles):
    report = gltf_validator_reader.validate(path)
    expect_equal("the validator's triangles", report.info.get("totalTriangleCount"), triangles)
    imported = assimp_reader.import_raw(path)
    expect_equal("assimp's triangles", imported.faces, triangles)


class TheValidatorAndAssimpReadTheGltfFiles(ScratchTest):
    def test_every_run_in_both_forms(self):
        for name, arguments in RUNS.items():
            run = grow(self.folder(name), "-o", "structure.vol", *arguments)
            triangles = vol_file.triangles(run.file("structure.vol"))
            for form in ("glb", "gltf"):
                with self.subTest(run=name, form=form):
                    grown = grow(self.folder(name), "-o", f"structure.{form}", *arguments)
                    expect_equal("the objects", grown.objects, run.objects)
                    check_gltf(grown.file(f"structure.{form}"), triangles)

    def test_linked_tubes_base_elements_and_the_ground_plane(self):
        variants = {"tubes": ["-i"], "spindles": ["-X", example("spindle")], "ground": ["-g"]}
        for name, options in variants.items():
            with self.subTest(variant=name):
                arguments = [*options, "-r", "4", example("plant")]
                run = grow(self.folder(name), "-o", "structure.vol", *arguments)
                grown = grow(self.folder(name), "-o", "structure.glb", *arguments)
                check_gltf(grown.file("structure.glb"), vol_file.triangles(run.file("structure.vol")))


if __name__ == "__main__":
    unittest.main(verbosity=2)

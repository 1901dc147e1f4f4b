"""f3d, a viewer of today's 3-D formats, renders the binary glTF and the PLY file of the
bush to a picture that is not blank (the PLY file keeps the structure's z up)."""
import unittest

import f3d_reader
from reader_support import ScratchTest, example, grow


class F3dRendersTheFiles(ScratchTest):
    def test_binary_gltf(self):
        run = grow(self.scratch, "-o", "bush.glb", example("bush"))
        f3d_reader.render(run.file("bush.glb"), self.scratch)

    def test_ply(self):
        run = grow(self.scratch, "-o", "bush.ply", example("bush"))
        f3d_reader.render(run.file("bush.ply"), self.scratch, up="+Z")


if __name__ == "__main__":
    unittest.main(verbosity=2)

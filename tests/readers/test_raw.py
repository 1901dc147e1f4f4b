"""assimp imports the RAW output (-R), one triangle per line, and must find every
triangle that the run's faces make."""
import unittest

import assimp_reader
from reader_support import ScratchTest, example, expect_equal, grow


def check_triangles(path, triangles):
    imported = assimp_reader.import_raw(path)
    expect_equal("assimp's kind of faces", imported.primitive_types, "triangles")
    expect_equal("assimp's triangles", imported.faces, triangles)


class AssimpReadsTheRawOutput(ScratchTest):
    def test_blocks_of_the_plant(self):
        # A block's six faces are quadrilaterals, each written as two triangles.
        run = grow(self.scratch, "-R", example("plant"))
        check_triangles(run.file("output.raw"), 2 * run.objects)

    def test_copies_of_a_base_element(self):
        # The spindle's sixteen faces are triangles already.
        run = grow(self.scratch, "-R", "-X", example("spindle"), "-r", "5", example("plant"))
        check_triangles(run.file("output.raw"), run.objects)


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""POV-Ray renders arborist's POV output through the scenes in examples/: the object
output (-v), the same as an include file (-c -v), the blob output (-b) and the eight
blob files (-B). Each picture must show something, and POV-Ray must have read every
object or component that the run wrote."""
import glob
import os
import unittest

import png_image
import povray_reader
from reader_support import ReaderRefused, ScratchTest, example, grow

# The picture shows something when this share of its pixels is not background.
DRAWN = 0.002


def assert_same_extents(test, render, expected):
    """POV-Ray prints extents with three decimals; the file holds six significant digits."""
    for got, want in zip(render.low + render.high, expected[0] + expected[1]):
        if abs(got - want) > 0.002 + 1e-5 * abs(want):
            raise ReaderRefused(f"POV-Ray's extents {render.low} {render.high} are not those "
                                f"of the components written, {expected[0]} {expected[1]}")


class PovRayReadsTheOutput(ScratchTest):
    def assert_drawn(self, render):
        self.assertGreater(png_image.drawn_fraction(render.picture), DRAWN, "the picture is blank")

    def test_object_output_of_the_plant(self):
        run = grow(self.scratch, "-v", example("plant"))
        render = povray_reader.render("pov_objects.pov", self.scratch)
        self.assertEqual(render.finite_objects, run.objects)
        self.assert_drawn(render)

    def test_object_output_as_include_file(self):
        run = grow(self.scratch, "-c", "-v", example("hilbert"))
        self.assertFalse(os.path.exists(run.file("output.pov")))
        render = povray_reader.render("pov_objects_inc.pov", self.scratch)
        self.assertEqual(render.finite_objects, run.objects)
        self.assert_drawn(render)

    def test_blob_output_of_the_plant(self):
        # POV-Ray counts a blob as one object, so the check is that its box is the box of
        # every component that the file lists, one per segment.
        run = grow(self.scratch, "-b", example("plant"))
        components = povray_reader.blob_components(run.file("output.pov"))
        self.assertEqual(len(components), run.objects)
        render = povray_reader.render("pov_blob.pov", self.scratch)
        assert_same_extents(self, render, povray_reader.component_extents(components))
        self.assert_drawn(render)

    def test_blob_files_of_a_neuron(self):
        # The soma goes to file 2 and the dendrites to file 4; every file starts with one
        # fixed component at the origin.
        run = grow(self.scratch, "-M", "-B", example("motoneuron.prm"))
        files = sorted(glob.glob(run.file("output[0-7].pov")))
        self.assertEqual(len(files), 8)
        components = povray_reader.blob_components(*files)
        self.assertEqual(len(components), run.objects + 8)
        render = povray_reader.render("pov_blob_set.pov", self.scratch)
        assert_same_extents(self, render, povray_reader.component_extents(components))
        self.assert_drawn(render)


if __name__ == "__main__":
    unittest.main(verbosity=2)

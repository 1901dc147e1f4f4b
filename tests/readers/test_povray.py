"""POV-Ray renders arborist's POV output through the scenes in examples/: the object
output (-v), the same as an include file (-c -v), the blob output (-b) and the eight
blob files (-B). Each picture must show something, and POV-Ray must have read every
object or component that the run wrote."""
import glob
import os
import unittest

import png_image
import povray_reader
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow

# The picture shows something when this share of its pixels is not background.
DRAWN = 0.002


def check_objects(scene, folder, objects):
    """POV-Ray renders the scene, counts one finite object per object of the run, and the
    picture is not blank."""
    render = povray_reader.render(scene, folder)
    expect_equal("POV-Ray's finite objects", render.finite_objects, objects)
    check_drawn(render)


def check_blob(scene, folder, components):
    """POV-Ray counts a blob as one object, so the check is that the blob's box is the box
    of all the components written."""
    render = povray_reader.render(scene, folder)
    low, high = povray_reader.component_extents(components)
    # POV-Ray prints extents with three decimals; the file holds six significant digits.
    for found, written in zip(render.low + render.high, low + high):
        if abs(found - written) > 0.002 + 1e-5 * abs(written):
            raise ReaderRefused(f"POV-Ray's blob reaches from {render.low} to {render.high}; "
                                f"the components written reach from {low} to {high}")
    check_drawn(render)


def check_drawn(render):
    drawn = png_image.drawn_fraction(render.picture)
    if drawn <= DRAWN:
        raise ReaderRefused(f"POV-Ray's picture is blank: {drawn:.4%} of it is drawn")


class PovRayReadsTheOutput(ScratchTest):
    def test_object_output_of_the_plant(self):
        run = grow(self.scratch, "-v", example("plant"))
        check_objects("pov_objects.pov", self.scratch, run.objects)

    def test_object_output_of_the_bush_with_leaves(self):
        # Leaf triangles whose corners coincide once written are left out of the file, so
        # POV-Ray reads it without a warning and the union keeps its box: the shipped view
        # frames the bush by itself.
        grow(self.scratch, "-v", example("bush"))
        render = povray_reader.render("pov_objects.pov", self.scratch)
        for extent in render.low + render.high:
            if abs(extent) > 1e6:
                raise ReaderRefused(f"POV-Ray gives the bush the unbounded box {render.low} {render.high}")
        check_drawn(render)

    def test_object_output_as_include_file(self):
        run = grow(self.scratch, "-c", "-v", example("hilbert"))
        self.assertFalse(os.path.exists(run.file("output.pov")))
        check_objects("pov_objects_inc.pov", self.scratch, run.objects)

    def test_blob_output_of_the_plant(self):
        run = grow(self.scratch, "-b", example("plant"))
        components = povray_reader.blob_components(run.file("output.pov"))
        self.assertEqual(len(components), run.objects)
        check_blob("pov_blob.pov", self.scratch, components)

    def test_blob_files_of_a_neuron(self):
        # The soma goes to file 2 and the dendrites to file 4; every file starts with one
        # fixed component at the origin.
        run = grow(self.scratch, "-M", "-B", example("motoneuron.prm"))
        files = sorted(glob.glob(run.file("output[0-7].pov")))
        self.assertEqual(len(files), 8)
        components = povray_reader.blob_components(*files)
        self.assertEqual(len(components), run.objects + 8)
        check_blob("pov_blob_set.pov", self.scratch, components)


if __name__ == "__main__":
    unittest.main(verbosity=2)

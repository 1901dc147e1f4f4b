"""view3dscene, a VRML 1.0 viewer, loads the VRML output (-V) without complaint, finds
every face of the run, and shows it: its screenshot must not be blank."""
import unittest

import png_image
import view3dscene_reader
from reader_support import ScratchTest, example, grow


class View3dsceneShowsTheVrmlOutput(ScratchTest):
    def test_bush_with_leaves(self):
        # Blocks and the leaf polygons; VRML keeps every face, also those that other formats drop.
        run = grow(self.scratch, "-V", example("bush"))
        self.assertEqual(view3dscene_reader.read_back(run.file("output.wrl"), self.scratch), run.objects)
        picture = view3dscene_reader.screenshot(run.file("output.wrl"), self.scratch)
        self.assertEqual((picture.width, picture.height), (320, 240))
        self.assertGreater(png_image.drawn_fraction(picture), 0.01, "the screenshot is blank")


if __name__ == "__main__":
    unittest.main(verbosity=2)

"""view3dscene, a VRML 1.0 viewer, loads the VRML output (-V) without complaint, finds
every face of the run, and shows it: its screenshot must not be blank."""
import unittest

import png_image
import view3dscene_reader
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow


def check_faces(path, folder, faces):
    """view3dscene writes back what it read, with every face of the run."""
    expect_equal("view3dscene's faces", view3dscene_reader.read_back(path, folder), faces)


def check_screenshot(path, folder):
    picture = view3dscene_reader.screenshot(path, folder)
    expect_equal("the screenshot's size", (picture.width, picture.height), (320, 240))
    drawn = png_image.drawn_fraction(picture)
    if drawn <= 0.01:
        raise ReaderRefused(f"view3dscene's screenshot is blank: {drawn:.4%} of it is drawn")


class View3dsceneShowsTheVrmlOutput(ScratchTest):
    def test_bush_with_leaves(self):
        # Blocks and the leaf polygons; VRML keeps every face, also those that other formats drop.
        run = grow(self.scratch, "-V", example("bush"))
        check_faces(run.file("output.wrl"), self.scratch, run.objects)
        check_screenshot(run.file("output.wrl"), self.scratch)


if __name__ == "__main__":
    unittest.main(verbosity=2)

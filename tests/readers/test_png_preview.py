"""The picture of a run (-o NAME.png) is a PNG file that pngcheck passes and a decoder
reads: of the size asked for, with the structure inside the frame on all four sides,
filling it across or upward (a margin of 5% is the aim) and covering a fair share of it
(branches are thin: a plant covers some 2%, the bush with its leaves some 14%); and the
same run gives the same bytes."""
import unittest

import png_image
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow, run_reader


def check_png(path):
    status, output = run_reader(["pngcheck", path])
    if status != 0 or not output.startswith("OK"):
        raise ReaderRefused(f"pngcheck refuses {path}:\n{output}")
    return png_image.read_png(path)


def drawing_box(picture):
    """The rows and columns that hold anything but the background (the corner's colour)."""
    background = picture.rows[0][:picture.channels]
    rows = []
    columns = set()
    for y, row in enumerate(picture.rows):
        drawn = [x for x in range(picture.width)
                 if row[x * picture.channels:(x + 1) * picture.channels] != background]
        if drawn:
            rows.append(y)
            columns.update((drawn[0], drawn[-1]))
    if not rows:
        raise ReaderRefused("the picture shows nothing but its background")
    return min(columns), rows[0], max(columns), rows[-1]


def check_framed(picture, least_share):
    left, top, right, bottom = drawing_box(picture)
    where = f"columns {left}..{right}, rows {top}..{bottom} of {picture.width} x {picture.height}"
    if left == 0 or top == 0 or right == picture.width - 1 or bottom == picture.height - 1:
        raise ReaderRefused(f"the drawing touches the frame: {where}")
    if right - left + 1 < 0.85 * picture.width and bottom - top + 1 < 0.85 * picture.height:
        raise ReaderRefused(f"the drawing does not fill the frame either way: {where}")
    share = png_image.drawn_fraction(picture)
    if not least_share <= share <= 0.9:
        raise ReaderRefused(f"the drawing covers {share:.2%} of the picture")


class ThePictureOfARun(ScratchTest):
    def test_plant_neuron_and_bush(self):
        runs = {"plant": (["-r", "5", example("plant")], 0.01),
                "neuron": (["-M", example("motoneuron.prm")], 0.01),
                "bush": ([example("bush")], 0.05)}
        for name, (arguments, share) in runs.items():
            with self.subTest(run=name):
                run = grow(self.folder(name), "-o", f"{name}.png", *arguments)
                picture = check_png(run.file(f"{name}.png"))
                expect_equal("the picture's size", (picture.width, picture.height), (800, 800))
                check_framed(picture, share)

    def test_size_and_same_bytes(self):
        first = grow(self.folder("first"), "-W", "320x240", "-o", "bush.png", example("bush"))
        second = grow(self.folder("second"), "-W", "320x240", "-o", "bush.png", example("bush"))
        picture = check_png(first.file("bush.png"))
        expect_equal("the picture's size", (picture.width, picture.height), (320, 240))
        with open(first.file("bush.png"), "rb") as a, open(second.file("bush.png"), "rb") as b:
            expect_equal("the second run's bytes are the first's", a.read() == b.read(), True)


if __name__ == "__main__":
    unittest.main(verbosity=2)

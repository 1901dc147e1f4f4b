"""Headless Chromium opens the report of a validation (arborist-measure --against with
--report) for a small population grown by the real program: the page it lays out holds
the validation table with the very text of the CSV on standard output, and a screenshot
of it is not blank."""
import html.parser
import os
import subprocess
import unittest

import chromium_reader
import png_image
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow

MEASURE = os.environ.get("ARBORIST_MEASURE", "")
CELLS = 20
# Share of the screenshot that must differ from the page's background.
DRAWN = 0.05


class TableText(html.parser.HTMLParser):
    """The rows of the table with id "validation", each as the texts of its cells."""

    def __init__(self):
        super().__init__()
        self.rows = []
        self.inside = False
        self.cell = None

    def handle_starttag(self, tag, attributes):
        if tag == "table" and ("id", "validation") in attributes:
            self.inside = True
        elif self.inside and tag == "tr":
            self.rows.append([])
        elif self.inside and tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.inside = False
        elif self.inside and tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


class ChromiumShowsTheReport(ScratchTest):
    def test_table_text_and_picture_of_a_motoneuron_population(self):
        if not os.path.isfile(MEASURE):
            self.fail("ARBORIST_MEASURE must name the arborist-measure binary")
        cells = []
        for seed in range(1, CELLS + 1):
            grow(self.scratch, "-M", "-T", "-s", str(seed), example("motoneuron.prm"))
            cells.append(os.path.join(self.scratch, f"cell_{seed}.swc"))
            os.rename(os.path.join(self.scratch, "output.swc"), cells[-1])
        report = os.path.join(self.scratch, "report.html")
        result = subprocess.run([MEASURE, "--against", example("motoneuron.prm"), "-M", "--report", report, *cells],
                                cwd=self.scratch, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        csv_lines = result.stdout.splitlines()

        table = TableText()
        table.feed(chromium_reader.dump_dom(report))
        expect_equal("the table's lines", [",".join(row) for row in table.rows], csv_lines)

        picture = chromium_reader.screenshot(report, os.path.join(self.scratch, "report.png"), 1280, 2400)
        drawn = png_image.drawn_fraction(picture)
        if drawn <= DRAWN:
            raise ReaderRefused(f"Chromium's screenshot of the report is blank: {drawn:.2%} of it is drawn")


if __name__ == "__main__":
    unittest.main(verbosity=2)

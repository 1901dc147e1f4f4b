"""Headless Chromium opens the report of a fit (arborist-fit with --check and --report) of
cells grown by the real program: the page it lays out holds both check tables with the very
text of the CSV on standard error, a plot for every fitted distribution, and a screenshot of
it is not blank."""
import os
import subprocess
import unittest

import chromium_reader
import png_image
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow
from test_report import TableText

FIT = os.environ.get("ARBORIST_FIT", "")
CELLS = 40
# Share of the screenshot that must differ from the page's background.
DRAWN = 0.05


def table_lines(page, table_id):
    table = TableText(table_id)
    table.feed(page)
    return [",".join(row) for row in table.rows]


class ChromiumShowsTheFitReport(ScratchTest):
    def test_tables_plots_and_picture_of_a_granule_cell_fit(self):
        if not os.path.isfile(FIT):
            self.fail("ARBORIST_FIT must name the arborist-fit binary")
        cells = []
        for seed in range(1001, 1001 + CELLS):
            cells.append(os.path.join(self.scratch, f"cell_{seed}.swc"))
            grow(self.scratch, "-H", "-T", "-q", "-s", str(seed), "-o", cells[-1], example("granule_cell.prm"))
        report = os.path.join(self.scratch, "fit.html")
        result = subprocess.run([FIT, "-H", "--check", str(CELLS), "--report", report, *cells],
                                cwd=self.scratch, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        printed = result.stderr.splitlines()
        against_file = printed[printed.index("arborist-fit: the cells against the fitted file's distributions:") + 1:]
        against_file = against_file[:against_file.index(next(line for line in against_file
                                                              if line.startswith("arborist-fit: ")))]
        grown = printed[printed.index(f"arborist-fit: the cells against {CELLS} cells grown from the fitted file:") + 1:]

        page = chromium_reader.dump_dom(report)
        expect_equal("the table of the cells against the file", table_lines(page, "against-file"), against_file)
        expect_equal("the table of the grown cells", table_lines(page, "grown-against-cells"), grown)
        distributions = page.count(" values</figcaption>")
        if distributions < 10:
            raise ReaderRefused(f"the report shows {distributions} fitted distributions, not every one of the fit")

        picture = chromium_reader.screenshot(report, os.path.join(self.scratch, "fit.png"), 1280, 2400)
        drawn = png_image.drawn_fraction(picture)
        if drawn <= DRAWN:
            raise ReaderRefused(f"Chromium's screenshot of the report is blank: {drawn:.2%} of it is drawn")


if __name__ == "__main__":
    unittest.main(verbosity=2)

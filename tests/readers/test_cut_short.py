"""The reader checks fail when the file is cut short or malformed. For every reader this
grows a small example, passes the check on the whole file, and then fails the same check
on copies of the file cut to half its bytes, without its last line (for DXF also without
its last entity; for binary files without their last 50 bytes), and with one number in
its middle turned into a word (text files). What the reader said about each copy is
printed."""
import os
import re
import sys
import unittest

import povray_reader
import test_dxf
import test_gltf
import test_mesh_files
import test_png_preview
import test_povray
import test_raw
import test_swc
import test_vrml
import vol_file
from reader_support import ReaderRefused, ScratchTest, example, grow


def half(data):
    return data[:len(data) // 2]


def without_last_line(data):
    return b"".join(data.splitlines(keepends=True)[:-1])


def without_last_dxf_entity(data):
    last = data.rindex(b"\n0\n", 0, data.rindex(b"0\nENDSEC\n"))
    return data[:last + 1] + data[data.rindex(b"0\nENDSEC\n"):]


def malformed(data):
    """The first number at or after the middle of the file becomes the word "oak"."""
    number = re.compile(rb"-?\d+(\.\d+)?(e[-+]\d+)?")
    found = number.search(data, len(data) // 2)
    return data[:found.start()] + b"oak" + data[found.end():]


def without_last_bytes(data):
    return data[:-50]


LINE_FILE_DAMAGE = {"cut to half": half, "without its last line": without_last_line, "malformed": malformed}
DXF_DAMAGE = dict(LINE_FILE_DAMAGE, **{"without its last entity": without_last_dxf_entity})
BINARY_DAMAGE = {"cut to half": half, "without its last bytes": without_last_bytes}


class ReaderChecksFailOnDamagedFiles(ScratchTest):
    def assert_refused(self, run, names, damage, check):
        """check(folder) passes on the run's own folder and is refused on every damaged copy
        of the named files."""
        check(run.directory)
        for what, damaged in damage.items():
            with self.subTest(damage=what):
                folder = self.folder(what.replace(" ", "_"))
                os.makedirs(folder)
                for name in os.listdir(run.directory):
                    if not os.path.isfile(run.file(name)):
                        continue
                    with open(run.file(name), "rb") as source:
                        data = source.read()
                    with open(os.path.join(folder, name), "wb") as target:
                        target.write(damaged(data) if name in names else data)
                with self.assertRaises(ReaderRefused) as refusal:
                    check(folder)
                # The reader's first words follow the line that names the file, if there is one.
                said = str(refusal.exception).splitlines()
                print(f"{self.id().split('.')[-1]}, {what}: {said[min(1, len(said) - 1)][:240]}", file=sys.stderr)

    def test_neuron(self):
        run = grow(self.folder("run"), "-l", "-H", "-T", example("granule_cell.prm"))
        self.assert_refused(run, {"output.swc"}, LINE_FILE_DAMAGE,
                            lambda folder: test_swc.check_neuron(folder, run.production()))

    def test_povray_objects(self):
        run = grow(self.folder("run"), "-v", example("hilbert"))
        self.assert_refused(run, {"output.pov"}, LINE_FILE_DAMAGE,
                            lambda folder: test_povray.check_objects("pov_objects.pov", folder, run.objects))

    def test_povray_blob(self):
        # The plant's last segment tops its main stem, so its component sets the blob's height.
        run = grow(self.folder("run"), "-b", "-r", "3", example("plant"))
        components = povray_reader.blob_components(run.file("output.pov"))
        self.assert_refused(run, {"output.pov"}, LINE_FILE_DAMAGE,
                            lambda folder: test_povray.check_blob("pov_blob.pov", folder, components))

    def test_dxf(self):
        run = grow(self.folder("run"), "-3", example("hilbert"))
        self.assert_refused(run, {"output.dxf"}, DXF_DAMAGE,
                            lambda folder: test_dxf.check_3d_faces(os.path.join(folder, "output.dxf"),
                                                                   run.objects))

    def test_raw(self):
        run = grow(self.folder("run"), "-R", example("hilbert"))
        self.assert_refused(run, {"output.raw"}, LINE_FILE_DAMAGE,
                            lambda folder: test_raw.check_triangles(os.path.join(folder, "output.raw"),
                                                                    2 * run.objects))

    def test_vrml(self):
        run = grow(self.folder("run"), "-V", example("hilbert"))
        self.assert_refused(run, {"output.wrl"}, LINE_FILE_DAMAGE,
                            lambda folder: test_vrml.check_faces(os.path.join(folder, "output.wrl"), folder,
                                                                 run.objects))

    def hilbert_triangles(self):
        return vol_file.triangles(grow(self.folder("vol"), "-o", "hilbert.vol", example("hilbert")).file("hilbert.vol"))

    def test_gltf(self):
        triangles = self.hilbert_triangles()
        run = grow(self.folder("run"), "-o", "hilbert.glb", example("hilbert"))
        self.assert_refused(run, {"hilbert.glb"}, BINARY_DAMAGE,
                            lambda folder: test_gltf.check_gltf(os.path.join(folder, "hilbert.glb"), triangles))

    def assert_mesh_file_refused(self, form, damage):
        triangles = self.hilbert_triangles()
        run = grow(self.folder("run"), "-o", f"hilbert.{form}", example("hilbert"))
        self.assert_refused(run, {f"hilbert.{form}"}, damage,
                            lambda folder: test_mesh_files.check_triangles(os.path.join(folder, f"hilbert.{form}"),
                                                                           triangles))

    def test_obj(self):
        self.assert_mesh_file_refused("obj", LINE_FILE_DAMAGE)

    def test_ply(self):
        self.assert_mesh_file_refused("ply", BINARY_DAMAGE)

    def test_stl(self):
        self.assert_mesh_file_refused("stl", BINARY_DAMAGE)

    def test_png_preview(self):
        run = grow(self.folder("run"), "-W", "200x150", "-o", "hilbert.png", example("hilbert"))
        self.assert_refused(run, {"hilbert.png"}, BINARY_DAMAGE,
                            lambda folder: test_png_preview.check_png(os.path.join(folder, "hilbert.png")))


if __name__ == "__main__":
    unittest.main(verbosity=2)

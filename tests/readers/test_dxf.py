"""Both DXF forms read by ezdxf (read and audited) and by assimp: polyface meshes (-d),
polyface meshes with the base element as a block and one insertion per segment
(-d -X), and 3D faces (-3). The faces or insertions found must agree with the run's
"Objects" line, and ezdxf must place every insertion along its segment."""
import math
import sys
import unittest

import assimp_reader
import ezdxf_reader
from reader_support import ReaderRefused, ScratchTest, example, grow

PLANT = ("-r", "5", example("plant"))  # 992 segments: quick to read, big enough to matter
SPINDLE = example("spindle")           # examples/spindle.vol, 16 triangles
SPINDLE_FACES = 16


def note_fixes(fixes):
    for fix in fixes:
        print(f"ezdxf's audit: {fix}", file=sys.stderr)


class DxfReadersReadTheOutput(ScratchTest):
    def test_polyface_meshes(self):
        run = grow(self.scratch, "-d", *PLANT)
        document, fixes = ezdxf_reader.read_audited(run.file("output.dxf"))
        note_fixes(fixes)
        self.assertEqual(list(ezdxf_reader.entity_types(document)), ["POLYLINE"])
        # Every segment is a block of six faces, and no face of a block is degenerate.
        self.assertEqual(ezdxf_reader.polyface_faces(document), run.objects)
        self.assertEqual(assimp_reader.import_raw(run.file("output.dxf")).faces, run.objects)

    def test_3d_faces(self):
        run = grow(self.scratch, "-3", *PLANT)
        document, fixes = ezdxf_reader.read_audited(run.file("output.dxf"))
        note_fixes(fixes)
        self.assertEqual(ezdxf_reader.entity_types(document), {"3DFACE": run.objects})
        self.assertEqual(assimp_reader.import_raw(run.file("output.dxf")).faces, run.objects)

    def test_block_insertions_of_a_base_element(self):
        run = grow(self.scratch, "-d", "-X", SPINDLE, *PLANT)
        document, fixes = ezdxf_reader.read_audited(run.file("output.dxf"))
        note_fixes(fixes)
        self.assertEqual(ezdxf_reader.entity_types(document), {"INSERT": run.objects})
        block = list(document.blocks.get("BLOCK"))
        self.assertEqual(len(block), 1)
        self.assertEqual(sum(1 for _ in block[0].faces()), SPINDLE_FACES)
        # assimp copies the block at every insertion; it ignores the extrusion direction and
        # so puts the copies in the wrong places, but it finds them all.
        self.assertEqual(assimp_reader.import_raw(run.file("output.dxf")).faces, run.objects * SPINDLE_FACES)
        self.assert_inserted_along_the_segments(ezdxf_reader.insertion_axes(document))

    def assert_inserted_along_the_segments(self, inserted):
        # The same plant with the spindle copied face by face (-3 -X): the first corner of
        # face 1 of every copy is the segment's start, that of face 9 its end, and the third
        # corner of face 1 is the ring point (0.5, 0, 0.5), half a width from the axis.
        reference = grow(self.folder("faces"), "-3", "-X", SPINDLE, *PLANT)
        faces, _ = ezdxf_reader.read_audited(reference.file("output.dxf"))
        corners = ezdxf_reader.face_corners(faces)
        self.assertEqual(len(corners), len(inserted) * SPINDLE_FACES)
        reach = max(abs(value) for face in corners for corner in face for value in corner)
        tolerance = 5e-6 * reach + 1e-4  # six significant digits on either side
        for number, (start, end, ring) in enumerate(inserted):
            copy = corners[number * SPINDLE_FACES:(number + 1) * SPINDLE_FACES]
            want_start, want_end, want_ring = copy[0][0], copy[SPINDLE_FACES // 2][0], copy[0][2]
            half_width = math.dist(want_ring, midpoint(want_start, want_end))
            if (math.dist(start, want_start) > tolerance or math.dist(end, want_end) > tolerance or
                    abs(math.dist(ring, midpoint(start, end)) - half_width) > tolerance):
                raise ReaderRefused(f"ezdxf places insertion {number + 1} from {start} to {end}, half "
                                    f"width {math.dist(ring, midpoint(start, end))}; the segment runs "
                                    f"from {want_start} to {want_end}, half width {half_width}")


def midpoint(a, b):
    return tuple((x + y) / 2 for x, y in zip(a, b))


if __name__ == "__main__":
    unittest.main(verbosity=2)

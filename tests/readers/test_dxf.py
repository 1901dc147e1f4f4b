"""Both DXF forms read by ezdxf (read and audited) and by assimp: polyface meshes (-d),
polyface meshes with the base element as a block and one insertion per segment
(-d -X), and 3D faces (-3). The faces or insertions found must agree with the run's
"Objects" line, and ezdxf must place every insertion along its segment."""
import math
import sys
import unittest

import assimp_reader
import ezdxf_reader
from reader_support import ReaderRefused, ScratchTest, example, expect_equal, grow

PLANT = ("-r", "5", example("plant"))  # 992 segments: quick to read, big enough to matter
SPINDLE = example("spindle")           # examples/spindle.vol, 16 triangles
SPINDLE_FACES = 16


def read_audited(path):
    document, fixes = ezdxf_reader.read_audited(path)
    for fix in fixes:
        print(f"ezdxf's audit: {fix}", file=sys.stderr)
    return document


def check_polyface_meshes(path, objects):
    """Every segment is a block of six faces, none of them degenerate."""
    document = read_audited(path)
    expect_equal("ezdxf's entities", list(ezdxf_reader.entity_types(document)), ["POLYLINE"])
    expect_equal("ezdxf's polyface faces", ezdxf_reader.polyface_faces(document), objects)
    expect_equal("assimp's faces", assimp_reader.import_raw(path).faces, objects)


def check_3d_faces(path, objects):
    document = read_audited(path)
    expect_equal("ezdxf's entities", ezdxf_reader.entity_types(document), {"3DFACE": objects})
    expect_equal("assimp's faces", assimp_reader.import_raw(path).faces, objects)


def check_insertions(path, objects, copied_faces):
    """One insertion of the block per segment, each placed along its segment as the copy of
    the same run with the element copied face by face (-3 -X) has it."""
    document = read_audited(path)
    expect_equal("ezdxf's entities", ezdxf_reader.entity_types(document), {"INSERT": objects})
    block = list(document.blocks.get("BLOCK"))
    expect_equal("ezdxf's entities in the block", len(block), 1)
    expect_equal("ezdxf's faces in the block", sum(1 for _ in block[0].faces()), SPINDLE_FACES)
    # assimp copies the block at every insertion; it ignores the extrusion direction and so
    # puts the copies in the wrong places, but it finds them all.
    expect_equal("assimp's faces", assimp_reader.import_raw(path).faces, objects * SPINDLE_FACES)
    check_placement(ezdxf_reader.insertion_axes(document), copied_faces)


def check_placement(inserted, copied_faces):
    # In every copy the first corner of face 1 is the segment's start, that of face 9 its
    # end, and the third corner of face 1 is the ring point (0.5, 0, 0.5), half a width
    # from the axis.
    expect_equal("insertions against copies", len(inserted) * SPINDLE_FACES, len(copied_faces))
    reach = max(abs(value) for face in copied_faces for corner in face for value in corner)
    tolerance = 5e-6 * reach + 1e-4  # six significant digits on either side
    for number, (start, end, ring) in enumerate(inserted):
        copy = copied_faces[number * SPINDLE_FACES:(number + 1) * SPINDLE_FACES]
        want_start, want_end, want_ring = copy[0][0], copy[SPINDLE_FACES // 2][0], copy[0][2]
        half_width = math.dist(want_ring, midpoint(want_start, want_end))
        found_half_width = math.dist(ring, midpoint(start, end))
        if (math.dist(start, want_start) > tolerance or math.dist(end, want_end) > tolerance or
                abs(found_half_width - half_width) > tolerance):
            raise ReaderRefused(f"ezdxf places insertion {number + 1} from {start} to {end}, half "
                                f"width {found_half_width}; the segment runs from {want_start} to "
                                f"{want_end}, half width {half_width}")


def midpoint(a, b):
    return tuple((x + y) / 2 for x, y in zip(a, b))


def copied_spindles(folder, *ls_arguments):
    """The faces of a run that copies the spindle face by face into 3D faces."""
    run = grow(folder, "-3", "-X", SPINDLE, *ls_arguments)
    return ezdxf_reader.face_corners(read_audited(run.file("output.dxf")))


class DxfReadersReadTheOutput(ScratchTest):
    def test_polyface_meshes(self):
        run = grow(self.scratch, "-d", *PLANT)
        check_polyface_meshes(run.file("output.dxf"), run.objects)

    def test_3d_faces(self):
        run = grow(self.scratch, "-3", *PLANT)
        check_3d_faces(run.file("output.dxf"), run.objects)

    def test_block_insertions_of_a_base_element(self):
        run = grow(self.scratch, "-d", "-X", SPINDLE, *PLANT)
        check_insertions(run.file("output.dxf"), run.objects, copied_spindles(self.folder("faces"), *PLANT))


if __name__ == "__main__":
    unittest.main(verbosity=2)

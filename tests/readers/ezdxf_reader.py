"""ezdxf reads and audits a DXF file, and gives what it found: entities, polyface faces,
and where every block insertion puts the base element."""
import logging
import re

import ezdxf
from ezdxf.lldxf.const import DXFError

from reader_support import ReaderRefused

# ezdxf's audit deletes the SEQEND of a polyface mesh inside a block when it reads an R12
# file; it does the same with an R12 file of its own making, so this fix is not a fault
# of the file.
KNOWN_FIXES = (re.compile(r"Deleted SEQEND\(#[0-9A-F]+\) entity with invalid owner handle #None\."),)


class Collected(logging.Handler):
    def __init__(self):
        super().__init__(logging.WARNING)
        self.messages = []

    def emit(self, record):
        self.messages.append(record.getMessage())


def read_audited(path):
    """Reads the file; fails with ezdxf's words on an error, a warning or an unknown fix.
    Returns the document and the fixes that the audit made."""
    collected = Collected()
    logger = logging.getLogger("ezdxf")
    logger.addHandler(collected)
    try:
        document = ezdxf.readfile(path)
        auditor = document.audit()
    except (DXFError, OSError, ValueError) as error:
        raise ReaderRefused(f"ezdxf cannot read {path}: {type(error).__name__}: {error}") from error
    finally:
        logger.removeHandler(collected)
    if collected.messages:
        raise ReaderRefused("ezdxf warned:\n" + "\n".join(collected.messages))
    if auditor.errors:
        raise ReaderRefused("ezdxf's audit found errors:\n" + "\n".join(e.message for e in auditor.errors))
    fixes = [fix.message for fix in auditor.fixes]
    unknown = [fix for fix in fixes if not any(known.fullmatch(fix) for known in KNOWN_FIXES)]
    if unknown:
        raise ReaderRefused("ezdxf's audit fixed:\n" + "\n".join(unknown))
    return document, fixes


def entity_types(document):
    types = {}
    for entity in document.modelspace():
        types[entity.dxftype()] = types.get(entity.dxftype(), 0) + 1
    return types


def polyface_faces(document):
    """All faces of all polyface meshes in model space; every POLYLINE must be one."""
    faces = 0
    for polyline in document.modelspace().query("POLYLINE"):
        if not polyline.is_poly_face_mesh:
            raise ReaderRefused(f"ezdxf reads POLYLINE #{polyline.dxf.handle} as {polyline.get_mode()}")
        faces += sum(1 for _ in polyline.faces())
    return faces


def insertion_axes(document):
    """For every INSERT, in file order: where ezdxf puts the block's points (0, 0, 0) and
    (0, 0, 1), the ends of the base element, and (0.5, 0, 0.5), a point of its widest ring."""
    axes = []
    for insert in document.modelspace().query("INSERT"):
        matrix = insert.matrix44()
        axes.append(tuple(tuple(matrix.transform(point)) for point in ((0, 0, 0), (0, 0, 1), (0.5, 0, 0.5))))
    return axes


def face_corners(document):
    """The four corners of every 3DFACE in model space, in file order."""
    return [tuple(tuple(face.dxf.get(f"vtx{i}")) for i in range(4))
            for face in document.modelspace().query("3DFACE")]

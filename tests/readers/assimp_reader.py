"""assimp (the command-line tool of assimp-utils) imports a file without post-processing
and tells how many faces it found and of which kind."""
import re

from reader_support import ReaderRefused, lines_with, run_reader


class Imported:
    def __init__(self, faces, primitive_types, output):
        self.faces = faces
        self.primitive_types = primitive_types
        self.output = output


def import_raw(path):
    """`assimp info -r`: a raw import, so that the faces are counted as the file has them."""
    status, output = run_reader(["assimp", "info", path, "-r"])
    trouble = lines_with(output, "ERROR", "Error", "Warn")
    faces = re.search(r"^Faces:\s+(\d+)$", output, re.MULTILINE)
    kinds = re.search(r"^Primitive Types:\s+(.*)$", output, re.MULTILINE)
    if status != 0 or trouble or not faces or not kinds:
        raise ReaderRefused(f"assimp cannot import {path} (exit {status}):\n" +
                            "\n".join(trouble or output.splitlines()[-10:]))
    return Imported(int(faces.group(1)), kinds.group(1).strip(), output)

"""Reads a VOL file as this program writes it (little-endian): the count of triangles its
faces make, a triangle for each face whose third and fourth index are equal and two for
each other face. The triangle formats must hold that many."""
import struct

HEADER_BYTES = 31


def triangles(path):
    with open(path, "rb") as file:
        data = file.read()
    at = HEADER_BYTES
    count = 0
    while at < len(data):
        _, vertices, faces, _ = struct.unpack_from("<hhhh", data, at)
        at += 8 + 12 * vertices
        for _ in range(faces):
            _, _, third, fourth = struct.unpack_from("<hhhh", data, at)
            at += 8
            count += 1 if third == fourth else 2
    return count

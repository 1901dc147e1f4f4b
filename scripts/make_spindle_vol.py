#!/usr/bin/env python3
"""Writes examples/spindle.vol, the base element that -X spindle places along every segment.

A base element lives in its own unit space: z runs from 0 at the segment's start to 1 at
its end, x and y are multiples of the segment's width. The spindle is a double cone: a
point at each end of the segment and an octagon of diameter 1 (one full width) halfway.
Vertex 1 is the start point and vertex 2 the end point; the eight faces round the start
come first and begin with vertex 1, the eight round the end follow and begin with
vertex 2, so that a reader can find both ends of every placed copy.
"""
import math
import pathlib
import struct
import sys

RING = 8


def spindle():
    vertices = [(0.0, 0.0, 0.0), (0.0, 0.0, 1.0)]
    for i in range(RING):
        angle = 2.0 * math.pi * i / RING
        # Rounded so that the points on the axes are exactly 0 across.
        vertices.append((round(0.5 * math.cos(angle), 9), round(0.5 * math.sin(angle), 9), 0.5))
    ring = [3 + i for i in range(RING)]
    # Triangles repeat their third index; both cones wind so that their faces look outwards.
    lower = [(1, ring[(i + 1) % RING], ring[i], ring[i]) for i in range(RING)]
    upper = [(2, ring[i], ring[(i + 1) % RING], ring[(i + 1) % RING]) for i in range(RING)]
    return vertices, lower + upper


def vol_bytes(vertices, faces):
    # Little-endian header (byte order mark 11, view angles, the remaining fixed values),
    # then one polygon record: kind 20, counts, colour, points, faces.
    data = struct.pack("<B5f5h", 11, 45.0, 45.0, 90.0, 45.0, 0.0, 0, 0, 100, 3000, 0)
    data += struct.pack("<4h", 20, len(vertices), len(faces), 0)
    for vertex in vertices:
        data += struct.pack("<3f", *vertex)
    for face in faces:
        data += struct.pack("<4h", *face)
    return data


def main():
    target = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                          pathlib.Path(__file__).resolve().parent.parent / "examples" / "spindle.vol")
    target.write_bytes(vol_bytes(*spindle()))


if __name__ == "__main__":
    main()

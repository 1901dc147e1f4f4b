"""Reads the 8-bit PNG pictures that POV-Ray and view3dscene save, with the standard
library only, and tells whether a picture shows anything."""
import collections
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # by colour type: grey, RGB, grey+alpha, RGBA


class Picture:
    def __init__(self, width, height, channels, rows):
        self.width = width
        self.height = height
        self.channels = channels
        self.rows = rows  # one bytes object per row, the filters undone

    def pixels(self):
        step = self.channels
        for row in self.rows:
            for at in range(0, len(row), step):
                yield row[at:at + step]


def read_png(path):
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(SIGNATURE):
        raise ValueError(f"{path} is not a PNG file")
    at = len(SIGNATURE)
    header = None
    compressed = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in CHANNELS or interlace:
        raise ValueError(f"{path}: only 8-bit, non-interlaced pictures are read here")
    channels = CHANNELS[colour_type]
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + stride])
        unfilter(kind, row, previous, channels)
        rows.append(bytes(row))
        previous = row
    return Picture(width, height, channels, rows)


def unfilter(kind, row, previous, step):
    for i in range(len(row)):
        left = row[i - step] if i >= step else 0
        up = previous[i]
        upper_left = previous[i - step] if i >= step else 0
        if kind == 1:
            row[i] = (row[i] + left) & 0xFF
        elif kind == 2:
            row[i] = (row[i] + up) & 0xFF
        elif kind == 3:
            row[i] = (row[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            row[i] = (row[i] + paeth(left, up, upper_left)) & 0xFF


def paeth(left, up, upper_left):
    guess = left + up - upper_left
    by_left, by_up, by_corner = abs(guess - left), abs(guess - up), abs(guess - upper_left)
    if by_left <= by_up and by_left <= by_corner:
        return left
    return up if by_up <= by_corner else upper_left


def drawn_fraction(picture):
    """The share of pixels that differ from the most common colour, the background."""
    counts = collections.Counter(picture.pixels())
    background = counts.most_common(1)[0][1]
    return 1.0 - background / (picture.width * picture.height)

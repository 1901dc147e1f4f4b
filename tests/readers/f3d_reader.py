"""f3d renders a mesh file to a picture on a virtual X screen (Xvfb): the picture must
show something."""
import os

import png_image
from reader_support import ReaderRefused, run_reader


def render(path, folder, up="+Y", width=320, height=240):
    image = os.path.join(folder, os.path.basename(path) + ".f3d.png")
    command = ["xvfb-run", "-a", "-s", "-screen 0 640x480x24", "f3d", "--dry-run", f"--up={up}",
               f"--resolution={width},{height}", f"--output={image}", path]
    status, output = run_reader(command, cwd=folder)
    if status != 0 or not os.path.isfile(image):
        raise ReaderRefused(f"f3d cannot render {path} (exit {status}):\n" + "\n".join(output.splitlines()[-10:]))
    picture = png_image.read_png(image)
    drawn = png_image.drawn_fraction(picture)
    if drawn <= 0.01:
        raise ReaderRefused(f"f3d's picture of {path} is blank: {drawn:.4%} of it is drawn")
    return picture

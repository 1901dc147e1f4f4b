"""view3dscene loads a VRML file: once to write back what it read, once in a window on a
virtual X screen (Xvfb) to take a screenshot. It exits with 0 even when it gives up on a
file and writes its warnings to its log file, so the log is read after every run."""
import os
import re

import png_image
from reader_support import ReaderRefused, run_reader

# What view3dscene logs about its own start-up whatever the file: not about the file.
START_UP = ("Warning: Using ApplicationConfig(", "Warning: Opening file ")


def environment(folder):
    """A config and cache folder of the run's own, so that its log is its own."""
    return {"XDG_CONFIG_HOME": os.path.join(folder, "config"), "XDG_CACHE_HOME": os.path.join(folder, "cache")}


def complaints(folder):
    log = os.path.join(folder, "config", "view3dscene", "view3dscene.log")
    if not os.path.isfile(log):
        raise ReaderRefused("view3dscene wrote no log")
    with open(log, encoding="utf-8", errors="replace") as file:
        lines = [line.strip() for line in file]
    return [line for line in lines if ("Warning" in line or "Error" in line)
            and not line.startswith(START_UP)]


def read_back(path, folder):
    """`view3dscene --write`: the file as view3dscene understood it. Returns the number of
    faces in all its IndexedFaceSet nodes."""
    status, written = run_reader(["view3dscene", "--write", path], cwd=folder, env=environment(folder))
    trouble = complaints(folder)
    if status != 0 or trouble:
        raise ReaderRefused(f"view3dscene on {path} (exit {status}):\n" + "\n".join(trouble))
    faces = 0
    for indices in re.findall(r"coordIndex \[(.*?)\]", written, re.DOTALL):
        faces += sum(1 for index in indices.replace(",", " ").split() if index == "-1")
    return faces


def screenshot(path, folder, width=320, height=240):
    """Opens the file in a window of the given size and saves what it shows."""
    image = os.path.join(folder, "screenshot.png")
    command = ["xvfb-run", "-a", "-s", "-screen 0 640x480x24", "view3dscene", path,
               "--geometry", f"{width}x{height}", "--screenshot", "0", image]
    status, output = run_reader(command, cwd=folder, env=environment(folder))
    trouble = complaints(folder)
    if status != 0 or trouble or not os.path.isfile(image):
        raise ReaderRefused(f"view3dscene's screenshot of {path} (exit {status}):\n" +
                            "\n".join(trouble or output.splitlines()[-10:]))
    return png_image.read_png(image)

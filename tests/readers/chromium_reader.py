"""Headless Chromium opens an HTML file as a browser does: it gives back the page's DOM
after loading, or a screenshot of the page. It runs without a network, a sandbox (the
tests run as root) or a profile of its own from before."""
import os
import shutil
import tempfile

import png_image
from reader_support import ReaderRefused, run_reader

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--hide-scrollbars"]


def chromium(*arguments):
    """Runs Chromium with a fresh profile; returns everything it printed."""
    profile = tempfile.mkdtemp(prefix="arborist-chromium-")
    try:
        status, output = run_reader(["chromium", *FLAGS, f"--user-data-dir={profile}", *arguments], timeout=300)
    finally:
        shutil.rmtree(profile, True)
    if status != 0:
        raise ReaderRefused(f"Chromium exited with {status}:\n{output[-2000:]}")
    return output


def dump_dom(path):
    """The page's DOM as HTML, after Chromium has loaded and laid it out."""
    output = chromium("--dump-dom", "file://" + os.path.abspath(path))
    start = output.find("<html")
    if start < 0:
        raise ReaderRefused(f"Chromium gave no DOM for {path}:\n{output[-2000:]}")
    return output[start:]


def screenshot(path, picture, width, height):
    """A screenshot of the page's top width x height pixels, read back as a picture."""
    chromium(f"--screenshot={picture}", f"--window-size={width},{height}", "file://" + os.path.abspath(path))
    if not os.path.isfile(picture):
        raise ReaderRefused(f"Chromium took no screenshot of {path}")
    return png_image.read_png(picture)

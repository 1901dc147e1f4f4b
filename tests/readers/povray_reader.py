"""POV-Ray renders one of the scenes shipped in examples/ from the folder of an arborist
run, the way the README tells a user to."""
import os
import re

import png_image
from reader_support import EXAMPLES, ReaderRefused, lines_with, run_reader

# Words with which POV-Ray reports trouble in a scene or in a file it includes.
TROUBLE = ("Parse Warning", "Possible Parse Error", "Parse Error", "Fatal error", "Render failed",
           "Warning:")


class Render:
    def __init__(self, picture, finite_objects, low, high, output):
        self.picture = picture
        self.finite_objects = finite_objects
        self.low = low      # the extents that the scene's view macro prints, scene axes
        self.high = high
        self.output = output


def render(scene, directory, width=200, height=150):
    """Renders examples/<scene> in the folder; fails with POV-Ray's words on any trouble."""
    image = os.path.join(directory, "render.png")
    command = ["povray", "-D", "+L" + EXAMPLES, os.path.join(EXAMPLES, scene),
               f"+W{width}", f"+H{height}", "+FN", "+O" + image]
    status, output = run_reader(command, cwd=directory)
    trouble = lines_with(output, *TROUBLE)
    if status != 0 or trouble or not os.path.isfile(image):
        raise ReaderRefused(f"POV-Ray on {scene} (exit {status}):\n" + "\n".join(trouble or output.splitlines()[-15:]))
    finite = re.search(r"Finite Objects:\s+(\d+)", output)
    low = re.search(r"Arborist low: (\S+) (\S+) (\S+)", output)
    high = re.search(r"Arborist high: (\S+) (\S+) (\S+)", output)
    if not (finite and low and high):
        raise ReaderRefused(f"POV-Ray printed no statistics or extents for {scene}:\n{output[-2000:]}")
    return Render(png_image.read_png(image), int(finite.group(1)),
                  tuple(float(v) for v in low.groups()), tuple(float(v) for v in high.groups()), output)


def blob_components(*paths):
    """Centres (as written: x, z, y) and radii of the blob components in the files."""
    components = []
    pattern = re.compile(r"component 1\.0 (\S+) <(\S+), (\S+), (\S+)>\n")
    for path in paths:
        with open(path, encoding="ascii") as file:
            for line in file:
                found = pattern.fullmatch(line)
                if not found:
                    raise AssertionError(f"{path}: not a component line: {line!r}")
                radius, *centre = (float(v) for v in found.groups())
                components.append((tuple(centre), radius))
    return components


def component_extents(components):
    """The box round the components' spheres, which is the box POV-Ray gives a blob."""
    low = tuple(min(c[axis] - r for c, r in components) for axis in range(3))
    high = tuple(max(c[axis] + r for c, r in components) for axis in range(3))
    return low, high

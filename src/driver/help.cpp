/*
 * Prints the usage text and the version line, each on standard output and flushed at once. The
 * usage text is a single raw string literal, so its line breaks and spacing are printed exactly as
 * typed. It starts right after the opening delimiter and ends with the line feed before the
 * closing one.
 */
#include "driver/help.h"

#include <cstdio>

namespace arborist {

namespace {

// Sits in an unnamed namespace, so only printHelp can reach it, and nothing reads it back.
// Rewording an option here therefore changes only what --help prints, not how the option works.
// The text also states rules for reading the command line, such as options coming before the file
// name and negative numbers being attached to their letter. These are descriptions only, so any
// change to those rules needs a matching edit here.
constexpr const char* kHelpText = R"(arborist grows three-dimensional branching structures: plants from L-systems,
and virtual neurons from the statistics of real cells.

Usage:
  arborist [options] ls-name
      grows the L-system of the file ls-name.ls (name it without ".ls")
  arborist -M|-H|-Y [options] parameter-file
      grows a neuron with the Burke-Marks, Hillman or Tamori model from the
      statistics in the parameter file (named as it is)
  arborist --help | --version

Options come before the file name; words after it are not read. An option's
number follows its letter (-r5 or -r 5); a negative number must be attached
(-a-30). Letters without a number can be grouped (-vg).

Output (one format per run: the first of -v -b -B -O -d -3 -R -V -T given, else
the name given to -o, else VOL):
  (none)    Glimmer VOL mesh                   output.vol
  -v        POV-Ray objects                    output.pov
  -b        POV-Ray blob                       output.pov
  -B        POV-Ray blobs, one file per colour output0.pov .. output7.pov
  -c        with -v, -b, -B: name the files .inc instead of .pov
  -O        Blob Sculptor spheres              output.blb
  -d        DXF polyface meshes                output.dxf
  -3        DXF 3D faces                       output.dxf
  -R        RAW triangles                      output.raw
  -V        VRML 1.0 world                     output.wrl
  -T        neuron morphology (SWC)            output.swc
  -o PATH   write to PATH instead; with -B, PATH with the digit 0..7 before its
            extension (plant.pov gives plant0.pov .. plant7.pov)
  -o NAME.glb, -o NAME.gltf
            glTF 2.0, binary or as JSON with the data inside (y up)
  -o NAME.obj  Wavefront OBJ, its colours in NAME.mtl beside it (y up)
  -o NAME.ply  PLY, binary, colours per vertex (z up)
  -o NAME.stl  binary STL, no colours (z up)
  -o NAME.png  a picture of the structure, 800x800 pixels
  -W WxH    the picture's size in pixels, 16 to 8192 each way (-W 1200x900;
            one number for a square)
  -X name   place the mesh name.vol along every segment instead of a block
  -i        draw linked tubes instead of blocks
  -g        add a ground plane under the lowest point
  -t x      make every segment at least x wide (default 0)
  -l        print the final L-string
  -q        quiet: leave out the progress meter

L-system (ls road):
  -r x      recursion depth x instead of the ls file's (a fraction grows the
            last generation in part)
  -a x      basic angle x in degrees instead of the ls file's
  -u n      mutate the rules n times and save them as mutation.ls
  -L x      turn by up to x degrees at ~ (default 6 radians)
  -P x      amount x for the tropism t

Neurons (growth-model road):
  -M        Burke-Marks model
  -H        Hillman model
  -Y        Tamori model

Seeding:
  -s x      seed the random generator with x: the same inputs and seed give the
            same files, byte for byte, and another seed another result. Without
            -s a neuron is grown from seed 0; an L-system is seeded with 0 when
            -L or -P is given, and from the clock otherwise.

Limits:
  -p n      stop drawing once more than n objects are written (default 500000)
  -S n      let the L-string hold n Kbytes (default 2048)

Information:
  --help    this text (also -h without a file name)
  --version the program's name and version
  -e        accepted, changes nothing (as does -h before a file name)

Where the output goes: into the current folder under its format's name above
(an existing file is replaced), or to the PATH given with -o, whose folder must
exist; mutation.ls goes into the same folder.

Examples:
  arborist -v -r 5 -o plant.pov examples/plant
  arborist -r 5 -o plant.glb examples/plant
  arborist -M -T -s 7 -o motoneuron.swc examples/motoneuron.prm
  arborist -M -o motoneuron.png examples/motoneuron.prm

The manual page (man arborist) tells more; running arborist without arguments
lists the options in the traditional form.
)";

}  // namespace

// fputs adds no line feed of its own; the text's final line feed ends the output.
void printHelp() {
    std::fputs(kHelpText, stdout);
    // Flushing here puts the text out before printHelp returns, whatever buffering the stream has.
    std::fflush(stdout);
}

void printVersion() {
    // One line: the program name, a single space, the version string and a line feed, both taken
    // from the constants in help.h.
    std::printf("%s %s\n", kProgramName, kProgramVersion);
    // Flushed for the same reason as the help text.
    std::fflush(stdout);
}

}  // namespace arborist
